/*
 * A list element holding a boolean, false until set.
 */
#pragma once

#include "elements/UElem.h"

class TBoolElem : public TElem {
public:
    bool Value = false;

    std::string ToStr() const override;
};

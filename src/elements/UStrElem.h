/*
 * A list element holding a word kept as text, empty until set.
 */
#pragma once

#include "elements/UElem.h"

class TStrElem : public TElem {
public:
    std::string Value;

    std::string ToStr() const override;
};

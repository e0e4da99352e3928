/*
 * A list element holding a signed 32-bit integer, zero until set.
 */
#pragma once

#include "elements/UElem.h"

#include <cstdint>

class TIntElem : public TElem {
public:
    std::int32_t Value = 0;

    std::string ToStr() const override;
};

/*
 * Renders an integer element in decimal, minus sign included.
 */
#include "elements/UIntElem.h"

std::string TIntElem::ToStr() const {
    return std::to_string(Value);
}

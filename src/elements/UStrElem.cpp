/*
 * Renders a text element as its word, unchanged.
 */
#include "elements/UStrElem.h"

std::string TStrElem::ToStr() const {
    return Value;
}

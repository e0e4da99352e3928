/*
 * Renders a boolean element as the Russian words for true or false.
 */
#include "elements/UBoolElem.h"

std::string TBoolElem::ToStr() const {
    return Value ? "истина" : "ложь";
}

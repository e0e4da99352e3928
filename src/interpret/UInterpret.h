#pragma once

// Turns a typed line into a filled element list: the line is trimmed, cut into
// words at spaces, and every word becomes an integer, boolean or text element.

#include "list/UList.h"

#include <cstdint>
#include <memory>
#include <string>

// The working copy of the last line: trimmed, with one space appended.
extern std::string InputLine;
// The list that the last ParseLine filled; its elements belong to whoever walks it.
extern std::unique_ptr<TaList> ElemList;

void ParseLine(const std::string& text);
void AddWord(const std::string& word);

// An optional sign, then decimal digits or a hexadecimal numeral after one of
// the prefixes $, x, X, 0x, 0X; 32-bit, hexadecimal read as two's complement.
bool TryWordToInt(const std::string& word, std::int32_t& value);
// Exactly "true" or "false"; value is left untouched otherwise.
bool TryWordToBool(const std::string& word, bool& value);

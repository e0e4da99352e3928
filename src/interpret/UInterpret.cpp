/*
 * Parses a typed line into ElemList. ParseLine trims it, cuts it at spaces and hands each word to
 * AddWord, which tries an integer reading first, then a boolean, and otherwise keeps the word as
 * text. TryWordToInt takes an optional sign and then either decimal digits bounded to the int32
 * range or hexadecimal digits bounded to 32 bits. Both globals are rewritten on each ParseLine,
 * and the list receives its elements as raw pointers released from their unique_ptr.
 */
#include "interpret/UInterpret.h"

#include "elements/UBoolElem.h"
#include "elements/UIntElem.h"
#include "elements/UStrElem.h"

#include <cstddef>
#include <optional>
#include <string_view>

std::string InputLine;
std::unique_ptr<TaList> ElemList;

namespace {

constexpr std::uint64_t maxHexValue = 0xFFFFFFFFu;
constexpr std::uint64_t maxDecimalMagnitude = 2147483648u; // |INT32_MIN|

bool isTrimmed(char c) {
    // Every control character and the space count as trimmed; UTF-8 bytes above 0x7F, read
    // unsigned, do not.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimmed(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isTrimmed(line[begin]))
        ++begin;
    while (end > begin && isTrimmed(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of a run of digits in the given base, or nothing when the run is
// empty, holds a character that is not such a digit, or exceeds limit.
std::optional<std::uint64_t> digitsValue(std::string_view digits, unsigned base,
                                         std::uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        // Base 10 rejects a to f, which hexDigitValue still accepts.
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        // Checked after each digit, so the uint64 value never exceeds limit*16+15 and cannot
        // overflow.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::size_t hexPrefixLength(std::string_view numeral) {
    if (numeral.starts_with('$') || numeral.starts_with('x') || numeral.starts_with('X'))
        return 1;
    if (numeral.starts_with("0x") || numeral.starts_with("0X"))
        return 2;
    return 0;
}

template <class Elem, class Value> std::unique_ptr<TElem> makeElem(const Value& value) {
    auto elem = std::make_unique<Elem>();
    elem->Value = value;
    return elem;
}

} // namespace

bool TryWordToInt(const std::string& word, std::int32_t& value) {
    std::string_view numeral = word;
    const bool negative = numeral.starts_with('-');
    if (negative || numeral.starts_with('+'))
        numeral.remove_prefix(1);

    if (const std::size_t prefix = hexPrefixLength(numeral); prefix != 0) {
        const auto digits = digitsValue(numeral.substr(prefix), 16, maxHexValue);
        if (!digits)
            return false;
        // The minus sign negates the 32-bit pattern modulo 2^32.
        const auto bits = static_cast<std::uint32_t>(*digits);
        // "-$1" gives 0xFFFFFFFF, read as -1; "$FFFFFFFF" gives -1 as well.
        value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }

    // A minus allows one more: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit = negative ? maxDecimalMagnitude : maxDecimalMagnitude - 1;
    const auto digits = digitsValue(numeral, 10, limit);
    if (!digits)
        return false;
    const auto magnitude = static_cast<std::int64_t>(*digits);
    // Negated in 64 bits, so a magnitude of 2147483648 becomes INT32_MIN without overflow.
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool TryWordToBool(const std::string& word, bool& value) {
    if (word == "true") {
        value = true;
        return true;
    }
    if (word == "false") {
        value = false;
        return true;
    }
    return false;
}

void AddWord(const std::string& word) {
    std::unique_ptr<TElem> elem;
    std::int32_t number = 0;
    bool flag = false;
    if (TryWordToInt(word, number))
        elem = makeElem<TIntElem>(number);
    else if (TryWordToBool(word, flag))
        elem = makeElem<TBoolElem>(flag);
    else
        elem = makeElem<TStrElem>(word);
    // The list takes the raw pointer; elem no longer deletes it.
    ElemList->Add(elem.release());
}

void ParseLine(const std::string& text) {
    // Only spaces cut words, so a tab inside the line stays part of a word.
    InputLine = trimmed(text);
    // Replacing the list releases the old list object only: its elements
    // belong to whoever walked it.
    ElemList = std::make_unique<TaList>();
    InputLine += ' ';

    // The appended space ends the last word, so every word ends at a space.
    std::size_t wordStart = 0;
    for (std::size_t space = InputLine.find(' '); space != std::string::npos;
         space = InputLine.find(' ', wordStart)) {
        // Consecutive spaces give an empty run, which is skipped, so no word is ever empty.
        if (space != wordStart)
            AddWord(InputLine.substr(wordStart, space - wordStart));
        wordStart = space + 1;
    }
}

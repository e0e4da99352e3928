// The integer test held against a plain model of the same rules: both must
// agree on every word, and on the value where it is a number.

#include "interpret/UInterpret.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Scans into a 64-bit accumulator and applies the bounds at the end.
std::optional<std::int32_t> modelWordToInt(std::string_view word) {
    std::size_t i = 0;
    bool negative = false;
    // At most one sign is taken, and only before any base prefix; "+" only moves past the sign.
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
        negative = word[i] == '-';
        ++i;
    }
    std::int64_t base = 10;
    // A lone "$", "x" or "X" selects hexadecimal, as does "0x" or "0X". A single "0" stays decimal
    // because "0x" needs two characters.
    if (i < word.size() && (word[i] == '$' || word[i] == 'x' || word[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < word.size() && word[i] == '0' &&
               (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty word, a bare sign or a bare prefix such as "-0x" holds no digits and is not a
    // number.
    if (i == word.size())
        return std::nullopt;

    constexpr std::string_view digits = "0123456789abcdef";
    std::int64_t magnitude = 0;
    for (; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        const std::size_t digit = digits.find(c);
        // Any character outside the table, or a hex letter in a decimal word, rejects the whole
        // word.
        if (digit == std::string_view::npos || static_cast<std::int64_t>(digit) >= base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<std::int64_t>(digit);
        // The check runs after every digit, so the 64-bit accumulator stays at most 0xFFFFFFFF ×
        // 16 + 15 and never overflows.
        if (magnitude > 0xFFFFFFFFLL)
            return std::nullopt;
    }

    std::int64_t value = magnitude;
    if (base == 16) {
        // Hexadecimal is read as a 32-bit pattern, so "FFFFFFFF" gives 4294967295 − 2^32 = −1.
        // Negating INT32_MIN keeps it: "-80000000" stays −2147483648.
        if (value > INT32_MAX)
            value -= 0x100000000LL;
        if (negative)
            value = value == INT32_MIN ? INT32_MIN : -value;
    } else {
        if (negative)
            value = -value;
        // Decimal is bounded after the sign, so "-2147483648" is accepted and "2147483648" is not.
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string word(reinterpret_cast<const char*>(data), size);
    std::int32_t value = 0;
    const bool isInteger = TryWordToInt(word, value);
    const std::optional<std::int32_t> expected = modelWordToInt(word);
    // Any disagreement on whether the word is a number, or on its value, aborts. The fuzzer
    // reports that as a crash.
    if (isInteger != expected.has_value() || (isInteger && value != *expected))
        std::abort();
    return 0;
}

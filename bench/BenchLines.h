#pragma once

// The lines the benchmarks interpret: the longest the input box takes
// (32767 characters) cut two ways, and a typical line.

#include <string>

constexpr int longestLine = 32767;

// count words of the given length, separated by single spaces.
inline std::string lineOfWords(int count, int wordLength) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            line += ' ';
        line.append(static_cast<std::size_t>(wordLength), static_cast<char>('a' + i % 26));
    }
    return line;
}

inline std::string oneCharacterWords() {
    return lineOfWords(16384, 1);
}
inline std::string longWords() {
    return lineOfWords(64, (longestLine - 63) / 64);
}
// 16384 one-character words, each a different character from U+00A1 on
// (Latin, Greek, Cyrillic and the scripts after them): about the most
// distinct glyphs the installed fonts give a line, for the rows' height to
// measure.
inline std::string distinctCharacterWords() {
    std::string line;
    for (char32_t character = 0xA1; character < 0xA1 + 16384; ++character) {
        if (!line.empty())
            line += ' ';
        if (character < 0x800) {
            line += static_cast<char>(0xC0 | (character >> 6));
        } else {
            line += static_cast<char>(0xE0 | (character >> 12));
            line += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        }
        line += static_cast<char>(0x80 | (character & 0x3F));
    }
    return line;
}
inline std::string typicalLine() {
    return "12 abc true $1F -7 false Привет xbad 007 мир";
}

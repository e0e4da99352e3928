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
inline std::string typicalLine() {
    return "12 abc true $1F -7 false Привет xbad 007 мир";
}

#pragma once

// The lines the benchmarks interpret: the longest the input box takes
// (32767 characters) cut two ways, and a typical line.

#include <iterator>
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
// A character in UTF-8.
inline void appendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// count one-character words, each the character after the last's.
inline std::string characterWords(char32_t first, int count) {
    std::string line;
    for (char32_t character = first; character < first + static_cast<char32_t>(count);
         ++character) {
        if (!line.empty())
            line += ' ';
        appendUtf8(line, character);
    }
    return line;
}

// 16384 one-character words, each a different character from U+00A1 on
// (Latin, Greek, Cyrillic and the scripts after them): about the most
// distinct glyphs the installed fonts give a line, for the rows' height to
// measure.
inline std::string distinctCharacterWords() {
    return characterWords(0xA1, 16384);
}
// As many distinct CJK ideographs as the input box holds as words.
inline std::string ideographWords() {
    return characterWords(0x4E00, 10922);
}
// 300 words of a different Latin letter each under 50 acute accents and
// over 50 grave accents below, stacked as far as the font stacks them.
inline std::string stackedMarkWords() {
    std::string line;
    for (char32_t letter = 0x100; letter < 0x100 + 300; ++letter) {
        if (!line.empty())
            line += ' ';
        appendUtf8(line, letter);
        for (int mark = 0; mark < 50; ++mark) {
            appendUtf8(line, 0x301);
            appendUtf8(line, 0x316);
        }
    }
    return line;
}
// 2000 ordinary Russian and English words, as prose repeats them.
inline std::string ordinaryWords() {
    const char* const words[] = {
        "the",    "list",  "shows",   "every",   "word",    "of",     "a",      "line",
        "typed",  "into",  "box",     "numbers", "and",     "truth",  "values", "stay",
        "text",   "when",  "nothing", "else",    "fits",    "window", "Список", "строка",
        "слово",  "число", "правда",  "ложь",    "и",       "в",      "на",     "окно",
        "каждое", "своей", "строкой", "после",   "нажатия", "кнопки", "текст",  "мир"};
    std::string line;
    for (int i = 0; i < 2000; ++i) {
        if (i != 0)
            line += ' ';
        line += words[(i * 7) % std::size(words)];
    }
    return line;
}
inline std::string typicalLine() {
    return "12 abc true $1F -7 false Привет xbad 007 мир";
}

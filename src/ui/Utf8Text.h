#pragma once

// The window's text and the core's UTF-8 strings, converted with every code
// point kept. Qt's plain UTF-8 decoding drops a byte-order mark at the start
// of a string, and a word may well start with one.

#include <QString>

#include <string>

std::string ToUtf8(const QString& text);
QString FromUtf8(const std::string& text);

#pragma once

// Qt's own texts (the input box's context menu, say) in the desktop's
// language, from Qt's translations where they are installed. The program's
// own texts are Russian whatever the language.

#include <QLocale>

class QTranslator;

// Returns the installed translator, or nullptr where Qt has no translation
// for the locale's languages.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale());

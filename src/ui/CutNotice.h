#pragma once

// What the notice under the input box says when a line was cut to fit: how
// many characters the box holds now that it is full, counted as a reader
// counts them (a letter with its marks, a flag, a joined emoji is one), not
// in the UTF-16 units the box's limit is set in.

#include <QString>

QString CutNoticeText(const QString& keptText);

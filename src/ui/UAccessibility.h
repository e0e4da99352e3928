#pragma once

// How the window's own classes present themselves to screen readers: the
// window as a frame, whose title can be asked for; the cut notice as a
// notification, which screen readers speak when it appears; and the input box
// with a text interface of its own that answers every offset and boundary at
// once and reports attribute runs that cover the text (Qt's own loops forever
// on a word at the end of the line, and reports empty runs).

void InstallAccessibleInterfaces();

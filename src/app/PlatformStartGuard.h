#pragma once

// Qt ends in an abort, with advice to reinstall, when its platform cannot
// start (a display that does not answer, a missing plugin or library). While
// a guard lives, Qt's messages are held back; should Qt give up, the guard
// prints one line that names the display and the cause, and ends the program
// with NoDisplayExitStatus. Once the guard ends, the held messages go out as usual.

#include "DisplayCheck.h"

#include <QtGlobal>

class PlatformStartGuard {
public:
    explicit PlatformStartGuard(DisplayOptions options);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    QtMessageHandler previousHandler;
};

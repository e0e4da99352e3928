#pragma once

// Which display the window would open on, read the way Qt reads it: the
// -platform and -display options (also spelt with two dashes) and the
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY variables. Qt itself aborts
// when it finds no display; start-up asks here first so that it can say why.

#include <functional>
#include <string>
#include <vector>

// The program's exit status when no window could be opened at start: no
// display named, or none that answers. It differs from Qt's own status 1 for
// a display lost while the window is up (sysexits' EX_UNAVAILABLE).
constexpr int NoDisplayExitStatus = 69;

// A variable's value, empty when it is unset or empty.
using EnvironmentLookup = std::function<std::string(const char* name)>;

struct DisplayOptions {
    std::string platform; // -platform or QT_QPA_PLATFORM; empty when neither is given
    std::string xDisplay; // -display or DISPLAY
    std::string waylandDisplay;
};

DisplayOptions ReadDisplayOptions(const std::vector<std::string>& args,
                                  const EnvironmentLookup& environment);

// False only where the platform is X11 or Wayland (or left to Qt, which picks
// one of them) and no display for it is named.
bool DisplayIsNamed(const DisplayOptions& options);

// The Wayland display Qt connects to: the named one, or the default socket.
std::string WaylandDisplayName(const DisplayOptions& options);

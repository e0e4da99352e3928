#pragma once

// The icon the window carries for X11 panels and task switchers, which take
// it from the window itself; menus take theirs from the installed theme.

#include <QIcon>

QIcon WindowIcon();

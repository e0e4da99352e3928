/*
 * Starts the program. It refuses to start without a named display, then creates the application
 * while a start guard is alive around that construction. It then sets up translations, the desktop
 * file name, the icon and the title bar. Last, it shows the main form, whose text scaling factor
 * follows the desktop's look.
 */
#include "DesktopLook.h"
#include "DisplayCheck.h"
#include "PlatformStartGuard.h"
#include "QtTranslations.h"
#include "TitleBar.h"
#include "UFormMain.h"
#include "WindowIcon.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    DisplayOptions displayOptions = ReadDisplayOptions({argv, argv + argc}, environmentValue);
    if (!DisplayIsNamed(displayOptions)) {
        std::fputs("typed-list: no display to open the window on "
                   "(neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return NoDisplayExitStatus;
    }
    std::optional<PlatformStartGuard> startGuard(std::in_place, std::move(displayOptions));
    QApplication application(argc, argv);
    // The guard is dropped as soon as the application exists; the optional lets it end before main
    // returns.
    startGuard.reset();
    InstallQtTranslations();
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TYPED_LIST_APP_ID));
    QApplication::setWindowIcon(WindowIcon());
    ChooseTitleBar();
    const DesktopLook look;
    TFormMain FormMain;
    QObject::connect(&look, &DesktopLook::textScalingFactorChanged, &FormMain,
                     &TFormMain::setTextScalingFactor);
    FormMain.show();
    return application.exec();
}

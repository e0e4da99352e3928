/*
 * Holds back every message Qt logs while a guard lives, so that a failure to start the window
 * system is told as one line. A fatal message prints a line built from the first held message and
 * ends the process at once. Otherwise the guard's destructor puts back the handler it replaced and
 * replays the held messages through Qt's output, in the order they came.
 */
#include "PlatformStartGuard.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// The handler is a plain function and can carry no state, so the options and the held messages
// live here, shared between it and the guard.
DisplayOptions guardedOptions;
std::vector<HeldMessage> heldMessages;

std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

// What went wrong, said once: the first message Qt gave names the cause; the
// rest only follow from it.
std::string failureLine(const QString& fatalText) {
    const HeldMessage* cause = heldMessages.empty() ? nullptr : &heldMessages.front();
    const std::string reason =
        (cause != nullptr ? cause->text : fatalText.section('\n', 0, 0)).trimmed().toStdString();
    // The first message decides the wording: from the xcb category, the X11 display named in the
    // options; naming wl_display, the Wayland one.
    if (cause != nullptr && cause->category == "qt.qpa.xcb")
        return "cannot open the X11 display " + quoted(guardedOptions.xDisplay) + ": " + reason;
    if (cause != nullptr && cause->text.contains(QLatin1String("wl_display")))
        return "cannot open the Wayland display " + quoted(WaylandDisplayName(guardedOptions)) +
               ": " + reason;
    return "cannot start the window system: " + reason;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "typed-list: %s\n", failureLine(text).c_str());
        std::fflush(stderr);
        // Qt is half set up and about to abort; nothing of it can be unwound.
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages.push_back({type, context.category != nullptr ? context.category : "", text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard(DisplayOptions options)
    : previousHandler(qInstallMessageHandler(holdMessage)) {
    guardedOptions = std::move(options);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : heldMessages) {
        // Only the category survives holding; the file, line and function are replayed as null and
        // 0.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

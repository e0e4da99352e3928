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

DisplayOptions guardedOptions;
std::vector<HeldMessage> heldMessages;

std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

bool namesWaylandDisplay(const HeldMessage& message) {
    return message.text.contains(QLatin1String("wl_display"));
}

// The first message of Qt's platform layer names the cause (the Wayland
// plugin's comes uncategorised); the rest only follow from it. Other messages
// (Qt's note on a locale that is not UTF-8, say) may come first and say
// nothing of the display.
const HeldMessage* platformCause() {
    for (const HeldMessage& message : heldMessages)
        if (message.category.starts_with("qt.qpa") || namesWaylandDisplay(message))
            return &message;
    return nullptr;
}

// What went wrong, said once.
std::string failureLine(const QString& fatalText) {
    const HeldMessage* cause = platformCause();
    const std::string reason =
        (cause != nullptr ? cause->text : fatalText.section('\n', 0, 0)).trimmed().toStdString();
    if (cause != nullptr && cause->category == "qt.qpa.xcb")
        return "cannot open the X11 display " + quoted(guardedOptions.xDisplay) + ": " + reason;
    if (cause != nullptr && namesWaylandDisplay(*cause))
        return "cannot open the Wayland display " + quoted(WaylandDisplayName(guardedOptions)) +
               ": " + reason;
    return "cannot start the window system: " + reason;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "typed-list: %s\n", failureLine(text).c_str());
        std::fflush(stderr);
        // Qt is half set up and about to abort; nothing of it can be unwound.
        std::_Exit(NoDisplayExitStatus);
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
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

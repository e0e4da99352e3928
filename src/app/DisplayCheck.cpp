#include "DisplayCheck.h"

#include <algorithm>
#include <string_view>

namespace {

// Qt takes "--name" for "-name".
std::string_view optionName(std::string_view arg) {
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    return arg;
}

// The platform names in a list such as "wayland;xcb", each without the
// options that may follow a colon ("xcb:foo=1").
std::vector<std::string_view> platformNames(std::string_view platform) {
    std::vector<std::string_view> names;
    while (!platform.empty()) {
        const std::string_view entry = platform.substr(0, platform.find(';'));
        platform.remove_prefix(std::min(platform.size(), entry.size() + 1));
        if (const std::string_view name = entry.substr(0, entry.find(':')); !name.empty())
            names.push_back(name);
    }
    return names;
}

bool isX11(std::string_view name) {
    return name == "xcb";
}

// "wayland", and its variants such as "wayland-egl".
bool isWayland(std::string_view name) {
    return name.starts_with("wayland");
}

} // namespace

DisplayOptions ReadDisplayOptions(const std::vector<std::string>& args,
                                  const EnvironmentLookup& environment) {
    DisplayOptions options{environment("QT_QPA_PLATFORM"), environment("DISPLAY"),
                           environment("WAYLAND_DISPLAY")};
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string_view name = optionName(args[i]);
        if (name == "-platform")
            options.platform = args[++i];
        else if (name == "-display")
            options.xDisplay = args[++i];
    }
    return options;
}

bool DisplayIsNamed(const DisplayOptions& options) {
    const std::vector<std::string_view> names = platformNames(options.platform);
    if (names.empty())
        return !options.xDisplay.empty() || !options.waylandDisplay.empty();
    const bool needsDisplay = std::all_of(names.begin(), names.end(), [](std::string_view name) {
        return isX11(name) || isWayland(name);
    });
    if (!needsDisplay)
        return true;
    // Wayland falls back to its default socket, so it needs no name to try.
    return !options.xDisplay.empty() || std::any_of(names.begin(), names.end(), isWayland);
}

std::string WaylandDisplayName(const DisplayOptions& options) {
    return options.waylandDisplay.empty() ? "wayland-0" : options.waylandDisplay;
}

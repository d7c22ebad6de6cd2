/*
 * Works out the settings path afresh on each call from the marker file, folder permissions and
 * environment; filesystem errors never reach the caller.
 */
#include "session/settings_location.h"

#include <cstdlib>
#include <unistd.h>

namespace {

std::filesystem::path ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value such as "conf" is ignored in favour of HOME.
    if (xdg && *xdg == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config";
}

} // namespace

std::filesystem::path FindSettingsFile(const std::filesystem::path& programDir, bool createFolder) {
    std::error_code ec;
    const bool installed = std::filesystem::exists(programDir / kInstalledMarker, ec);
    if (!installed && ::access(programDir.c_str(), W_OK) == 0) {
        return programDir / kSettingsFileName;
    }
    const std::filesystem::path folder = ConfigHome() / "kelvane";
    if (createFolder) {
        // Failure only sets ec, so the path is returned even without its folder.
        std::filesystem::create_directories(folder, ec);
    }
    return folder / kSettingsFileName;
}

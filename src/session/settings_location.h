// Where the viewer keeps its settings file.
#pragma once

#include <filesystem>

// The settings file is named after the viewer's executable: "kelvane.ini".
constexpr const char* kSettingsFileName = "kelvane.ini";

// A file of this name in the program folder marks an installed program.
constexpr const char* kInstalledMarker = "user-settings";

// The settings file that belongs to a program folder: beside the executable when that folder is
// writable and not an installed program's; otherwise in the user's configuration folder
// ($XDG_CONFIG_HOME/kelvane/, by default ~/.config/kelvane/). `createFolder` makes that folder
// so that the first write succeeds; a reader that never writes passes false.
std::filesystem::path FindSettingsFile(const std::filesystem::path& programDir, bool createFolder);

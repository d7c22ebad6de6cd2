// Where the viewer keeps its settings file.
#pragma once

#include <filesystem>

// The settings file is named after the viewer's executable: "kelvane.ini".
constexpr const char* kSettingsFileName = "kelvane.ini";

// The settings file that belongs to a program folder: beside the executable.
std::filesystem::path FindSettingsFile(const std::filesystem::path& programDir);

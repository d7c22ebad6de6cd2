// kelvane-render's author commands that start from the layout: the usage map of a skin bitmap
// (--usage, --usage-all) and the starter skin (--template).
#pragma once

#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <filesystem>
#include <optional>
#include <string>

struct UsageRequest {
    // The skin as given, and the program folder, for the JSON.
    std::string skin;
    std::filesystem::path programDir;
    // One file, as the report names it ("basic_interface/close.bmp") or as setting.txt does
    // ("close", "close.bmp"), in any letter case; or every file of the lists, each map into
    // this folder.
    std::optional<std::string> file;
    std::optional<std::string> allDir;
    // The map of the one file.
    std::optional<std::string> out;
    bool json = false;
};

// Prints the usage of a file (or of every file) of the skin loaded into `viewer`, whose files
// `load` found, and writes the maps: 0 when done, 1 when the skin did not load or a map could not
// be written, 2 for a file the lists do not name.
int PrintUsage(const Viewer& viewer, const LoadRecord& load, const UsageRequest& request);

// Writes the starter skin of the program folder's setting.txt into `outDir`, which must not
// exist unless `force`: 0 when written, 1 when it could not be.
int WriteTemplate(const std::filesystem::path& programDir, const std::filesystem::path& outDir,
                  bool force);

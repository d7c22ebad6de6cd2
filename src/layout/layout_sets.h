// Reads the user's layout sets back from the settings file.
#pragma once

#include "layout/model.h"

#include <filesystem>

// Reads the sections "[Set1]" to "[Set9]" of the settings file into sets 0 to 8; an entry is
// "name=left,top,visible". Never fails: a missing file reads nothing, and the first malformed
// header or entry ends the reading silently, keeping what was stored before it. Sets 9 and 10
// are never touched.
void ReadLayoutSets(const std::filesystem::path& settingsFile, LayoutSets& sets);

// The user's layout sets in the settings file.
#pragma once

#include "layout/model.h"

#include <filesystem>

// Reads the sections "[Set1]" to "[Set9]" of the settings file into sets 0 to 8; an entry is
// "name=left,top,visible". Never fails: a missing file reads nothing, and the first malformed
// header or entry ends the reading silently, keeping what was stored before it. Sets 9 and 10
// are never touched.
void ReadLayoutSets(const std::filesystem::path& settingsFile, LayoutSets& sets);

// Writes the place and visibility of every window into the section of user set `set` (0 to 8,
// "[Set1]" to "[Set9]"), one entry per window, replacing entries of the same names and keeping
// the others; the file is replaced once. Raises IniWriteError when it is not.
void SaveLayoutSet(const std::filesystem::path& settingsFile, int set, const WindowList& windows);

// The usage of skin bitmaps written out: as text for people, and as JSON for scripts (its
// schema is in the README and stays stable).
#pragma once

#include "authoring/usage.h"
#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <string>
#include <vector>

// Per file a line "slot.bmp (setting.txt line 86): 40 x 40 pixels, 2 rectangles, 0 pixels
// unused", then one line per rectangle, indented by two blanks. Ends with a line feed.
std::string UsageText(const Viewer& viewer, const LoadRecord& load,
                      const std::vector<BitmapUsage>& usages);

// One JSON object: the skin as given, the program folder and the list `files`. Ends with a
// line feed.
std::string UsageJson(const Viewer& viewer, const LoadRecord& load,
                      const std::vector<BitmapUsage>& usages, const std::string& skin,
                      const std::string& program);

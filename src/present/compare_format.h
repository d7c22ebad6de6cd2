// A comparison of two versions as text for people and as JSON for scripts.
#pragma once

#include "authoring/compare.h"

#include <string>

// Grouped by window: each window that changed or draws a changed file, with its picture's change
// and its changed files, then the files that no window draws, then the view; the summary last.
std::string ChangesText(const VersionChanges& changes);

// One object: the versions as given, the program folder, the summary, the files, the windows
// and the view, in the schema of the README.
std::string ChangesJson(const VersionChanges& changes, const std::string& newer,
                        const std::string& older, const std::string& program);

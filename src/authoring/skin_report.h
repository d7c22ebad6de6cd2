// The hand-out report: every problem of a skin at once, found after a load from the layout
// description's file lists and the files on disk. It reads what the load read and changes
// nothing: the loaded bitmaps, the file check and the view stay as they are.
#pragma once

#include "authoring/finding.h"
#include "authoring/key_pixels.h"
#include "base/msg_table.h"
#include "layout/model.h"
#include "skin/load_pass.h"

#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

struct ReportRequest {
    // The file lists and their lines; a model whose ColorChipIndex is -1 was not read whole,
    // and its lists are not looked at.
    const LayoutModel* layout = nullptr;
    // What the load found: its folders, each file, and why it stopped.
    const LoadRecord* load = nullptr;
    int nearDistance = kDefaultNearDistance;
};

// Every finding in a stable order: a stopped load, then the files in the load's order (lists
// A, B, C; for each file: case-only, then missing or unreadable (img for the program's img
// folder), depth, size, becomes-key, near-key), then for each of the skin's two folders its
// unused files (never one of a case duplicate's names), case duplicates and litter.
std::vector<Finding> ReportSkin(const ReportRequest& request, const MsgTable& msg);

// The finding of a stopped load: a layout finding with its line and reason, about the package
// when it was the package that could not be read.
Finding StopFinding(const LoadStop& stop);

// How many findings, in how many files; findings without a file count as setting.txt.
struct ProblemCount {
    size_t problems = 0;
    size_t files = 0;
};
ProblemCount CountProblems(const std::vector<Finding>& findings);

// Whether a name (of a file or a folder) is litter that file managers and zip tools leave
// behind: Thumbs.db, desktop.ini, .DS_Store, __MACOSX in any letter case, and ._* files.
bool IsLitter(const std::string& name);

// "4 problems in 3 files" or "No problems".
QString ReportSummary(const std::vector<Finding>& findings);

// The file of file index `index` as the load found it, decoded with its colours as stored, for
// marking a finding's pixels; a null image when it cannot be read.
QImage ReadStoredPixels(const LoadRecord& load, const FileLists& lists, int64_t index);

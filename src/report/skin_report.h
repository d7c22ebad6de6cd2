// The hand-out report: every problem of a skin at once, found after a load from the layout
// description's file lists and the files on disk. It reads what the load read and changes
// nothing: the loaded bitmaps, the file check and the view stay as they are.
#pragma once

#include "base/msg_table.h"
#include "layout/model.h"
#include "report/finding.h"
#include "report/key_pixels.h"

#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

// Why a load stopped: the message it showed, the bad line of setting.txt (0: none) and what
// the program found wrong, when it knows more than the message says.
struct LoadStop {
    QString message;
    int32_t line = 0;
    QString reason;
};

struct ReportRequest {
    // The file lists and their lines; a model whose ColorChipIndex is -1 was not read whole,
    // and its lists are not looked at.
    const LayoutModel* layout = nullptr;
    // The folders of lists A, B and C as the load used them: the skin folder, its
    // basic_interface folder and the program's img folder.
    std::array<std::filesystem::path, 3> dirs;
    std::optional<LoadStop> stop;
    int nearDistance = kDefaultNearDistance;
};

// Every finding in a stable order: a stopped load, then the files in the load's order (lists
// A, B, C; for each file: case-only, then missing or unreadable (img for the program's img
// folder), depth, size, becomes-key, near-key), then per folder its unused files, case
// duplicates and litter.
std::vector<Finding> ReportSkin(const ReportRequest& request, const MsgTable& msg);

// "4 problems in 3 files" or "No problems"; findings without a file count as setting.txt.
QString ReportSummary(const std::vector<Finding>& findings);

// The file decoded with its colours as stored, for marking a finding's pixels; a null image
// when it cannot be read.
QImage ReadStoredPixels(const std::filesystem::path& path);

// A file name from disk for people: UTF-8 where it is, else Shift-JIS (names unpacked from a zip
// made on Japanese Windows).
QString DisplayName(const std::string& bytes);

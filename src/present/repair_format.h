// The summary of a repaired copy: as text for people, and as JSON for scripts (its schema is in
// the README and stays stable).
#pragma once

#include "authoring/repair.h"

#include <QString>
#include <string>

// What was done to one file, without its kind and file ("16 bits to 24 bits, every pixel kept").
QString RepairDetails(const Repair& repair);

// "2 repairs", or "nothing to repair".
QString RepairSummary(const RepairResult& result);

// One line per repair, "kind file: details", then the summary and where the copy went. Ends
// with a line feed.
std::string RepairText(const RepairResult& result, const std::string& out);

// One JSON object: the skin, the copy, the summary, the repairs and the files written. Ends with
// a line feed.
std::string RepairJson(const RepairResult& result, const std::string& skin, const std::string& out);

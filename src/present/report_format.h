// The hand-out report written out: as text for people, and as JSON for scripts (its schema is
// in the README and stays stable).
#pragma once

#include "authoring/finding.h"

#include <QString>
#include <string>
#include <vector>

// The details of one finding in one line, without its kind and file ("36 x 40 pixels; ...").
QString FindingDetails(const Finding& finding);

// Grouped by file in the order the files first appear, one line per finding, the summary
// last. Ends with a line feed.
std::string ReportText(const std::vector<Finding>& findings);

// One JSON object: the skin folder, the program folder (which "img/..." files are relative to),
// the summary and the list `findings`. Ends with a line feed.
std::string ReportJson(const std::string& skin, const std::string& program,
                       const std::vector<Finding>& findings, int nearDistance);

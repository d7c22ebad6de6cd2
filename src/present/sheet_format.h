// The contact sheet's map, as JSON for scripts.
#pragma once

#include "authoring/contact_sheet.h"

#include <string>

// The map of the sheet for scripts: its size and each panel's picture rectangle, window, line
// and look, in the order of the panels.
std::string ContactSheetMap(const ContactSheet& sheet, const std::string& skin,
                            const std::string& program);

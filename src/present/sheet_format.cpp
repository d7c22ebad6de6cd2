/*
 * Turns a finished contact sheet into JSON text that tells a script where each panel lies and what
 * it shows.
 */
#include "present/sheet_format.h"

#include "base/ansi.h"
#include "present/json.h"

std::string ContactSheetMap(const ContactSheet& sheet, const std::string& skin,
                            const std::string& program) {
    using nlohmann::ordered_json;
    // An explicit array, so a sheet without panels gives [] and not null.
    ordered_json panels = ordered_json::array();
    for (const SheetPanel& p : sheet.panels) {
        // Right and Bottom are exclusive: Left 10 and Right 46 give width 36. A line of 0 is
        // written as null.
        panels.push_back({{"x", p.picture.Left},
                          {"y", p.picture.Top},
                          {"width", p.picture.Right - p.picture.Left},
                          {"height", p.picture.Bottom - p.picture.Top},
                          {"window", p.windowName},
                          {"line", p.line != 0 ? ordered_json(p.line) : ordered_json()},
                          {"look", LookName(p.look)}});
    }
    const ordered_json map = {{"skin", DisplayName(skin)},
                              {"program", DisplayName(program)},
                              {"width", sheet.image.width()},
                              {"height", sheet.image.height()},
                              {"panels", panels}};
    return JsonText(map, 2) + "\n";
}

/*
 * Renders the usage of skin bitmaps as text or as JSON. Both functions walk the usages, and the
 * rectangles in each, in the order given; nothing is sorted or filtered. FileLine looks up the
 * setting.txt line for both, and its 0 for unknown becomes an omitted bracket in the text and null
 * in the JSON.
 */
#include "present/usage_format.h"

#include "authoring/contact_sheet.h"
#include "authoring/usage_map.h"
#include "base/ansi.h"
#include "present/json.h"
#include "skin/skin_names.h"

namespace {

using nlohmann::ordered_json;

// The line of setting.txt that names the file; 0 when unknown.
int32_t FileLine(const LayoutModel& layout, int fileIndex) {
    const std::optional<FileSlot> slot = SlotOfFile(layout.FileList, fileIndex);
    // The line numbers sit in a list of their own beside the file entries, so the entry index is
    // checked against that list before it is used.
    if (!slot || slot->entry >= layout.FileLines[slot->list].size()) {
        return 0;
    }
    return layout.FileLines[slot->list][slot->entry];
}

// A default-made json value is null, so scripts can tell an unknown line from a number.
ordered_json LineOrNull(int32_t line) {
    return line > 0 ? ordered_json(line) : ordered_json();
}

// Only for words that take a plain s; 0 counts as plural: "0 pixels".
QString Plural(int64_t n, const char* one) {
    return QString("%1 %2%3").arg(n).arg(one).arg(n == 1 ? "" : "s");
}

ordered_json RectObject(const Viewer& viewer, const UsedRect& used) {
    const WindowList& windows = viewer.Layout.Windows;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    // Without a valid window the JSON holds an empty string, not null.
    const QString window = used.window >= 0 && size_t(used.window) < windows.size()
                               ? DecodeSjis(windows[size_t(used.window)].Name)
                               : QString();
    // Right and Bottom lie one past the rectangle: Left 10 and Right 50 give width 40. Palette
    // cell 0 is a real cell, so only a negative index becomes null.
    return {
        {"number", used.number},
        {"x", used.rect.Left},
        {"y", used.rect.Top},
        {"width", used.rect.Right - used.rect.Left},
        {"height", used.rect.Bottom - used.rect.Top},
        {"window", window},
        {"line", LineOrNull(used.line)},
        {"look", LookName(used.look)},
        {"reader", ReaderName(used.reader)},
        {"palette_cell", used.paletteIndex >= 0 ? ordered_json(used.paletteIndex) : ordered_json()},
        {"shown", used.shown},
        {"optional", used.optional},
        {"shared_with", used.sharedWith}};
}

} // namespace

std::string UsageText(const Viewer& viewer, const LoadRecord& load,
                      const std::vector<BitmapUsage>& usages) {
    std::string out;
    for (const BitmapUsage& usage : usages) {
        QString head = FileLabel(load, viewer.Layout.FileList, usage.fileIndex);
        if (const int32_t line = FileLine(viewer.Layout, usage.fileIndex)) {
            head += QString(" (setting.txt line %1)").arg(line);
        }
        // The label is already in head and not in this pattern, so a %1 in a file name is not
        // taken for a marker by arg.
        head += QString(": %1 x %2 pixels%3, %4, %5 unused")
                    .arg(usage.width)
                    .arg(usage.height)
                    .arg(usage.sizeFromLayout ? " as setting.txt has it" : "")
                    .arg(Plural(int64_t(usage.rects.size()), "rectangle"))
                    .arg(Plural(usage.unusedPixels, "pixel"));
        out += Printable(head).toStdString() + "\n";
        for (const UsedRect& used : usage.rects) {
            out += "  " + Printable(UsedRectLine(viewer, used)).toStdString() + "\n";
        }
    }
    return out;
}

std::string UsageJson(const Viewer& viewer, const LoadRecord& load,
                      const std::vector<BitmapUsage>& usages, const std::string& skin,
                      const std::string& program) {
    // Made as an array at once, so that no usages give [] and not null.
    ordered_json files = ordered_json::array();
    for (const BitmapUsage& usage : usages) {
        ordered_json rects = ordered_json::array();
        for (const UsedRect& used : usage.rects) {
            rects.push_back(RectObject(viewer, used));
        }
        const FileLists& lists = viewer.Layout.FileList;
        // ordered_json keeps the order of insertion, so file_bytes, when present, comes straight
        // after file.
        ordered_json file = {{"file", FileLabel(load, lists, usage.fileIndex)}};
        // Where the text does not give the bytes back, the bytes, as the report gives them.
        if (const std::optional<std::string> bytes =
                FileBytesHex(FileBytes(load, lists, usage.fileIndex))) {
            file["file_bytes"] = *bytes;
        }
        file["line"] = LineOrNull(FileLine(viewer.Layout, usage.fileIndex));
        file["width"] = usage.width;
        file["height"] = usage.height;
        file["size_from"] = usage.sizeFromLayout ? "layout" : "file";
        file["unused_pixels"] = usage.unusedPixels;
        file["rectangles"] = rects;
        files.push_back(file);
    }
    const ordered_json all = {
        {"skin", DisplayName(skin)}, {"program", DisplayName(program)}, {"files", files}};
    return JsonText(all, 4) + "\n";
}

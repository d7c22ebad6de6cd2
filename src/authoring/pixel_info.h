// The description of one view pixel for skin authors: the window, the line of setting.txt and
// the source that made it, with its colour in the file and as drawn. The viewer shows it on a
// status line, kelvane-render prints it for --probe.
#pragma once

#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The colours of a load's files as the files store them, before the colour reduction. They are
// read once, at the first question after Reset, and kept, so that following the pointer reads
// no file.
class StoredColours {
public:
    // Forgets what it holds: the next question reads the files of `load` again.
    void Reset(const LoadRecord* load, const FileLists* lists);
    // The stored pixel word at (x, y) of file index `index`; nothing when it cannot be read.
    std::optional<uint32_t> At(int64_t index, int32_t x, int32_t y);
    // Reads the files now, if not done since Reset.
    void Prepare();

private:
    const LoadRecord* load_ = nullptr;
    const FileLists* lists_ = nullptr;
    bool prepared_ = false;
    std::vector<QImage> images_;
};

// One field; the names are stable: window, line, element, file, source, colour, reduced, view.
struct PixelField {
    std::string Name;
    QString Value;

    bool operator==(const PixelField&) const = default;
};

// The fields for view point (x, y) of `viewer`, loaded by `load`, those that apply, in the order
// above; none outside the view.
//   window   the window's name
//   line     the line number in setting.txt of the element that wrote the pixel last
//   element  that line as written
//   file     the bitmap the colour came from, in its folder (skin, basic_interface/ or img/)
//   source   the pixel's place in that bitmap, "X,Y"
//   colour   the colour there as the file holds it (a text's own colour for mode-10 texts);
//            left out when the file changed on disk since the load
//   reduced  the colour drawn on the view, after the colour reduction
//   view     "background" where no window's pixel shows (with reduced: the pixel shown)
std::vector<PixelField> DescribePixel(const Viewer& viewer, const LoadRecord& load,
                                      StoredColours& stored, int x, int y);

// "#RRGGBB" of a pixel word.
QString HexColour(uint32_t pixel);

// The fields on one line, for status lines: "name: value" joined by two blanks, the element's
// line last.
QString PixelInfoLine(const std::vector<PixelField>& fields);

// The value of the field named `name`; empty when there is none.
QString FieldValue(const std::vector<PixelField>& fields, std::string_view name);

// The description of one view pixel for skin authors: the window, the line of setting.txt and
// the source that made it, with its colour in the file and as drawn. The viewer shows it on a
// status line, kelvane-render prints it for --probe.
#pragma once

#include <QString>
#include <string>
#include <vector>

class TKelvaneForm;

// One field; the names are stable: window, line, element, file, source, colour, reduced, view.
struct PixelField {
    std::string Name;
    QString Value;

    bool operator==(const PixelField&) const = default;
};

// The fields for view point (x, y), those that apply, in the order above; none outside the view.
//   window   the window's name
//   line     the line number in setting.txt of the element that wrote the pixel last
//   element  that line as written
//   file     the bitmap the colour came from, in its folder (skin, basic_interface/ or img/)
//   source   the pixel's place in that bitmap, "X,Y"
//   colour   the colour there as the file holds it (a text's own colour for mode-10 texts)
//   reduced  the colour drawn on the view, after the colour reduction
//   view     "background" where no window's pixel shows (with reduced: the pixel shown)
std::vector<PixelField> DescribePixel(const TKelvaneForm& form, int x, int y);

// "#RRGGBB" of a pixel word.
QString HexColour(uint32_t pixel);

// The fields on one line, for status lines: "name: value" joined by two blanks, the element's
// line last.
QString PixelInfoLine(const std::vector<PixelField>& fields);

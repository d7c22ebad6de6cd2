// Texts of the windows: the font a layout description names, and a layer with one text drawn
// on a key colour, without antialiasing, so that a keyed draw of the layer leaves no fringe.
#pragma once

#include "base/ansi.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

// Fonts need a QGuiApplication. A program that makes one only when it first measures or draws a
// text (the font database costs time and memory that a load without texts never needs) passes
// the function that makes it here; the functions below call it once, before their first use of
// a font.
void SetTextSupport(std::function<void()> prepare);

// a * b / c rounded half away from zero, as Windows' MulDiv does it; -1 when c is 0 or the
// result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The font family drawn for a face name of the layout description (Shift-JIS bytes): the
// common Japanese Windows faces become their metric-compatible free fonts, a face the system
// has is kept, and an empty or unknown name gives an empty family (the default sans).
QString SubstituteFace(const AnsiString& faceName);

// The font of a text element: the face as above, `points` at 96 pixels per inch, normal
// weight, no antialiasing, no kerning.
//
// The size follows Windows' font height rules: the height asked for is
// -MulDiv(points, 96, 72). A negative height is the em height, which is what QFont's pixel
// size means. A positive height (negative points) is the cell height, ascent plus descent, so
// the pixel size is scaled by the face's em-to-cell ratio. A height of 0 lets Windows pick its
// default; we use 12 pixels, the em of the usual 9-point interface font. Sizes are held at
// limits::kMaxTextPixelSize.
QFont TextFont(const AnsiString& faceName, int32_t points);

// The key colour of a text colour (both colour values 0x00BBGGRR): every bit inverted, so that
// it never equals the text colour.
constexpr uint32_t TextKeyColour(uint32_t colour) {
    return ~colour & 0xFFFFFF;
}

// A width x height layer filled with the key colour of `colour` (a colour value), with `text`
// (Shift-JIS bytes) written on it in `colour`, the top-left of its text cell at (x, y). Every
// pixel of the layer is the text colour or the key colour.
QImage TextLayer(int width, int height, int32_t x, int32_t y, const QFont& font,
                 const AnsiString& text, uint32_t colour);

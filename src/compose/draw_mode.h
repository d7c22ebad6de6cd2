// What each drawing mode of an element writes, and what it reads to do so. The compositor draws
// by these rules, the pixel replay follows them for one pixel and the report's outlines read
// them, so that the three cannot tell different stories.
#pragma once

#include "base/bitmap.h"
#include "layout/model.h"
#include "skin/palette.h"

#include <QImage>
#include <cstdint>
#include <optional>

struct Viewer;

// The highest drawing mode an element may have; a higher one is a layout error.
constexpr int kHighestMode = 11;

// What an element draws, by its mode.
enum class ModeKind {
    Image,         // 0 to 4, and any negative mode: a skin bitmap
    PaletteFill,   // 5 to 7: its area in a palette colour
    ChipPixelFill, // 8 and 9: its area in the colour of a colorchip pixel
    Text,          // 10 and 11: its style's text
    OutOfRange,    // above 11
};

constexpr ModeKind KindOfMode(int32_t mode) {
    if (mode <= 4) {
        return ModeKind::Image;
    }
    if (mode <= 7) {
        return ModeKind::PaletteFill;
    }
    if (mode <= 9) {
        return ModeKind::ChipPixelFill;
    }
    return mode <= kHighestMode ? ModeKind::Text : ModeKind::OutOfRange;
}

// Palette and colorchip pixel fills both lay one colour over the element's area.
constexpr bool IsFill(ModeKind kind) {
    return kind == ModeKind::PaletteFill || kind == ModeKind::ChipPixelFill;
}

// Mode 4 draws an optional image: shown only with the optional images and texts.
constexpr bool IsOptionalImage(int32_t mode) {
    return mode == 4;
}

// Whether an element of `mode` is drawn, given whether the optional images (mode 4) and the
// texts are shown.
constexpr bool ModeShown(int32_t mode, bool optionalShown) {
    return optionalShown || (!IsOptionalImage(mode) && KindOfMode(mode) != ModeKind::Text);
}

// Whether a palette fill's Arg1 names a cell of the palette, which its colour comes from.
constexpr bool NamesPaletteCell(const Data& e) {
    return e.Arg1 >= 0 && e.Arg1 < kPaletteSize;
}

// The looks the pointer finds on an image element besides its normal one: a hover look when
// Arg1 names anything but NONFILE (BUFFEREXPORT included: the window is then drawn again over
// its snapshot), a pressed look when Arg2 does.
constexpr bool HasHoverLook(const Data& e) {
    return KindOfMode(e.Mode) == ModeKind::Image && e.Arg1 != NONFILE;
}
constexpr bool HasPressedLook(const Data& e) {
    return KindOfMode(e.Mode) == ModeKind::Image && e.Arg2 != NONFILE;
}

// Whether the window's buffer is kept at element `e`, to be put back before what a hover or a
// press draws over it: an Arg2 of BUFFEREXPORT, on an element without a hover look or on the
// one a look is drawn of (`target`).
constexpr bool IsSnapshotPoint(const Data& e, bool target) {
    return e.Arg2 == BUFFEREXPORT && (e.Arg1 == NONFILE || target);
}

// Whether a press shows a look of the element's own: an Arg2 of BUFFEREXPORT makes the element
// a snapshot point, and a press on it shows its hover look.
constexpr bool HasOwnPressedLook(const Data& e) {
    return HasPressedLook(e) && e.Arg2 != BUFFEREXPORT;
}

// How an image element lays its bitmap: straight onto the window (modes 0 and 4), or as a piece
// of a group gathered in the scratch image: 1 starts the group, 2 adds to it, 3 adds the last
// piece and lays the group over the window. A negative mode draws as 2.
enum class ImageLaying { Direct, FirstPiece, Piece, LastPiece };

constexpr ImageLaying LayingOf(int32_t mode) {
    switch (mode) {
    case 0:
    case 4:
        return ImageLaying::Direct;
    case 1:
        return ImageLaying::FirstPiece;
    case 3:
        return ImageLaying::LastPiece;
    default:
        return ImageLaying::Piece;
    }
}

// Texts of mode 10 take their style's own colour; those of mode 11 a colorchip pixel's.
constexpr bool TextFromColorChip(int32_t mode) {
    return mode == 11;
}

// Mode 7's colour: blue takes green's value (colour values both).
constexpr uint32_t BlueFromGreen(uint32_t colour) {
    return (colour & 0xFFFF) | ((colour & 0xFF00) << 8);
}

// Mode 9's colour: the pixel word taken as it is for a colour value, so that red and blue change
// places.
constexpr uint32_t PixelWordAsColourValue(uint32_t pixel) {
    return pixel;
}

// Mode 11's text colour (a colour value) from a pixel word: red from the pixel's red, green from
// its blue, blue from its green.
constexpr uint32_t ChipTextColour(uint32_t pixel) {
    return ((pixel & 0xFF0000) >> 16) | ((pixel & 0xFF00) << 8) | ((pixel & 0xFF) << 8);
}

// The colour value a palette fill of `mode` lays for the palette colour `colour` (a colour
// value), or nothing: mode 5 lays no fuchsia.
constexpr std::optional<uint32_t> PaletteFillColour(int32_t mode, uint32_t colour) {
    if (mode == 5 && colour == kFuchsia) {
        return std::nullopt;
    }
    return mode == 7 ? BlueFromGreen(colour) : colour;
}

// The colour value a colorchip pixel fill of `mode` lays for the pixel word `pixel`: mode 8 the
// pixel's own colour, mode 9 the word read as a colour value.
constexpr uint32_t ChipPixelFillColour(int32_t mode, uint32_t pixel) {
    return mode == 9 ? PixelWordAsColourValue(pixel) : PixelToColorValue(pixel);
}

// The bitmap of a skin file index, or null when the index or its slot holds none.
const QImage* SkinBitmap(const Viewer& viewer, int64_t index);

// The colorchip's pixel word at (x, y), or nothing when the point lies outside it or there is
// no colorchip bitmap.
std::optional<uint32_t> ColorChipPixel(const Viewer& viewer, int64_t x, int64_t y);

// The colour that a fill lays, and the colorchip pixel it came from. A palette colour comes
// from its cell's centre, where the load read it.
struct ChipColour {
    uint32_t ColourValue = 0;
    ChipPoint Source;
};

// What fill element `e` (modes 5 to 9) lays over its area, or nothing when it lays nothing: its
// palette index lies outside the palette, mode 5 meets fuchsia, or its colorchip pixel is
// missing.
std::optional<ChipColour> FillColour(const Viewer& viewer, const Data& e);

// The style of text element `e`, or null when its style index names none.
const StrFontData* TextStyle(const Viewer& viewer, const Data& e);

// The colour value a text of `mode` is drawn in with `style`: mode 10 the style's own colour,
// mode 11 its colorchip pixel's (nothing when that pixel is missing).
std::optional<uint32_t> TextColour(const Viewer& viewer, int32_t mode, const StrFontData& style);

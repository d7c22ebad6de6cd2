// What made one pixel of the view: worked out when asked, by replaying the drawing of the
// windows under the point for that one pixel. Drawing itself records nothing.
#pragma once

#include "compose/viewer.h"

#include <cstdint>
#include <optional>

// Where an element took the pixel's colour from.
enum class PixelSourceKind {
    None,      // the background, or a window pixel no element explains
    Image,     // a pixel of a skin bitmap (modes 0 to 4, and piece groups)
    Palette,   // a palette colour, sampled from its cell of the colorchip (modes 5 to 7)
    ChipPixel, // a pixel of the colorchip named by the element (modes 8 and 9)
    Text,      // a text in the style's own colour (mode 10)
    ChipText,  // a text in the colour of a colorchip pixel (mode 11)
};

struct PixelOrigin {
    // The window that shows the pixel, or -1 where the background shows.
    int Window = -1;
    // The element of that window that wrote the pixel last, or -1 when the window's pixel
    // differs from what its elements draw (a look left over from earlier pointer moves).
    int Element = -1;
    PixelSourceKind Source = PixelSourceKind::None;
    // The skin file (index into SkinFiles) and the pixel in it that gave the colour; for
    // palette fills and colorchip colours that is the colorchip.
    int32_t File = -1;
    int32_t SourceX = 0;
    int32_t SourceY = 0;
    // The pixel word the view shows (0xRRGGBB).
    uint32_t Pixel = 0;
};

// The origin of the view pixel at (x, y); nothing when the point lies outside the view. Costs
// about one redraw of the window under the point (its texts are laid out again), and touches
// none of the viewer's state.
std::optional<PixelOrigin> FindPixelOrigin(const Viewer& viewer, int x, int y);

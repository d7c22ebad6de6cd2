// The state that drawing and interaction share: the loaded skin, the view and its background,
// the window buffers, the z-order, and the hot-element and drag state.
#pragma once

#include "base/bitmap.h"
#include "layout/model.h"
#include "skin/palette.h"
#include "skin/skin_file.h"

#include <QImage>
#include <array>
#include <list>
#include <memory>
#include <vector>

// The size the scratch image of piece groups has before the first group starts.
constexpr int kScratchFirstWidth = 21;
constexpr int kScratchFirstHeight = 20;

struct Viewer {
    LayoutModel Layout;
    std::vector<SkinFile> SkinFiles;
    // The colorchip palette as colour values (0x00BBGGRR), sampled by the load pass.
    std::array<uint32_t, kPaletteSize> ColorChip{};
    bool Loaded = false;
    // The check mark of the option that shows mode-4 images and texts.
    bool OptionalShown = false;

    // The view: the background with the composed windows; the shell shows it pixel for pixel.
    QImage View;
    // The view's background without any window (fuchsia, or a tiled picture).
    QImage BackBitmap;
    // One buffer per window, same index as Layout.Windows.
    std::vector<QImage> WindowBuffers;
    // Window indices, front = topmost.
    std::list<unsigned> ZOrder;
    // The compositor's scratch image for piece groups; keeps size and content between calls.
    QImage Scratch = NewBitmap(kScratchFirstWidth, kScratchFirstHeight);

    // Hot element: the element last drawn in its hover or pressed look.
    int HotWindow = -1;
    int HotElement = -1;
    bool HotActive = false;
    // The look (hover or pressed) the hot element was last drawn in; only the pixel
    // provenance reads it.
    int HotLook = 0;

    // The window and element whose drawing mode stopped the drawing last; -1 while none did.
    struct ElementRef {
        int Window = -1;
        int Element = -1;
    } BadMode;

    // Drag state.
    int DragWindow = -1;
    int DragOffsetX = 0;
    int DragOffsetY = 0;
    Rect DragRect;
    std::unique_ptr<QImage> DragBackground;
};

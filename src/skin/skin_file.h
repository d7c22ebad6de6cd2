// One slot of the skin file table: the bitmap loaded for one entry of the file lists.
#pragma once

#include "base/bitmap.h"

#include <QImage>
#include <memory>
#include <stdexcept>

struct SkinFile {
    // Null until the slot is first loaded; never null after a load attempt (an unreadable
    // file leaves an empty 0 x 0 bitmap).
    std::unique_ptr<QImage> Bitmap;
    // {0, 0, width, height} of the loaded bitmap; written only after the file was read.
    Rect Bounds;
};

// The file could not be read as a bitmap. `what()` says why, for logs and the command-line
// tool; the viewer's messages do not show it.
class BMPFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bits of the check code that LoadSkinBitmap throws (as a plain int) when a readable file
// breaks a rule.
constexpr int BadDepth = 1;
constexpr int BadSize = 2;

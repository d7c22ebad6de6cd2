// Skin bitmaps written as BMP files, in the two depths the file check accepts: bottom-up rows
// with a BITMAPINFOHEADER, as painting programs write them.
#pragma once

#include <QImage>
#include <string>

// The bytes of a BMP file holding `image` (pixel words 0xRRGGBB; the top byte is ignored) at
// 8 bits per pixel, its palette the image's colours in the order they first appear, top row
// first, or at 24. Raises std::invalid_argument for another depth, or for 8 bits when the image
// has more than 256 colours.
std::string SkinBmpBytes(const QImage& image, int bitsPerPixel);

// Whether the image has at most 256 colours, so that an 8-bit file can hold it.
bool FitsEightBits(const QImage& image);

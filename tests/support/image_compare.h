// Pixel expectations written as small grids, and image diffs that name the first differing
// pixel with both colours.
#pragma once

#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

// Compares the w x h block of `img` at (x, y) with `expected`, given row by row as pixel
// words 0xRRGGBB.
::testing::AssertionResult PixelsAre(const QImage& img, int x, int y, int w, int h,
                                     std::initializer_list<uint32_t> expected);

// Compares two images of the same size pixel by pixel (top bytes ignored); each channel may
// differ by up to `tolerance` levels.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected,
                                     int tolerance = 0);

// A grid of pixel words as an image, for building fixtures.
QImage ImageFromGrid(int w, int h, std::initializer_list<uint32_t> pixels);

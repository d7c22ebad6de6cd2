// Every limit on outside input, in one place. Readers check against these in 64-bit
// arithmetic before they allocate anything, and refuse larger input with their normal message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace limits {

// The largest bitmap of any kind: a skin BMP, a window buffer, the view, a JPEG background.
// 64 million pixels are 256 MiB at four bytes a pixel.
constexpr int64_t kMaxBitmapPixels = 64LL * 1000 * 1000;
// The largest width or height of any bitmap (keeps row arithmetic in 32 bits).
constexpr int64_t kMaxBitmapSide = 1 << 16;
// The most pixels the panels of one contact sheet may hold together, checked from the layout
// before any panel is drawn: half of what the sheet itself may hold, so that the sheet, its
// margins and labels and the window being drawn stay within a bitmap's bounds.
constexpr int64_t kMaxSheetPanelPixels = kMaxBitmapPixels / 2;

// The most pixels the bitmaps of one skin may declare together (the files of its lists, the
// program's img folder included, each counted as often as the lists name it): 512 MiB at four
// bytes a pixel. Summed from the files' headers before any bitmap is made, so that many files
// each within kMaxBitmapPixels cannot exhaust memory together.
constexpr int64_t kMaxSkinPixels = 2 * kMaxBitmapPixels;
// The most pixels the window buffers of one layout may hold together, summed from setting.txt
// before any is made: each window within kMaxBitmapPixels, many of them could still exhaust
// memory together.
constexpr int64_t kMaxWindowPixels = 2 * kMaxBitmapPixels;
// The largest BMP file read.
constexpr int64_t kMaxBmpFileBytes = 512LL * 1024 * 1024;
// The largest width or height of the main window's view taken from the settings file; its area
// is also held to a quarter of kMaxBitmapPixels, as the view, its background and the drag
// composite all have its size.
constexpr int kMaxViewSide = 8192;
// The largest text file read whole: setting.txt, language.txt, the settings file; and the most
// lines it may hold, as each line costs memory of its own beyond its bytes.
constexpr int64_t kMaxTextFileBytes = 256LL * 1024 * 1024;
constexpr int64_t kMaxTextLines = 1 << 20;
// The largest JPEG file read, and the most progressive scans decoded before giving up.
constexpr int64_t kMaxJpegFileBytes = 256LL * 1024 * 1024;
constexpr int kMaxJpegScans = 1000;
// The largest em height, in pixels, of a text drawn on a window; the layout description's
// point size is held here so that an absurd size cannot make glyphs of gigabytes.
constexpr int kMaxTextPixelSize = 1024;
// A skin package (zip, LZH, 7z) is read whole into memory: the largest package file read, the
// most its entries may add up to unpacked, and the most entries it may hold (a skin has a few
// hundred; each entry costs memory of its own however small it is).
constexpr int64_t kMaxPackageFileBytes = 1LL << 30;
constexpr int64_t kMaxPackageBytes = 1LL << 30;
constexpr int64_t kMaxPackageEntries = 1 << 16;
// The most folders a name in a package may lie in (Windows itself stops at 260 characters).
constexpr std::size_t kMaxPackageDepth = 128;
// A package whose entries unpack to more than kMaxPackageRatio times its own size is a zip
// bomb: deflate, the method of nearly every zip, packs nothing tighter than 1032 to 1, and
// stronger methods reach a few thousand to 1 only on bitmaps of one flat colour. Below
// kPackageRatioFloor bytes unpacked the ratio is not looked at: so little costs nothing.
constexpr int64_t kMaxPackageRatio = 10000;
constexpr int64_t kPackageRatioFloor = 16LL << 20;

} // namespace limits

// Viewers built in code for the compositor tests and benchmarks: skin bitmaps from pixel grids,
// windows and elements set directly.
#pragma once

#include "compose/viewer.h"

#include <QImage>
#include <vector>

// Pixel words used by the grids of these tests.
constexpr uint32_t F = kFuchsia;
constexpr uint32_t Bg = 0x404040; // the background
constexpr uint32_t R = 0xC00000;
constexpr uint32_t G = 0x00C000;
constexpr uint32_t B = 0x0000C0;
constexpr uint32_t Y = 0xC0C000;
constexpr uint32_t C = 0x00C0C0;

// A loaded viewer with a w x h view and background of Bg, and the optional images shown.
Viewer MakeViewer(int w, int h);
// Adds a skin bitmap; returns its index.
int AddSkin(Viewer& viewer, const QImage& image);
// Adds a window with a fuchsia buffer at the back of the z-order; returns its index.
int AddWindow(Viewer& viewer, int left, int top, int w, int h, std::vector<Data> elements,
              bool visible = true);

// Elements.
Data Image(int file, int x, int y, int mode = 0, int hover = NONFILE, int pressed = NONFILE);
Data Fill(int mode, int x, int y, int right, int bottom, int arg1, int arg2 = 0);
Data Text(int mode, int x, int y, int points, int style);
// A snapshot point that draws nothing itself.
Data SnapshotPoint();

// A solid w x h image.
QImage Solid(int w, int h, uint32_t pixel);

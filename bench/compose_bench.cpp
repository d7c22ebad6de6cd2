// The compositor, a drag step and the magnifier, each against a memcpy of the same pixels in
// the same process.
#include "base/bitmap.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "compose/interaction.h"
#include "support/viewer_fixture.h"
#include "zoom/magnify.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kViewW = 848;
constexpr int kViewH = 564;

// A skin piece with a transparent one-pixel frame and a pattern inside.
QImage Piece(int w, int h, uint32_t seed) {
    QImage img = NewBitmap(w, h);
    for (int y = 1; y + 1 < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 1; x + 1 < w; ++x) {
            row[x] = 0xFF000000u | ((seed * 2654435761u + uint32_t(x * 31 + y * 17)) & 0xFFFFFF);
        }
    }
    return img;
}

// 50 windows of 40 image elements each: 8 x 5 pieces of 32 x 24, spread over the view.
constexpr int kWindows = 50;
constexpr int kCols = 8;
constexpr int kRows = 5;
constexpr int kPieceW = 32;
constexpr int kPieceH = 24;

Viewer MakeRedrawViewer() {
    Viewer v = MakeViewer(kViewW, kViewH);
    for (uint32_t s = 0; s < 8; ++s) {
        AddSkin(v, Piece(kPieceW, kPieceH, s));
    }
    const int w = kCols * kPieceW;
    const int h = kRows * kPieceH;
    for (int i = 0; i < kWindows; ++i) {
        std::vector<Data> elements;
        for (int e = 0; e < kCols * kRows; ++e) {
            elements.push_back({(i + e) % 8, (e % kCols) * kPieceW, (e / kCols) * kPieceH, 0,
                                NONFILE, NONFILE, 0, 0});
        }
        AddWindow(v, (i * 53) % (kViewW - w), (i * 37) % (kViewH - h), w, h, std::move(elements));
    }
    return v;
}

void BM_RedrawAll_50x40(benchmark::State& state) {
    Viewer v = MakeRedrawViewer();
    HeadlessHost host;
    for (auto _ : state) {
        RedrawAllWindows(v, host, BuiltInMessages());
        // What the host records would otherwise grow with the run.
        host.viewChanges.clear();
        host.progress.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawAll_50x40);

// Copies every pixel that the elements cover once, row by row, out of the same skin pieces.
void BM_RedrawAll_50x40_MemcpyBaseline(benchmark::State& state) {
    Viewer v = MakeRedrawViewer();
    for (auto _ : state) {
        for (size_t i = 0; i < v.Layout.Windows.size(); ++i) {
            QImage& dst = v.WindowBuffers[i];
            for (const Data& e : v.Layout.Windows[i].DataList) {
                const QImage& src = *v.SkinFiles[size_t(e.File)].Bitmap();
                for (int y = 0; y < kPieceH; ++y) {
                    std::memcpy(reinterpret_cast<uint32_t*>(dst.scanLine(e.Y + y)) + e.X,
                                src.constScanLine(y), kPieceW * 4);
                }
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawAll_50x40_MemcpyBaseline);

// One drag step of a window as large as the view, to and fro by one pixel.
void BM_DragMove(benchmark::State& state) {
    Viewer v = MakeViewer(kViewW, kViewH);
    AddSkin(v, Piece(kViewW, kViewH, 7));
    AddWindow(v, 0, 0, kViewW, kViewH, {{0, 0, 0, 0, NONFILE, NONFILE, 0, 0}});
    HeadlessHost host;
    RedrawAllWindows(v, host, BuiltInMessages());
    ViewMouseDown(v, host, BuiltInMessages(), MouseButton::Left, 400, 300);
    int dx = 0;
    for (auto _ : state) {
        dx ^= 1;
        ViewMouseMove(v, host, BuiltInMessages(), true, 400 + dx, 300);
        host.viewChanges.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DragMove);

// The pixels a drag step writes: the old and the new window rectangle on the view.
void BM_DragMove_MemcpyBaseline(benchmark::State& state) {
    QImage src = Piece(kViewW, kViewH, 7);
    QImage dst = NewBitmap(kViewW, kViewH);
    for (auto _ : state) {
        for (int y = 0; y < kViewH; ++y) { // the old rectangle, the whole view
            std::memcpy(dst.scanLine(y), src.constScanLine(y), size_t(kViewW) * 4);
        }
        for (int y = 0; y < kViewH; ++y) { // the new one, one column shorter
            std::memcpy(reinterpret_cast<uint32_t*>(dst.scanLine(y)) + 1, src.constScanLine(y),
                        size_t(kViewW - 1) * 4);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DragMove_MemcpyBaseline);

constexpr int kZoomW = 800;
constexpr int kZoomH = 600;

void BM_ZoomAt8x(benchmark::State& state) {
    const QImage view = Piece(kViewW, kViewH, 3);
    QImage picture = NewBitmap(kZoomW, kZoomH);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % kViewW;
        ZoomAt(picture, view, x, 300, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomAt8x);

void BM_ZoomAt8x_MemcpyBaseline(benchmark::State& state) {
    const QImage src = NewBitmap(kZoomW, kZoomH, 0x123456);
    QImage picture = NewBitmap(kZoomW, kZoomH);
    for (auto _ : state) {
        std::memcpy(picture.bits(), src.constBits(), size_t(picture.sizeInBytes()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomAt8x_MemcpyBaseline);

} // namespace

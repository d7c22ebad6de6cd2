// Loading a skin: the whole per-file load pass against decoding the same files with QtGui's
// BMP reader alone, and quantising a bitmap against copying its bytes.
#include "base/bitmap.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "skin/load_pass.h"
#include "skin/quantise.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

#include <QImageReader>
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 300 files, half 8-bit and half 24-bit, about 20 MB of pixel data, spread over the three
// folders like a real skin. Written once per run. The figures are steadier with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=10.
struct GeneratedSkin {
    TempDir dir;
    std::array<std::filesystem::path, 3> dirs = {dir / "skin", dir / "skin" / "basic_interface",
                                                 dir / "img"};
    FileLists lists;
    std::vector<std::filesystem::path> files;
    int64_t pixelBytes = 0;

    GeneratedSkin() {
        std::mt19937 random(7);
        BmpFormat palette8;
        palette8.bitsPerPixel = 8;
        for (uint32_t i = 0; i < 256; ++i) {
            palette8.palette.push_back(random() & 0xFFFFFF);
        }
        BmpFormat rgb24;
        for (int i = 0; i < 300; ++i) {
            const bool eightBit = i % 2 == 0;
            const int w = eightBit ? 224 + (i % 5) * 16 : 150 + (i % 7) * 8;
            const int h = eightBit ? 180 + (i % 3) * 8 : 160 + (i % 4) * 8;
            const BmpFormat& f = eightBit ? palette8 : rgb24;
            const int64_t rowBytes = (int64_t(w) * f.bitsPerPixel + 31) / 32 * 4;
            std::string pixels(size_t(rowBytes * h), '\0');
            for (char& c : pixels) {
                c = char(random() >> 13);
            }
            pixelBytes += int64_t(pixels.size());
            const size_t list = i < 200 ? 0 : i < 280 ? 1 : 2;
            const std::string name = "part" + std::to_string(i);
            lists[list].push_back({name, w, h});
            files.push_back(
                dir.Write((dirs[list] / (name + ".bmp")).lexically_relative(dir.path()).string(),
                          BmpBytesWithPixelData(w, h, f, pixels)));
        }
        // Written out now, so that no writeback runs during the first measurements.
        ::sync();
    }
};

const GeneratedSkin& Skin() {
    static const GeneratedSkin skin;
    return skin;
}

// Fresh pages cost much on some machines (a virtual machine faults them in one by one), so the
// page faults of each pass are shown beside its time.
int64_t PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BM_LoadPass300(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    HeadlessHost host;
    std::vector<SkinFile> table;
    const int64_t faults = PageFaults();
    for (auto _ : state) {
        bool fileCheck = true;
        auto progress = host.NewProgress(224, 156, 297, 21, int(skin.files.size()));
        LoadSkinFiles(host, BuiltInMessages(), skin.lists, skin.dirs, table, fileCheck, *progress);
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["faults"] =
        benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
    if (!host.events.empty() || table.size() != skin.files.size()) {
        state.SkipWithError("the generated skin did not load cleanly");
    }
    state.SetBytesProcessed(state.iterations() * skin.pixelBytes);
}
BENCHMARK(BM_LoadPass300)->Unit(benchmark::kMillisecond);

// The same files decoded by QtGui's BMP reader and nothing else. Like the load pass, it keeps
// every picture until the next pass: a loaded skin holds all its bitmaps at once.
void BM_LoadPass300_QImageReaderBaseline(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    std::vector<QImage> images;
    const int64_t faults = PageFaults();
    for (auto _ : state) {
        images.clear();
        for (const auto& path : skin.files) {
            QImageReader reader(QString::fromStdString(path.string()));
            images.push_back(reader.read());
        }
        benchmark::DoNotOptimize(images.data());
    }
    state.counters["faults"] =
        benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
    if (images.size() != skin.files.size() || images.back().isNull()) {
        state.SkipWithError("QImageReader did not read the generated skin");
    }
    state.SetBytesProcessed(state.iterations() * skin.pixelBytes);
}
BENCHMARK(BM_LoadPass300_QImageReaderBaseline)->Unit(benchmark::kMillisecond);

// A bitmap of 2048 x 2048 pixels (16 MiB), far larger than the caches.
constexpr int kSide = 2048;

void BM_Quantise(benchmark::State& state) {
    QImage img = NewBitmap(kSide, kSide, 0x808080);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            QuantiseRow(reinterpret_cast<uint32_t*>(img.scanLine(y)), kSide);
        }
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * img.sizeInBytes());
}
BENCHMARK(BM_Quantise)->Unit(benchmark::kMillisecond);

void BM_Quantise_MemcpyBaseline(benchmark::State& state) {
    const QImage src = NewBitmap(kSide, kSide, 0x808080);
    QImage dst = NewBitmap(kSide, kSide, 0);
    for (auto _ : state) {
        std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_Quantise_MemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace

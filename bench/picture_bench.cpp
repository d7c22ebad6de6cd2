// Writing a picture as PNG, the view's size: skin art (flat fills in frames, a shaded band,
// pieces drawn again) and random pixels, each against copying the same pixels with memcpy.
#include "io/output_file.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Times EncodePng on two synthetic pictures of equal size, one patterned and one random, and a
// plain copy of each. One flag selects the picture for both the encoder and its baseline, so the
// two handle identical pixels. The picture is built before the timed loop and stays out of the
// figures.
constexpr int kWidth = 848;
constexpr int kHeight = 564;

QImage Picture(bool noise) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A fixed seed gives the same noise in every run, so the encoded sizes can be compared.
    uint32_t seed = 5;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            // 848 / 212 and 564 / 141 are both 4, so the art is one cell repeated 16 times.
            const int cellX = x % 212;
            const int cellY = y % 141;
            const bool frame = cellX < 2 || cellY < 2;
            // cellX ends at 211 and so fits the green byte. Below the band, each 30 rows darken
            // every channel by 8: row 140 takes off 4 steps, giving 0xFFA8A8B0, with no borrow
            // between channels.
            const uint32_t art = frame        ? 0xFF303030u
                                 : cellY < 20 ? 0xFF000000u | uint32_t(cellX) << 8 | 0x40
                                              : 0xFFC8C8D0u - uint32_t(cellY / 30) * 0x080808u;
            // The shift drops the generator's low 8 bits, which repeat with short periods, and
            // clears the top byte for the opaque alpha.
            row[x] = noise ? 0xFF000000u | seed >> 8 : art;
        }
    }
    return image;
}

void EncodeBench(benchmark::State& state, bool noise) {
    const QImage image = Picture(noise);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = EncodePng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    // The encoded size, shown beside the time.
    state.counters["bytes"] = double(bytes);
}

void MemcpyBench(benchmark::State& state, bool noise) {
    const QImage image = Picture(noise);
    std::vector<uint8_t> copy(size_t(image.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), image.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_EncodePngArt(benchmark::State& state) {
    EncodeBench(state, false);
}
BENCHMARK(BM_EncodePngArt)->Unit(benchmark::kMillisecond);

void BM_EncodePngArt_MemcpyBaseline(benchmark::State& state) {
    MemcpyBench(state, false);
}
BENCHMARK(BM_EncodePngArt_MemcpyBaseline)->Unit(benchmark::kMillisecond);

void BM_EncodePngNoise(benchmark::State& state) {
    EncodeBench(state, true);
}
BENCHMARK(BM_EncodePngNoise)->Unit(benchmark::kMillisecond);

void BM_EncodePngNoise_MemcpyBaseline(benchmark::State& state) {
    MemcpyBench(state, true);
}
BENCHMARK(BM_EncodePngNoise_MemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace

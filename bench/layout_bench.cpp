// Reading a large layout description, against reading the same file's bytes alone.
#include "base/limits.h"
#include "io/text_file.h"
#include "layout/reader.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Times turning a generated description into a layout model, and fetching the same file's bytes as
// the floor under that time. The text is built in memory and written to a temporary file on first
// use; both benchmarks then share that file and only read it. Each reports throughput from the
// file's size, so the two rates can be compared directly.
constexpr int kLines = 100000;

// A description of about kLines lines: three file lists, then windows with image and text
// elements, written the way real descriptions are (expressions, blanks, comments).
std::string MakeDescription() {
    std::string text = "//Benchmark skin\n-A\n";
    int lines = 2;
    const int files = 300;
    for (int f = 0; f < files; ++f) {
        // The names run on across the sections, 100 to each: file0 to file99 under -A, then -B and
        // -C.
        if (f == 100) {
            text += "-B\n";
            ++lines;
        } else if (f == 200) {
            text += "-C\n";
            ++lines;
        }
        text +=
            "file" + std::to_string(f) + ", 32*" + std::to_string(f % 7 + 1) + ", 16 // bitmap\n";
        ++lines;
    }
    text += "@file1\n";
    ++lines;
    // A full window takes 50 lines, 2 of header and 48 elements. The 305 lines before it and 1993
    // full windows make 99955, so the last window stops after 43 elements, at exactly kLines.
    for (int w = 0; lines < kLines; ++w) {
        const std::string name = "Window" + std::to_string(w);
        text += "." + name + " = 320, 240, " + std::to_string(w % 500) + ", 16, 3\n*" + name + "\n";
        lines += 2;
        for (int e = 0; e < 48 && lines < kLines; ++e, ++lines) {
            const std::string a = std::to_string(e * 4);
            // The modulo keeps every reference within the 300 declared names.
            const std::string file = "file" + std::to_string((w + e) % files);
            if (e % 8 == 7) {
                text += "STRING, 10, " + a + "+2, 9, Font, Label" + a + ", $FFFFFF, // text\n";
            } else if (e % 8 == 6) {
                text += "STRING2, 10, " + a + "*2, 12, Font, Value, 3, 1,\n";
            } else {
                text += file + ", " + a + ", 8*2+" + a + ", " + std::to_string(e % 6) + ", " +
                        file + ", " + file + ", 32-4, 16/2,   // element\n";
            }
        }
    }
    return text;
}

struct Fixture {
    // Must stay declared before file, whose initialiser writes into this folder.
    TempDir dir;
    std::filesystem::path file;
    Fixture() : file(dir.Write("setting.txt", MakeDescription())) {}
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

void BM_ReadLayout100k(benchmark::State& state) {
    const auto& path = TheFixture().file;
    for (auto _ : state) {
        const std::vector<AnsiString> lines = ReadLines(path);
        // A new model for each pass, so no pass adds to the windows of the one before.
        LayoutModel model;
        const ReadLayoutResult result = ReadLayoutLines(lines, model);
        if (result.status != ReadLayoutResult::Status::Ok) {
            state.SkipWithError("the generated description did not read");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(model.Windows.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadLayout100k)->Unit(benchmark::kMillisecond);

void BM_ReadLayout100k_BytesBaseline(benchmark::State& state) {
    const auto& path = TheFixture().file;
    for (auto _ : state) {
        const std::string bytes = ReadFileBytes(path, limits::kMaxTextFileBytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadLayout100k_BytesBaseline)->Unit(benchmark::kMillisecond);

} // namespace

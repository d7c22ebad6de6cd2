// Save of a layout set of 1000 windows into the settings file, against writing the same bytes to
// a file once.
#include "layout/layout_sets.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWindows = 1000;

// A settings file as a person who has used the program has it: the main window's keys and a set
// that already holds every window, so that Save replaces 1000 entries.
struct Fixture {
    TempDir dir;
    std::filesystem::path file;
    WindowList windows;
    std::string saved; // the file's bytes after a Save

    Fixture()
        : file(dir.Write("kelvane.ini",
                         "[Main]\r\nTop=20\r\nLeft=20\r\nWidth=848\r\n"
                         "Height=564\r\nText=1\r\nCheck=0\r\nLanguage=English\r\n")) {
        for (int i = 0; i < kWindows; ++i) {
            vWindow w;
            w.Name = "Window" + std::to_string(i);
            w.Left = i % 800;
            w.Top = i / 2;
            w.Visible = i % 3 != 0;
            windows.push_back(std::move(w));
        }
        SaveLayoutSet(file, 0, windows);
        saved = ReadAll(file);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_SaveLayoutSet1000(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        SaveLayoutSet(f.file, 0, f.windows);
    }
    if (ReadAll(f.file) != f.saved) {
        state.SkipWithError("Save did not write the expected file");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(f.saved.size()));
}
BENCHMARK(BM_SaveLayoutSet1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes of that Save written into a file of the same folder and made durable, as Save makes
// its file: open, write, fsync, close.
void BM_SaveLayoutSet1000_WriteOnceBaseline(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::filesystem::path copy = f.dir / "copy.ini";
    for (auto _ : state) {
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot create the file");
            break;
        }
        const bool written =
            ::write(fd, f.saved.data(), f.saved.size()) == ssize_t(f.saved.size()) &&
            ::fsync(fd) == 0;
        if (::close(fd) != 0 || !written) {
            state.SkipWithError("cannot write the file");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(f.saved.size()));
}
BENCHMARK(BM_SaveLayoutSet1000_WriteOnceBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

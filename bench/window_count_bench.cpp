// A layout of 100 000 windows: loading it through a skin session, and switching layout sets,
// against reading the same setting.txt alone. Both must grow with the number of windows, not
// with its square.
#include "base/headless_host.h"
#include "layout/reader.h"
#include "session/session.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int kWindows = 100000;

// Small windows spread over the view, each drawn from the one bitmap of the skin; the usual
// set shows them, the other set hides them.
struct ManyWindows {
    TempDir dir;
    std::filesystem::path program = dir / "program";
    std::filesystem::path skin = dir / "skin";

    ManyWindows() {
        std::string text = "//Many windows\r\n-A\r\nback,4,4,\r\n@back\r\n";
        for (int w = 0; w < kWindows; ++w) {
            text += ".W" + std::to_string(w) + "=4,4," + std::to_string(w % 844) + "," +
                    std::to_string((w / 844) % 560) + ",1\r\n";
        }
        for (int w = 0; w < kWindows; ++w) {
            text += "*W" + std::to_string(w) + "\r\nback,0,0,0,NONFILE,NONFILE,\r\n";
        }
        dir.Write("program/setting.txt", text);
        std::filesystem::create_directories(program / "img");
        QImage back(4, 4, QImage::Format_RGB32);
        back.fill(0xFF3060C0);
        WriteBmp(skin / "back.bmp", back);
    }

    // A session, started and then loading the skin.
    std::unique_ptr<SkinSession> Load(HeadlessHost& host) const {
        auto session = std::make_unique<SkinSession>(host, program, dir / "kelvane.ini");
        session->StartView(848, 564);
        session->SetPlace(SkinPlace::Folder(skin));
        session->Load();
        return session;
    }
};

const ManyWindows& Fixture() {
    static const ManyWindows fixture;
    return fixture;
}

void BM_Load100kWindows(benchmark::State& state) {
    const ManyWindows& f = Fixture();
    bool loaded = true;
    for (auto _ : state) {
        HeadlessHost host;
        const std::unique_ptr<SkinSession> session = f.Load(host);
        loaded = loaded && session->Current().Loaded && host.events.empty();
        benchmark::DoNotOptimize(session->View().constBits());
    }
    if (!loaded) {
        state.SkipWithError("the layout of many windows did not load");
    }
}
BENCHMARK(BM_Load100kWindows)->Unit(benchmark::kMillisecond);

// Choosing the other preset and back: every window placed and all drawn.
void BM_SetSwitch100kWindows(benchmark::State& state) {
    HeadlessHost host;
    const std::unique_ptr<SkinSession> session = Fixture().Load(host);
    for (auto _ : state) {
        session->ApplySet(kPresetFried);
        session->ApplySet(kPresetUsual);
        host.viewChanges.clear();
        host.progress.clear();
        host.stateChanges.clear();
        benchmark::DoNotOptimize(session->View().constBits());
    }
    if (!session->Current().Loaded || !host.events.empty()) {
        state.SkipWithError("the layout of many windows did not load");
    }
}
BENCHMARK(BM_SetSwitch100kWindows)->Unit(benchmark::kMillisecond);

// setting.txt read into a window model, and nothing else.
void ReadDescription(benchmark::State& state) {
    const std::filesystem::path file = Fixture().program / "setting.txt";
    for (auto _ : state) {
        const std::vector<AnsiString> lines = ReadLines(file);
        LayoutModel model;
        if (ReadLayoutLines(lines, model).status != ReadLayoutResult::Status::Ok) {
            state.SkipWithError("the description of many windows did not read");
            break;
        }
        benchmark::DoNotOptimize(model.Windows.data());
    }
}

void BM_Load100kWindows_ReadBaseline(benchmark::State& state) {
    ReadDescription(state);
}
BENCHMARK(BM_Load100kWindows_ReadBaseline)->Unit(benchmark::kMillisecond);

void BM_SetSwitch100kWindows_ReadBaseline(benchmark::State& state) {
    ReadDescription(state);
}
BENCHMARK(BM_SetSwitch100kWindows_ReadBaseline)->Unit(benchmark::kMillisecond);

} // namespace

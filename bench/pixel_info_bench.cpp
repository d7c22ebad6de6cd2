// Pixel info under a moving pointer, over the generated 300-file skin loaded by a skin session,
// against a full redraw of the same view: following the pointer must cost a small part of one
// redraw, and read no file.
#include "authoring/pixel_info.h"
#include "authoring/usage_lookup.h"
#include "base/headless_host.h"
#include "generated_skin.h"
#include "session/session.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// 20 windows of 200 x 140 over the view, each with a piece group, images with and without
// other looks, palette and colorchip fills and a snapshot point.
std::string Description(const FileLists& lists) {
    std::string text = "//Kelvane pixel info benchmark\r\n";
    const char* sections[] = {"-A", "-B", "-C"};
    int files = 0;
    for (size_t list = 0; list < lists.size(); ++list) {
        text += std::string(sections[list]) + "\r\n";
        for (const FileNameSize& e : lists[list]) {
            text +=
                e.Name + "," + std::to_string(e.Width) + "," + std::to_string(e.Height) + ",\r\n";
            ++files;
        }
    }
    text += "@part0\r\n";
    for (int w = 0; w < 20; ++w) {
        text += ".W" + std::to_string(w) + "=200,140," + std::to_string(8 + (w % 5) * 168) + "," +
                std::to_string(8 + (w / 5) * 138) + ",3\r\n";
    }
    for (int w = 0; w < 20; ++w) {
        auto part = [&](int k) { return "part" + std::to_string((w * 15 + k * 37) % files); };
        text += "*W" + std::to_string(w) + "\r\n";
        text += part(0) + ",0,0,1,NONFILE,NONFILE,\r\n";
        text += part(1) + ",20,10,2,NONFILE,NONFILE,\r\n";
        text += part(2) + ",40,20,3,NONFILE,NONFILE,\r\n";
        text += "NONFILE,10,10,5,3,NONFILE,190,30,\r\n";
        text += "NONFILE,10,40,6,4,NONFILE,100,60,\r\n";
        text += "NONFILE,10,70,8,5,5,60,90,\r\n";
        text += part(3) + ",30,30,0," + part(4) + "," + part(5) + ",\r\n";
        text += part(6) + ",60,60,0,NONFILE,NONFILE,\r\n";
        text += "NONFILE,120,10,7,10,NONFILE,190,40,\r\n";
        text += "NONFILE,0,0,0,NONFILE,BUFFEREXPORT,\r\n";
        text += part(8) + ",80,40,0,NONFILE,NONFILE,\r\n";
        text += "NONFILE,150,100,9,18,part0,190,130,\r\n";
    }
    return text;
}

// A session with the generated skin loaded, its program folder beside it.
struct LoadedSkin {
    TempDir program;
    HeadlessHost host;
    std::unique_ptr<SkinSession> session;

    LoadedSkin() {
        const GeneratedSkin& skin = Skin();
        program.Write("setting.txt", Description(skin.lists));
        std::filesystem::create_directory_symlink(skin.dirs[2], program / "img");
        session = std::make_unique<SkinSession>(host, program.path(), program / "kelvane.ini");
        session->StartView(848, 564);
        session->SetPlace(SkinPlace::Folder(skin.dirs[0]));
        session->Load();
    }
};

void BM_PixelInfoMove300(benchmark::State& state) {
    LoadedSkin loaded;
    StoredColours stored;
    const SkinSession& session = *loaded.session;
    stored.Reset(&session.CurrentLoad(), &session.Current().Layout.FileList);
    stored.Prepare();
    int x = 0, y = 0;
    size_t fields = 0;
    for (auto _ : state) {
        // The pointer crosses the windows and the gaps between them.
        x = (x + 13) % 848;
        y = (y + 7) % 564;
        const std::vector<PixelField> described =
            DescribePixel(session.Current(), session.CurrentLoad(), stored, x, y);
        fields += described.size();
        benchmark::DoNotOptimize(described.data());
    }
    if (!session.Current().Loaded || !loaded.host.events.empty() || fields == 0) {
        state.SkipWithError("the generated skin did not load cleanly");
    }
}
BENCHMARK(BM_PixelInfoMove300)->Unit(benchmark::kMicrosecond);

void BM_PixelInfoMove300_RedrawBaseline(benchmark::State& state) {
    LoadedSkin loaded;
    for (auto _ : state) {
        // The redraw a set applies.
        loaded.session->ApplyCheckedSet();
        loaded.host.viewChanges.clear();
        loaded.host.progress.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PixelInfoMove300_RedrawBaseline)->Unit(benchmark::kMicrosecond);

// The other places that read the pixel under the pointer, worked out afresh at every move: the
// pixel's origin and the usage of its file.
void BM_AlsoUsedByMove300(benchmark::State& state) {
    LoadedSkin loaded;
    const SkinSession& session = *loaded.session;
    // The first point lies on a palette fill that every window has.
    int x = 7, y = 13;
    size_t others = 0;
    for (auto _ : state) {
        x = (x + 13) % 848;
        y = (y + 7) % 564;
        const std::vector<UsedRect> found =
            OthersReadingViewPixel(session.Current(), session.CurrentLoad(), x, y);
        others += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    if (!session.Current().Loaded || others == 0) {
        state.SkipWithError("the generated skin did not load, or no pixel was read twice");
    }
}
BENCHMARK(BM_AlsoUsedByMove300)->Unit(benchmark::kMicrosecond);

void BM_AlsoUsedByMove300_RedrawBaseline(benchmark::State& state) {
    BM_PixelInfoMove300_RedrawBaseline(state);
}
BENCHMARK(BM_AlsoUsedByMove300_RedrawBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

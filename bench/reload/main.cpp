// Live reload from the last write of a complete bitmap to the new view on the screen, on the
// offscreen platform: the viewer's windows as main() makes them with the demo skin loaded from a
// copy; each round saves one of its bitmaps with a changed pixel by renaming a new file over
// it, and the clock stops when the view paints that pixel. The figure holds the watcher's short
// wait for the writes to settle, the load and the redraw.
#include "app/kelvane_form.h"
#include "authoring/pixel_info.h"
#include "io/text_file.h"
#include "shell/image_widget.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"
#include "skin/bmp_decoder.h"
#include "skin/quantise.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <span>

namespace {

// The view point whose pixel each round changes.
constexpr int kProbeX = 10;
constexpr int kProbeY = 10;

// Notes when the view paints with the probe pixel in the awaited colour.
class PaintWatch : public QObject {
public:
    PaintWatch(const QImage& view) : view_(view) {}
    uint32_t awaited = 0;
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && PixelAt(view_, kProbeX, kProbeY) == awaited) {
            seen = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QImage& view_;
};

using Clock = std::chrono::steady_clock;

void BM_LiveReload_DemoSkin(benchmark::State& state) {
    const TempDir dir;
    std::filesystem::copy(std::filesystem::path(KELVANE_SOURCE_DIR) / "skins" / "demo",
                          dir / "demo", std::filesystem::copy_options::recursive);
    QtHost host;
    TKelvaneForm form(host, KELVANE_PROGRAM_DIR, dir / "kelvane.ini");
    const ViewerWindows windows(form, host, QString());
    SkinSession& session = form.Session();
    session.SetPlace(SkinPlace::Folder(dir / "demo"));
    session.Load();

    StoredColours stored;
    stored.Reset(&session.CurrentLoad(), &session.Current().Layout.FileList);
    const std::vector<PixelField> probe =
        DescribePixel(session.Current(), session.CurrentLoad(), stored, kProbeX, kProbeY);
    const QStringList source = FieldValue(probe, "source").split(',');
    const std::filesystem::path file = dir / "demo" / FieldValue(probe, "file").toStdString();
    if (!session.Current().Loaded || source.size() != 2 || !std::filesystem::exists(file)) {
        state.SkipWithError("the demo skin shows no bitmap pixel at the probe point");
        return;
    }
    const std::string bytes = ReadFileBytes(file, 1 << 26);
    QImage picture =
        DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    PaintWatch watch(session.View());
    windows.window->findChild<ImageWidget*>()->installEventFilter(&watch);

    uint32_t colour = 0x102030;
    for (auto _ : state) {
        colour ^= 0x302010;
        picture.setPixel(source[0].toInt(), source[1].toInt(), 0xFF000000u | colour);
        const std::string saved = BmpBytes(picture);
        watch.awaited = QuantisePixel(colour) & 0xFFFFFF;
        watch.seen = false;
        std::ofstream(file.string() + ".new", std::ios::binary) << saved;
        std::filesystem::rename(file.string() + ".new", file);
        const auto start = Clock::now();
        QElapsedTimer timer;
        timer.start();
        while (!watch.seen && timer.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!watch.seen) {
            state.SkipWithError("the view never showed the saved bitmap");
            break;
        }
    }
}
BENCHMARK(BM_LiveReload_DemoSkin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

// Start-up to the first shown window, on the offscreen platform: the viewer's forms and windows
// made as main() makes them, shown, until the view has painted once; against a bare QWidget of
// the same size shown until it has painted once. Both run in this process's one QApplication.
#include "app/kelvane_form.h"
#include "shell/image_widget.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "shell/zoom_window.h"
#include "support/temp_dir.h"
#include "zoom/zoom_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

// Notes the first paint event of the widget it watches.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until `probe` saw a paint; false after five seconds without one.
bool AwaitPaint(const FirstPaint& probe) {
    QElapsedTimer timer;
    timer.start();
    while (!probe.painted) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

void BM_Startup(benchmark::State& state) {
    const TempDir settings;
    for (auto _ : state) {
        const auto start = Clock::now();
        QtHost host;
        auto form =
            std::make_unique<TKelvaneForm>(host, KELVANE_PROGRAM_DIR, settings / "kelvane.ini");
        auto window = std::make_unique<MainWindow>(
            *form, QString::fromStdString(std::string(KELVANE_PROGRAM_DIR) + "/startup.png"));
        host.main = window.get();
        const SkinSession& session = form->Session();
        TZoomForm zoom(host, form->SettingsFile(),
                       [&session]() -> const QImage& { return session.View(); });
        form->ZoomForm = &zoom;
        ZoomWindow zoomWindow(zoom);
        host.zoom = &zoomWindow;
        FirstPaint probe;
        window->findChild<ImageWidget*>()->installEventFilter(&probe);
        window->show();
        const bool painted = AwaitPaint(probe);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        host.main = nullptr;
        host.zoom = nullptr;
        if (!painted) {
            state.SkipWithError("the view never painted");
            break;
        }
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Startup_BareWindowBaseline(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        QWidget window;
        window.resize(848, 564);
        FirstPaint probe;
        window.installEventFilter(&probe);
        window.show();
        const bool painted = AwaitPaint(probe);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!painted) {
            state.SkipWithError("the bare window never painted");
            break;
        }
    }
}
BENCHMARK(BM_Startup_BareWindowBaseline)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

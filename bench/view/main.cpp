// A full redraw of the view shown at twice its size against the same at one device pixel per
// view pixel, on the offscreen platform, with the demo skin: the compositor redraws every window
// into the view's image, the shell is told that all of it changed and the view widget paints it
// at once. At 2x the widget enlarges the pixels row by row; the figure says what that costs on
// top of the redraw. The redraw's progress bar is left out (its host records it), since it is
// no part of the view and Qt's style draws it at any size.
#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "compose/compositor.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void FullRedraw(benchmark::State& state, int factor) {
    const TempDir dir;
    QtHost host;
    TKelvaneForm form(host, KELVANE_PROGRAM_DIR, dir / "kelvane.ini");
    const ViewerWindows windows(form, host, QString());
    form.WMDropFiles({(std::filesystem::path(KELVANE_SOURCE_DIR) / "skins" / "demo").string()});
    if (!form.V.Loaded) {
        state.SkipWithError("the demo skin did not load");
        return;
    }
    windows.window->Size()->Choose(factor);
    ImageWidget* view = windows.window->View();
    if (view->Scale() != factor) {
        state.SkipWithError("the view size was not taken");
        return;
    }
    // The window takes its new size before the clock starts.
    QApplication::processEvents();
    HeadlessHost quiet;
    for (auto _ : state) {
        RedrawAllWindows(form.V, quiet, form.Msg);
        host.ViewChanged(0, 0, form.V.View.width(), form.V.View.height());
        view->repaint();
    }
}

void BM_FullRedrawAt2x(benchmark::State& state) {
    FullRedraw(state, 2);
}
BENCHMARK(BM_FullRedrawAt2x)->Unit(benchmark::kMillisecond);

void BM_FullRedrawAt2x_At1xBaseline(benchmark::State& state) {
    FullRedraw(state, 1);
}
BENCHMARK(BM_FullRedrawAt2x_At1xBaseline)->Unit(benchmark::kMillisecond);

} // namespace

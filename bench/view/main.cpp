// A full redraw of the view shown at twice its size against the same at one device pixel per
// view pixel, on the offscreen platform, with the demo skin. At 2x the view widget writes each
// view pixel as a 2 x 2 block, row by row; the figures say what that costs on top of the redraw.
//   BM_FullRedrawAt2x: the redraw as the viewer runs it: the compositor redraws every window
//     with its progress bar, whose steps paint what is drawn so far, and the view is painted
//     whole at the end. The bar is drawn at its 1x size and shown in blocks too.
//   BM_ViewRedrawAt2x: the view's own part: the compositor's redraw with nobody watching (no
//     progress bar), then the whole view painted.
#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "compose/compositor.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// `withProgress`: the redraw reports to the viewer's host, as the viewer's commands do.
void Redraw(benchmark::State& state, int factor, bool withProgress) {
    const TempDir dir;
    QtHost host;
    TKelvaneForm form(host, KELVANE_PROGRAM_DIR, dir / "kelvane.ini");
    const ViewerWindows windows(form, host, QString());
    SkinSession& session = form.Session();
    session.SetPlace(
        SkinPlace::Folder(std::filesystem::path(KELVANE_SOURCE_DIR) / "skins" / "demo"));
    session.Load();
    if (!session.Current().Loaded) {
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
    Host& redrawHost = withProgress ? static_cast<Host&>(host) : quiet;
    for (auto _ : state) {
        RedrawAllWindows(session.Edit(), redrawHost, session.Messages());
        host.ViewChanged(0, 0, session.View().width(), session.View().height());
        view->repaint();
    }
}

void BM_FullRedrawAt2x(benchmark::State& state) {
    Redraw(state, 2, true);
}
BENCHMARK(BM_FullRedrawAt2x)->Unit(benchmark::kMillisecond);

void BM_FullRedrawAt2x_At1xBaseline(benchmark::State& state) {
    Redraw(state, 1, true);
}
BENCHMARK(BM_FullRedrawAt2x_At1xBaseline)->Unit(benchmark::kMillisecond);

void BM_ViewRedrawAt2x(benchmark::State& state) {
    Redraw(state, 2, false);
}
BENCHMARK(BM_ViewRedrawAt2x)->Unit(benchmark::kMillisecond);

void BM_ViewRedrawAt2x_At1xBaseline(benchmark::State& state) {
    Redraw(state, 1, false);
}
BENCHMARK(BM_ViewRedrawAt2x_At1xBaseline)->Unit(benchmark::kMillisecond);

} // namespace

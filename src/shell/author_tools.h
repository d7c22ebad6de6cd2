// The options for skin authors in the viewer's windows: live reload watches the skin's files,
// pixel info tells on the status lines what made the pixel under the pointer, and a comparison
// of two versions outlines the changed pixels over the view and says what changed.
#pragma once

#include "authoring/live_reload.h"
#include "authoring/pixel_info.h"
#include "shell/report_overlay.h"
#include "shell/skin_watcher.h"

#include <QTimer>
#include <functional>

class MainWindow;
class TKelvaneForm;
class ZoomWindow;

// How long live reload waits: for the writes of a save to settle before it loads, and, once a
// load found a save under way (a file cut short, a file not there yet), for the rest of it
// before it tells the failure.
struct ReloadTiming {
    int settleMs = 30;
    int patienceMs = 2000;
};

class AuthorTools {
public:
    AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom,
                ReloadTiming timing = {});

    // The core changed some state: the menus (a load, an option), the live reload's status or
    // the tools' language.
    void StateChanged(Aspect aspect);
    // The pointer is over view point (x, y).
    void PointerAt(int x, int y);
    // The pointer left the view: pixel info tells of no pixel.
    void PointerLeft();
    // The outlines of a comparison's changed pixels.
    ReportOverlay* ComparisonOverlay() const { return compareOverlay_; }

private:
    void ShowStatus();
    // Runs a step of live reload, then waits for the rest of a save or stops waiting, watches
    // what live reload needs now (again what the system stopped watching: a file renamed over,
    // a folder gone) and shows the status, each once: what is announced meanwhile waits for it.
    void Handle(const std::function<LiveReload::Outcome()>& step);
    // No step is under way and no committed load waits for its announcement: what is announced
    // now is shown at once.
    bool Settled() const;
    // The colours pixel info reads: those of the version on the view.
    void ResetStored();

    TKelvaneForm& form_;
    MainWindow& main_;
    ZoomWindow& zoom_;
    LiveReload reload_;
    SkinWatcher watcher_;
    QTimer patience_;
    StoredColours stored_;
    ReportOverlay* compareOverlay_;
    // What the last step saw: the committed loads and the option.
    uint64_t handledLoad_ = 0;
    bool armedOption_ = false;
    // A step of live reload is under way.
    bool handling_ = false;
    // The last point of the pointer on the view; none before it first came or after it left.
    int x_ = -1;
    int y_ = -1;
};

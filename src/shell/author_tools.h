// The options for skin authors in the viewer's windows: live reload watches the skin's files,
// pixel info tells on the status lines what made the pixel under the pointer, and a comparison
// of two versions outlines the changed pixels over the view and says what changed.
#pragma once

#include "app/live_reload.h"
#include "app/pixel_info.h"
#include "shell/report_overlay.h"
#include "shell/skin_watcher.h"

class MainWindow;
class TKelvaneForm;
class ZoomWindow;

class AuthorTools {
public:
    AuthorTools(TKelvaneForm& form, Host& host, MainWindow& main, ZoomWindow& zoom);

    // The core changed some state: the menus (a load, an option) or the live reload's status.
    void StateChanged(Aspect aspect);
    // The pointer is over view point (x, y).
    void PointerAt(int x, int y);
    // The outlines of a comparison's changed pixels.
    ReportOverlay* ComparisonOverlay() const { return compareOverlay_; }

private:
    void ShowStatus();
    // Watches what live reload needs now; only when a load was committed or the option changed.
    void Rearm();

    TKelvaneForm& form_;
    MainWindow& main_;
    ZoomWindow& zoom_;
    LiveReload reload_;
    SkinWatcher watcher_;
    StoredColours stored_;
    ReportOverlay* compareOverlay_;
    // What the watches were last made for: the committed load and the option.
    uint64_t armedLoad_ = 0;
    bool armedActive_ = false;
    // The last point of the pointer on the view; none before it first came.
    int x_ = -1;
    int y_ = -1;
};

// The viewer's windows around its form, each wired to the host as the program runs them: the
// main window, the magnifier, the author tools, the report window and the usage map. The
// program, the soak, the live-reload benchmark and the shell tests put them together through
// this one way.
#pragma once

#include "app/kelvane_form.h"
#include "shell/author_tools.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "shell/report_window.h"
#include "shell/usage_window.h"
#include "shell/zoom_window.h"
#include "zoom/zoom_form.h"

#include <QString>
#include <memory>

class ViewerWindows {
public:
    // Makes the windows in the order in which they lean on each other and shows the main window.
    ViewerWindows(TKelvaneForm& form, QtHost& host, const QString& startupPicture,
                  ReloadTiming timing = {});
    // The host forgets the windows before they go.
    ~ViewerWindows();
    ViewerWindows(const ViewerWindows&) = delete;
    ViewerWindows& operator=(const ViewerWindows&) = delete;

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<TZoomForm> zoom;
    std::unique_ptr<ZoomWindow> zoomWindow;
    std::unique_ptr<AuthorTools> tools;
    std::unique_ptr<ReportWindow> report;
    std::unique_ptr<UsageWindow> usage;

private:
    QtHost& host_;
};

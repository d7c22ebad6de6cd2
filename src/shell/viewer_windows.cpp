/*
 * Builds each window, hands it to the later ones that need it and leaves a plain pointer to it in
 * the host, which therefore has to outlive this object.
 */
#include "shell/viewer_windows.h"

ViewerWindows::ViewerWindows(TKelvaneForm& form, QtHost& host, const QString& startupPicture,
                             ReloadTiming timing)
    : host_(host) {
    window = std::make_unique<MainWindow>(form, startupPicture);
    host.main = window.get();
    const SkinSession& session = form.Session();
    // The callback holds the session by reference, so the form must outlive the magnifier.
    zoom = std::make_unique<TZoomForm>(host, form.SettingsFile(),
                                       [&session]() -> const QImage& { return session.View(); });
    form.ZoomForm = zoom.get();
    zoomWindow = std::make_unique<ZoomWindow>(*zoom);
    host.zoom = zoomWindow.get();
    tools = std::make_unique<AuthorTools>(form, host, *window, *zoomWindow, timing);
    host.tools = tools.get();
    report = std::make_unique<ReportWindow>(form, window->View());
    host.report = report.get();
    usage = std::make_unique<UsageWindow>(form, window->View());
    host.usage = usage.get();
    window->show();
}

ViewerWindows::~ViewerWindows() {
    // Members are destroyed only after this body, so the host never holds a pointer to a window
    // already gone.
    host_.usage = nullptr;
    host_.report = nullptr;
    host_.tools = nullptr;
    host_.zoom = nullptr;
    host_.main = nullptr;
}

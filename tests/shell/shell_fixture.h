// The viewer's real windows on the offscreen platform, put together as the program does, for
// the tests of the Qt shell.
#pragma once

#include "../app/program_fixture.h"
#include "shell/image_widget.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"

#include <QApplication>
#include <QLabel>
#include <memory>

// The one application of the test binary, on the offscreen screens "Large" (3840 x 2880, where
// windows open), "Medium" (2000 x 1300) and "Small" (1280 x 800), side by side.
QApplication& App();
// The screen of that name.
QScreen* ScreenNamed(const QString& name);

// The program of the app tests in the real windows, no skin loaded.
struct Shell {
    ProgramFixture files;
    QtHost host;
    std::unique_ptr<TKelvaneForm> form;
    ViewerWindows windows;
    std::unique_ptr<MainWindow>& window = windows.window;
    std::unique_ptr<TZoomForm>& zoom = windows.zoom;
    std::unique_ptr<ZoomWindow>& zoomWindow = windows.zoomWindow;
    std::unique_ptr<AuthorTools>& tools = windows.tools;
    std::unique_ptr<ReportWindow>& report = windows.report;

    // `language` becomes language.txt when not empty.
    explicit Shell(const std::string& language = {}, ReloadTiming timing = {});

    // The menu item with this caption; null when there is none.
    QAction* Action(const QString& text);
    // The menu item of the core's item of this name; null when there is none.
    QAction* ActionOf(const std::string& name);
    ImageWidget* View();
    // The pointer moves onto view point (x, y), wherever it was before.
    void PointTo(int x, int y);
    // A mouse event on the view at view point (x, y), at the top left of its block of pixels.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y);
    // The status lines under the view.
    ElidedLabel* ReloadStatus() const { return window->ReloadStatus(); }
    ElidedLabel* CompareStatus() const { return window->CompareStatus(); }
    ElidedLabel* PixelStatus() const { return window->PixelStatus(); }
    uint32_t Shown(int x, int y) const;
};

// The language.txt that the program ships, with its English and Japanese sections.
std::string ShippedLanguages();

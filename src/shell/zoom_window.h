// The magnifier's window: its menu bar and the enlarged picture.
#pragma once

#include "shell/menu_sync.h"
#include "shell/view_widget.h"
#include "zoom/zoom_form.h"

#include <QLabel>
#include <QWidget>
#include <memory>

class ZoomWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZoomWindow(TZoomForm& zoom);

    void ShowState(Aspect aspect);
    // The status line under the picture, hidden while empty.
    void SetStatus(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Remember();

    TZoomForm& zoom_;
    QMenuBar* menuBar_;
    std::unique_ptr<MenuSync> menus_;
    ImageWidget* picture_;
    QLabel* status_;
    bool applying_ = false;
    // The client size last given to the window, and the window manager's frame once known.
    QSize appliedClient_;
    QSize frame_;
};

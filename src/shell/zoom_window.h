// The magnifier's window: its menu bar and the enlarged picture.
#pragma once

#include "shell/image_widget.h"
#include "shell/menu_sync.h"
#include "shell/pixel_panel.h"
#include "zoom/zoom_form.h"

#include <QMargins>
#include <QWidget>
#include <memory>

class ZoomWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZoomWindow(TZoomForm& zoom);

    void ShowState(Aspect aspect);
    // The pixel info panel under the picture, there while pixel info is on; the picture gives
    // it room, the window keeps its size.
    void ShowPixelPanel(bool shown);
    // Describes a pixel in the panel and marks it in the picture, where the picture shows it;
    // `alsoUsedBy` names the other places that read its file pixel.
    void ShowPixel(const std::vector<PixelField>& fields, ToolLanguage language, int x, int y,
                   const QString& alsoUsedBy = {});
    PixelPanel* Panel() const { return panel_; }
    ImageWidget* Picture() const { return picture_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the window's place and size into the core, once the window manager has framed it.
    void Remember();
    // The window manager's frame: this window's own once known, else that of another window of
    // the program, which the same window manager framed alike.
    QMargins Frame() const;
    // The size of the window (menu bar and picture) whose frame has the stored outer size.
    QSize ClientFor(QSize outer) const;

    TZoomForm& zoom_;
    QMenuBar* menuBar_;
    std::unique_ptr<MenuSync> menus_;
    ImageWidget* picture_;
    PixelPanel* panel_;
    bool applying_ = false;
    // The size given to the window at its show, and the frame it was worked out with.
    QSize appliedClient_;
    QMargins appliedFrame_;
    // This window's frame, once the window manager has reported it.
    QMargins frame_;
};

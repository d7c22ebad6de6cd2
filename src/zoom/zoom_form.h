// The magnifier window: shows the view around the pointer enlarged, remembers its place, size,
// factor and always-on-top choice in the settings file.
#pragma once

#include "base/ansi.h"
#include "base/host.h"
#include "base/menu.h"

#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class TZoomForm {
public:
    // The designed place, kept until the settings file or the person changes it.
    static constexpr int kDefaultLeft = 194;
    static constexpr int kDefaultTop = 368;

    // `view` is the main window's view, which the magnifier copies from.
    TZoomForm(Host& host, std::filesystem::path settingsFile, const QImage& view);
    // `view` gives the view as it is now, wherever it is kept.
    TZoomForm(Host& host, std::filesystem::path settingsFile, std::function<const QImage&()> view);

    // The client area (Image1) as designed.
    static constexpr int kDesignClientWidth = 371;
    static constexpr int kDesignClientHeight = 282;

    // What the shell shows. Left, Top, Width and Height are the outer geometry, taken from the
    // settings file at start-up so that a close without a show writes back what was stored; the
    // shell keeps them current when the person moves or resizes the window.
    QString Caption;
    MenuItem MainMenu1;
    int Left = kDefaultLeft;
    int Top = kDefaultTop;
    int Width = kDesignClientWidth;
    int Height = kDesignClientHeight;
    int ZoomFactor = 2;
    // The enlarged view, the size of the client area (Image1).
    QImage Picture;

    // The outer size of a window whose client area has the given size. Only the shell knows its
    // frame and menu bar; without a shell the two sizes are the same.
    std::function<QSize(QSize)> OuterSizeFor;
    // Width and Height, where a size that was neither stored nor shown yet is the outer size of
    // the designed client area.
    QSize OuterSize() const;

    bool Visible() const { return visible_; }
    bool StaysOnTop() const { return W1().Checked(); }

    // Shows or hides the window, running FormShow or FormHide.
    void Show();
    void Hide();

    // Fills the picture from the view around view point (x, y).
    void ZoomAt(int x, int y);
    // The view point the picture was last filled around.
    int PointX() const { return pointX_; }
    int PointY() const { return pointY_; }
    // Where the picture shows view pixel (x, y): its enlarged block, cut to the picture; nothing
    // when the picture does not show it.
    std::optional<QRect> CellOf(int x, int y) const;

    // Handlers.
    void FormShow();
    void FormHide();
    void FormClose() { Hide(); }
    // The client area (Image1) now has this size.
    void FormResize(int clientWidth, int clientHeight);
    void NClick(MenuItem& item);
    void W1Click(MenuItem& item);
    void Close1Click(MenuItem& item);
    void SaveINI();

    // Menu items by name, for the language switch.
    MenuItem& Item(const std::string& name);

private:
    const MenuItem& W1() const;

    Host& host_;
    std::filesystem::path settingsFile_;
    std::function<const QImage&()> view_;
    bool visible_ = false;
    int pointX_ = 0;
    int pointY_ = 0;
    // The settings file held no width, no height.
    bool designWidth_ = true;
    bool designHeight_ = true;
};

// The main window: the menu bar, the view, the two labels and the start-up picture.
#pragma once

#include "app/kelvane_form.h"
#include "shell/elided_label.h"
#include "shell/image_widget.h"
#include "shell/menu_sync.h"
#include "shell/qt_translations.h"
#include "shell/view_size.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(TKelvaneForm& form, const QString& startupPicture);

    void ShowState(Aspect aspect);
    void ShowView(int x, int y, int w, int h) { view_->UpdateImageRect(x, y, w, h); }
    // The client area, the parent of progress bars.
    QWidget* Client() const { return client_; }
    // The view, which the hand-out report's outlines lie over.
    ImageWidget* View() const { return view_; }
    // How many device pixels each view pixel takes along each side.
    ViewSize* Size() const { return viewSize_; }
    // Turns view pixels into the client area's coordinates.
    QRect ToClient(int left, int top, int width, int height) const;
    // The status lines under the view: a row for live reload's failures, one for a comparison
    // and one for pixel info, each there while its tool is on (or the comparison lasts), empty
    // or not, so that no status keeps resizing the window. With the tools off the window is the
    // view and its menu bar alone.
    void ReserveStatusLines(bool reload, bool compare, bool pixel);
    ElidedLabel* ReloadStatus() const { return reloadStatus_; }
    ElidedLabel* CompareStatus() const { return compareStatus_; }
    ElidedLabel* PixelStatus() const { return pixelStatus_; }
    // Called with the view point after the core has handled each mouse event on the view.
    std::function<void(int, int)> onPointer;
    // Called when the pointer left the view.
    std::function<void()> onPointerLeft;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PlaceLabels();
    // Sizes the view and places the labels and the start picture for the view size and the
    // screen's pixel ratio.
    void FitToScreen();
    // Makes the window wide enough for the view and for every menu of the menu bar.
    void FitMenuBar();
    // Whether the window with the view at this factor fits the available part of its screen.
    bool FitsScreen(int factor) const;
    // Moves the window back inside the available part of its screen where it grew past an
    // edge.
    void KeepOnScreen();
    // The start picture in the tools' language, at the view size.
    void ShowStartPicture();
    // The texts of the shell's own in the tools' language: the view size's menu, the start
    // picture and Qt's standard dialogs.
    void ApplyToolTexts();

    TKelvaneForm& form_;
    QMenuBar* menuBar_;
    std::unique_ptr<MenuSync> menus_;
    QWidget* client_;
    ImageWidget* view_;
    QLabel* label1_;
    QLabel* label2_;
    QLabel* startup_;
    QImage startArt_;
    ViewSize* viewSize_;
    QtTranslations qtTexts_;
    ElidedLabel* reloadStatus_;
    ElidedLabel* compareStatus_;
    ElidedLabel* pixelStatus_;
    bool placed_ = false;
};

// The usage map's window: the map of one file of the loaded skin (each rectangle that the layout
// reads from it outlined and numbered, the legend under it), the file chosen from the skin's
// files as the report names them. Clicking a rectangle outlines on the view the element that
// reads it. It is a window of its own, as the report's is.
#pragma once

#include "app/kelvane_form.h"
#include "authoring/usage.h"
#include "shell/image_widget.h"
#include "shell/report_overlay.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>
#include <optional>

class UsageWindow : public QWidget {
    Q_OBJECT
public:
    // `view` is the main window's view, which the element's outline lies over.
    UsageWindow(TKelvaneForm& form, ImageWidget* view);

    void ShowState(Aspect aspect);
    // The outline follows the windows when the view changes.
    void ViewChanged();
    // A click at point (x, y) of the map picture.
    void ClickedAt(int x, int y);

    QComboBox* Files() const { return files_; }
    const QImage& Picture() const { return picture_; }
    const BitmapUsage& Usage() const { return usage_; }
    // What the last click chose; empty before one or after a click beside every rectangle.
    QLabel* Chosen() const { return chosen_; }
    ReportOverlay* Overlay() const { return overlay_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The list of files of the last load, keeping the chosen one where it is still listed.
    void FillFiles();
    // The usage and the map of the chosen file.
    void ShowFile();
    void ShowOutline();

    TKelvaneForm& form_;
    QComboBox* files_;
    QScrollArea* scroll_;
    ImageWidget* map_;
    QLabel* chosen_;
    ReportOverlay* overlay_;
    QImage picture_;
    BitmapUsage usage_;
    // The number of the rectangle last clicked.
    std::optional<int> clicked_;
};

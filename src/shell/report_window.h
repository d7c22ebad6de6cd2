// The hand-out report's window: the findings of the last load as a sortable table under their
// summary. Selecting a row outlines in the view every element that draws the row's file and
// marks the pixels a key-colour finding is about.
#pragma once

#include "app/kelvane_form.h"
#include "report/finding.h"
#include "shell/report_overlay.h"

#include <QLabel>
#include <QTableWidget>
#include <QWidget>
#include <vector>

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    // `view` is the main window's view, which the outlines lie over.
    ReportWindow(TKelvaneForm& form, QWidget* view);

    void ShowState(Aspect aspect);
    // The outlines follow the windows when the view changes.
    void ViewChanged();

    QLabel* Summary() const { return summary_; }
    QTableWidget* Table() const { return table_; }
    ReportOverlay* Overlay() const { return overlay_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Builds the report of the last load again and fills the table.
    void Refresh();
    void SelectionChanged();
    void ShowOutlines();

    TKelvaneForm& form_;
    QLabel* summary_;
    QTableWidget* table_;
    ReportOverlay* overlay_;
    std::vector<Finding> findings_;
    // The selected finding, and its pixels in the file's own coordinates.
    const Finding* selected_ = nullptr;
    std::vector<Point> filePoints_;
};

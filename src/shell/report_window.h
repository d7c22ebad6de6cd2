// The hand-out report's window: the findings of the last load as a sortable table under their
// summary. Selecting rows outlines in the view every element that draws their files (or would
// draw a file that is missing) and marks the pixels a key-colour finding is about. It is a
// window of its own: the main window's shortcuts do not reach into it, and its own copy the
// selected rows (Ctrl+C) and select every row (Ctrl+A).
#pragma once

#include "app/kelvane_form.h"
#include "authoring/finding.h"
#include "shell/image_widget.h"
#include "shell/report_overlay.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <vector>

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    // `view` is the main window's view, which the outlines lie over.
    ReportWindow(TKelvaneForm& form, ImageWidget* view);

    void ShowState(Aspect aspect);
    // The outlines follow the windows when the view changes.
    void ViewChanged();
    // The selected rows as text, in the order shown: the column headers, then one line per row,
    // cells separated by tabs.
    QString SelectedText() const;

    // The context menu's actions for the finding of table row `row`: its file and its line of
    // setting.txt; false when none applies.
    bool FillRowMenu(QMenu& menu, int row) const;
    // The whole context menu of table row `row`: those actions, then the usage map of its file.
    void FillContextMenu(QMenu& menu, int row) const;

    QLabel* Summary() const { return summary_; }
    QTableWidget* Table() const { return table_; }
    ReportOverlay* Overlay() const { return overlay_; }
    QPushButton* RepairButton() const { return repair_; }
    // The context menu's entry that opens the usage map of the current row's file.
    QAction* UsageMapAction() const { return usageMap_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Builds the report of the last load again and fills the table.
    void Refresh();
    // The title, the column headers and the summary in the tools' language.
    void ApplyTexts();
    void SelectionChanged();
    void ShowOutlines();
    // Writes a repaired copy of the skin where the author says, then offers to compare it.
    void RepairInto();
    // The usage map of the file of table row `row`; nothing for a row without a file.
    void OpenUsageMap(int row);

    TKelvaneForm& form_;
    QLabel* summary_;
    QTableWidget* table_;
    ReportOverlay* overlay_;
    QPushButton* repair_;
    QAction* usageMap_;
    std::vector<Finding> findings_;
    // The first finding is why the last load attempt stopped.
    bool attemptStopped_ = false;
    // The selected findings, each with its pixels in the file's own coordinates.
    struct Selected {
        const Finding* finding;
        std::vector<Point> filePoints;
    };
    std::vector<Selected> selected_;
};

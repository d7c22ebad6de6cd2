#include "shell/report_window.h"

#include "app/handout_report.h"
#include "report/key_pixels.h"
#include "report/outlines.h"
#include "report/report_format.h"
#include "report/skin_report.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QVBoxLayout>
#include <optional>
#include <utility>

ReportWindow::ReportWindow(TKelvaneForm& form, QWidget* view)
    : QWidget(view->window(), Qt::Tool), form_(form) {
    setWindowTitle("Hand-out report");
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);
    table_ = new QTableWidget(0, 3, this);
    table_->setHorizontalHeaderLabels({"File", "Kind", "Details"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The load's order until the author clicks a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setWordWrap(false);
    layout->addWidget(table_);
    resize(720, 320);
    overlay_ = new ReportOverlay(view);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

void ReportWindow::ShowState(Aspect aspect) {
    const bool wanted = form_.ReportShown();
    if (aspect == Aspect::ReportWindow) {
        if (wanted && !isVisible()) {
            Refresh();
            show();
        } else if (!wanted && isVisible()) {
            hide();
        }
    } else if (aspect == Aspect::SkinLoaded && isVisible()) {
        Refresh();
    }
}

void ReportWindow::Refresh() {
    // The row the author chose stays chosen while its finding is still there.
    std::optional<std::pair<FindingKind, QString>> chosen;
    if (selected_) {
        chosen = std::pair(selected_->kind, selected_->file.value_or(QString()));
    }
    findings_ = HandOutReport(form_);
    selected_ = nullptr;
    filePoints_.clear();
    overlay_->Show({}, {});
    summary_->setText(form_.LoadCount() == 0 ? QString("No skin loaded")
                                             : ReportSummary(findings_));
    const QSignalBlocker quiet(table_);
    table_->setSortingEnabled(false);
    table_->clearContents();
    table_->setRowCount(int(findings_.size()));
    for (size_t i = 0; i < findings_.size(); ++i) {
        const Finding& f = findings_[i];
        auto* file = new QTableWidgetItem(f.file.value_or("setting.txt"));
        // The row keeps its finding through any sorting.
        file->setData(Qt::UserRole, int(i));
        table_->setItem(int(i), 0, file);
        table_->setItem(int(i), 1, new QTableWidgetItem(QString::fromUtf8(KindName(f.kind))));
        table_->setItem(int(i), 2, new QTableWidgetItem(FindingDetails(f)));
    }
    table_->setSortingEnabled(true);
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);
    if (chosen) {
        for (int row = 0; row < table_->rowCount(); ++row) {
            const Finding& f =
                findings_.at(size_t(table_->item(row, 0)->data(Qt::UserRole).toInt()));
            if (f.kind == chosen->first && f.file.value_or(QString()) == chosen->second) {
                table_->selectRow(row);
                // The table's signals are blocked while it is filled.
                SelectionChanged();
                break;
            }
        }
    }
}

void ReportWindow::SelectionChanged() {
    selected_ = nullptr;
    filePoints_.clear();
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    for (QTableWidgetItem* item : items) {
        if (item->column() == 0) {
            selected_ = &findings_.at(size_t(item->data(Qt::UserRole).toInt()));
        }
    }
    if (selected_ &&
        (selected_->kind == FindingKind::BecomesKey || selected_->kind == FindingKind::NearKey)) {
        // Worked out when asked: the report itself keeps only the first few.
        filePoints_ = KeyPixelPoints(
            ReadStoredPixels(form_.LastLoad(), form_.V.Layout.FileList, selected_->fileIndex),
            selected_->kind == FindingKind::BecomesKey ? KeyClass::BecomesKey : KeyClass::NearKey,
            kDefaultNearDistance);
    }
    ShowOutlines();
}

void ReportWindow::ShowOutlines() {
    if (!selected_ || selected_->fileIndex < 0 || !form_.V.Loaded) {
        overlay_->Show({}, {});
        return;
    }
    std::vector<Rect> rects;
    for (const ElementOutline& o : ElementsDrawingFile(form_.V, selected_->fileIndex)) {
        rects.push_back(o.rect);
    }
    overlay_->Show(std::move(rects), PointsInView(form_.V, selected_->fileIndex, filePoints_));
}

void ReportWindow::ViewChanged() {
    if (selected_) {
        ShowOutlines();
    }
}

void ReportWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    overlay_->Show({}, {});
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.SetReportShown(false);
}

/*
 * Shows the findings of the hand-out report in a sortable table and ties the chosen rows to
 * outlines and marks over the view. ShowState reacts to the form's changes; Refresh rebuilds
 * findings_ and the rows, and SelectionChanged turns the selected rows into selected_, from which
 * ShowOutlines works out what the overlay draws. Rows can be sorted at will, so a row reaches its
 * finding through the index stored in its file cell. selected_ points into findings_, so it has to
 * be emptied whenever findings_ is replaced.
 */
#include "shell/report_window.h"

#include "authoring/handout_report.h"
#include "authoring/key_pixels.h"
#include "authoring/outlines.h"
#include "authoring/repair.h"
#include "authoring/skin_report.h"
#include "present/tool_texts.h"
#include "shell/file_actions.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <utility>

namespace {

// The values are the table's column numbers, and ApplyTexts lists the headers in the same order.
// kColumns is the number of columns, so it has to stay last.
enum Column { kFileColumn, kLineColumn, kKindColumn, kDetailsColumn, kColumns };

// A cell whose whole text shows as its tooltip, for a column too narrow for it.
class Cell : public QTableWidgetItem {
public:
    explicit Cell(const QString& text) : QTableWidgetItem(text) { setToolTip(text); }
};

// File names sort as Windows compares them, without regard to letter case.
class FileCell : public Cell {
public:
    using Cell::Cell;
    // Names equal but for case are ordered by their exact text: for "Main.bmp" and "main.bmp" the
    // folded comparison gives 0, and the capital M then sorts first.
    bool operator<(const QTableWidgetItem& other) const override {
        const int folded = text().compare(other.text(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : text() < other.text();
    }
};

// Lines sort by their number; a finding without a line (shown empty) comes first.
class LineCell : public Cell {
public:
    // The number is kept beside the text because as text "10" would sort before "9".
    explicit LineCell(int32_t line)
        : Cell(line > 0 ? QString::number(line) : QString()), line_(line) {}
    bool operator<(const QTableWidgetItem& other) const override {
        // The cast holds because Refresh puts nothing but LineCells in this column, and the table
        // compares cells of one column.
        return line_ < static_cast<const LineCell&>(other).line_;
    }

private:
    int32_t line_;
};

// A cell as one field of a line of text.
QString Field(const QTableWidgetItem* item) {
    QString text = item ? item->text() : QString();
    // A tab or line break inside a cell would split the row when the copied text is pasted as a
    // table.
    return text.replace('\t', ' ').replace('\n', ' ');
}

} // namespace

ReportWindow::ReportWindow(TKelvaneForm& form, ImageWidget* view)
    : QWidget(view->window(), Qt::Window), form_(form) {
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);
    table_ = new QTableWidget(0, kColumns, this);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The load's order until the author clicks a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setWordWrap(false);
    layout->addWidget(table_);
    repair_ = new QPushButton(this);
    layout->addWidget(repair_, 0, Qt::AlignRight);
    connect(repair_, &QPushButton::clicked, this, [this] { RepairInto(); });
    resize(720, 320);
    overlay_ = new ReportOverlay(view);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A row's file opens in the usage map from the row's context menu, or a double-click.
    usageMap_ = new QAction(table_);
    // The action carries no row, so it takes the table's current one at the moment it is
    // triggered.
    connect(usageMap_, &QAction::triggered, this, [this] { OpenUsageMap(table_->currentRow()); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row) { OpenUsageMap(row); });
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position is in the viewport's coordinates, as itemAt and the mapping below expect.
        // On the empty area under the rows there is no item, and no menu opens.
        if (const QTableWidgetItem* item = table_->itemAt(at)) {
            QMenu menu;
            FillContextMenu(menu, item->row());
            menu.exec(table_->viewport()->mapToGlobal(at));
        }
    });

    // The window's own shortcuts; those of the main window's menus stay there.
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(SelectedText()); });
    addAction(copy);
    auto* all = new QAction(this);
    all->setShortcut(QKeySequence::SelectAll);
    connect(all, &QAction::triggered, table_, &QTableWidget::selectAll);
    addAction(all);
    ApplyTexts();
}

void ReportWindow::ShowState(Aspect aspect) {
    const bool wanted = form_.ReportShown();
    if (aspect == Aspect::ReportWindow) {
        // Only a real change between shown and hidden acts, so a repeated notice does not refill
        // the table. The table is filled before the window appears.
        if (wanted && !isVisible()) {
            Refresh();
            show();
        } else if (!wanted && isVisible()) {
            hide();
        }
    } else if ((aspect == Aspect::SkinLoaded || aspect == Aspect::LoadAttempt) && isVisible()) {
        // A hidden window skips loads, because showing it refreshes anyway.
        Refresh();
    } else if (aspect == Aspect::ToolTexts) {
        // The details are in the tools' language too.
        if (isVisible()) {
            Refresh();
        } else {
            ApplyTexts();
        }
    }
}

// The summary is computed from findings_ and attemptStopped_, so Refresh calls this after it has
// set both.
void ReportWindow::ApplyTexts() {
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    auto text = [language](ToolText t) { return ToolTextOf(t, language); };
    setWindowTitle(text(ToolText::ReportTitle));
    table_->setHorizontalHeaderLabels({text(ToolText::ColumnFile), text(ToolText::ColumnLine),
                                       text(ToolText::ColumnKind), text(ToolText::ColumnDetails)});
    repair_->setText(text(ToolText::RepairInto));
    usageMap_->setText(text(ToolText::UsageMapOfFile));
    if (attemptStopped_) {
        // The stopped attempt's row counts not among the last good load's findings.
        const std::vector<Finding> good(findings_.begin() + 1, findings_.end());
        summary_->setText(text(ToolText::AttemptStopped)
                              .arg(form_.LoadCount() == 0 ? text(ToolText::NoSkinLoaded)
                                                          : ReportSummaryIn(good, language)));
    } else {
        summary_->setText(form_.LoadCount() == 0 ? text(ToolText::NoSkinLoaded)
                                                 : ReportSummaryIn(findings_, language));
    }
}

void ReportWindow::Refresh() {
    // The rows the author chose stay chosen while their findings are still there.
    std::set<std::pair<FindingKind, QString>> chosen;
    // Copied by value, since the pointers in selected_ die when findings_ is replaced below. Line
    // and details are left out of the key, so a finding whose line moved is still recognised.
    for (const Selected& s : selected_) {
        chosen.emplace(s.finding->kind, s.finding->file.value_or(QString()));
    }
    findings_ = HandOutReport(form_.Session());
    // A load attempt that stopped and replaced nothing: its error first, the last good load's
    // findings below it.
    const std::optional<LoadStop>& attempt = form_.Session().AttemptStop();
    attemptStopped_ = attempt.has_value();
    if (attempt) {
        // Index 0 is now the stop and the load's own findings begin at 1; ApplyTexts and
        // FillRowMenu rely on that.
        findings_.insert(findings_.begin(), StopFinding(*attempt));
    }
    repair_->setEnabled(form_.Session().Current().Loaded);
    // Dropped before anything can follow its stale pointers. The overlay is cleared here as well,
    // as SelectionChanged runs below only if something had been chosen.
    selected_.clear();
    overlay_->Show({}, {}, {});
    ApplyTexts();
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    const QSignalBlocker quiet(table_);
    // With sorting on, setting a cell in the sorted column could move the row at once, and the
    // remaining cells would land in another row.
    table_->setSortingEnabled(false);
    table_->clearContents();
    table_->setRowCount(int(findings_.size()));
    for (size_t i = 0; i < findings_.size(); ++i) {
        const Finding& f = findings_[i];
        // A finding without a file is shown under setting.txt, but its key in chosen uses an empty
        // name.
        auto* file = new FileCell(f.file.value_or("setting.txt"));
        // The row keeps its finding through any sorting.
        file->setData(Qt::UserRole, int(i));
        const int row = int(i);
        table_->setItem(row, kFileColumn, file);
        table_->setItem(row, kLineColumn, new LineCell(f.line));
        table_->setItem(row, kKindColumn, new Cell(FindingKindIn(f.kind, language)));
        table_->setItem(row, kDetailsColumn, new Cell(FindingDetailsIn(f, language)));
    }
    // Sorts by the column the author last clicked, if there is one, so from here on a row number
    // need not be an index into findings_.
    table_->setSortingEnabled(true);
    // The details column is left out because it stretches over the remaining width.
    for (const int column : {kFileColumn, kLineColumn, kKindColumn}) {
        table_->resizeColumnToContents(column);
    }
    if (!chosen.empty()) {
        for (int row = 0; row < table_->rowCount(); ++row) {
            const Finding& f =
                findings_.at(size_t(table_->item(row, kFileColumn)->data(Qt::UserRole).toInt()));
            if (chosen.contains({f.kind, f.file.value_or(QString())})) {
                // Select without clearing adds this row to those already restored.
                table_->selectionModel()->select(table_->model()->index(row, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
            }
        }
        // The table's signals are blocked while it is filled.
        SelectionChanged();
    }
}

bool ReportWindow::FillRowMenu(QMenu& menu, int row) const {
    const QTableWidgetItem* item = table_->item(row, kFileColumn);
    if (!item) {
        return false;
    }
    const Finding& f = findings_.at(size_t(item->data(Qt::UserRole).toInt()));
    const SkinSession& session = form_.Session();
    FileTarget target;
    // The stopped attempt's row is about no file of the load below it.
    if (!(attemptStopped_ && &f == &findings_.front())) {
        target.file = LocateFinding(session.CurrentLoad(), session.Current().Layout.FileList, f);
    }
    target.settingTxt = session.ProgramDir() / "setting.txt";
    target.line = f.line;
    return AddFileActions(menu, target, ToolLanguageFor(form_.LanguageName()));
}

void ReportWindow::FillContextMenu(QMenu& menu, int row) const {
    if (FillRowMenu(menu, row)) {
        menu.addSeparator();
    }
    // The menu does not own the action, which is a child of the table, so the action outlives the
    // short-lived menu.
    menu.addAction(usageMap_);
}

void ReportWindow::SelectionChanged() {
    selected_.clear();
    for (const QTableWidgetItem* item : table_->selectedItems()) {
        // selectedItems gives one item per cell, so a selected row arrives four times; keeping
        // only the file column makes it one entry.
        if (item->column() != kFileColumn) {
            continue;
        }
        Selected& s = selected_.emplace_back();
        s.finding = &findings_.at(size_t(item->data(Qt::UserRole).toInt()));
        if (s.finding->kind == FindingKind::BecomesKey || s.finding->kind == FindingKind::NearKey) {
            // Worked out when asked: the report itself keeps only the first few.
            s.filePoints = KeyPixelPoints(
                ReadStoredPixels(form_.Session().CurrentLoad(),
                                 form_.Session().Current().Layout.FileList, s.finding->fileIndex),
                s.finding->kind == FindingKind::BecomesKey ? KeyClass::BecomesKey
                                                           : KeyClass::NearKey,
                kDefaultNearDistance);
        }
    }
    ShowOutlines();
}

// Works from the file points kept in selected_, so ViewChanged can call it without reading the
// pixels again.
void ReportWindow::ShowOutlines() {
    std::vector<Rect> drawn, absent;
    std::vector<Point> marks;
    std::set<int> outlinedFiles;
    for (const Selected& s : selected_) {
        const int file = s.finding->fileIndex;
        // A negative index means the finding has no file to locate; without a loaded skin there is
        // no layout to search.
        if (file < 0 || !form_.Session().Current().Loaded) {
            continue;
        }
        // Two findings on one file outline its elements once, but each still adds its own marks.
        if (outlinedFiles.insert(file).second) {
            for (const ElementOutline& o : ElementsDrawingFile(form_.Session().Current(), file)) {
                (o.absent ? absent : drawn).push_back(o.rect);
            }
        }
        const std::vector<Point> points =
            PointsInView(form_.Session().Current(), file, s.filePoints);
        marks.insert(marks.end(), points.begin(), points.end());
    }
    overlay_->Show(std::move(drawn), std::move(absent), std::move(marks));
}

void ReportWindow::OpenUsageMap(int row) {
    // The current row is -1 when the table has none, so the row is checked before it is looked up.
    const QTableWidgetItem* item = row >= 0 ? table_->item(row, kFileColumn) : nullptr;
    if (!item) {
        return;
    }
    const int file = findings_.at(size_t(item->data(Qt::UserRole).toInt())).fileIndex;
    if (file >= 0) {
        form_.ShowUsageMap(file);
    }
}

QString ReportWindow::SelectedText() const {
    QStringList lines;
    QStringList header;
    for (int c = 0; c < kColumns; ++c) {
        header << Field(table_->horizontalHeaderItem(c));
    }
    lines << header.join('\t');
    // The set puts the rows in table order, top to bottom, whatever order they were selected in:
    // clicking row 5 and then row 2 copies 2 before 5.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    for (const int row : rows) {
        QStringList cells;
        for (int c = 0; c < kColumns; ++c) {
            cells << Field(table_->item(row, c));
        }
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

void ReportWindow::RepairInto() {
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    // Beside the skin, a folder for a folder and a zip for a package.
    const SkinPlace& place = form_.Session().Place();
    // A folder skins/blue suggests skins/blue-repaired, and a package skins/blue.zip suggests
    // skins/blue-repaired.zip, as stem drops the extension.
    const std::filesystem::path suggested =
        place.Path().parent_path() /
        (place.Path().stem().string() + "-repaired" + (place.IsPackage() ? ".zip" : ""));
    QFileDialog dialog(this, ToolTextOf(ToolText::ChooseRepairedCopy, language),
                       QString::fromStdString(suggested.string()),
                       ToolTextOf(ToolText::RepairedCopyFilter, language));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    RepairRequest request;
    request.out = dialog.selectedFiles().front().toStdString();
    // The dialog asked before it let a file be replaced; a folder that is there stays as it is.
    request.force = std::filesystem::is_regular_file(request.out);
    // A RepairError ends in the warning below, with no comparison offered.
    try {
        const RepairResult result = RepairSkin(form_.Session(), request);
        const QString summary = RepairTextIn(result, request.out.string(), language).trimmed();
        if (QMessageBox::question(this, windowTitle(),
                                  ToolTextOf(ToolText::RepairDone, language).arg(summary)) ==
            QMessageBox::Yes) {
            form_.CompareWithPlace(*SkinPlaceOf(request.out));
        }
    } catch (const RepairError& e) {
        QMessageBox::warning(
            this, windowTitle(),
            ToolTextOf(ToolText::CannotRepair, language).arg(RepairErrorIn(e, language)));
    }
}

void ReportWindow::ViewChanged() {
    // While the window is hidden the overlay has to stay empty, so a view change draws nothing
    // then.
    if (isVisible() && !selected_.empty()) {
        ShowOutlines();
    }
}

void ReportWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // selected_ is kept, so that the next Refresh can choose the same rows and outline them again.
    overlay_->Show({}, {}, {});
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Tells the form, so that its ReportShown can agree with the closed window.
    form_.SetReportShown(false);
}

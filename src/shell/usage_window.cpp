/*
 * Shows one file of the loaded skin as a map of the rectangles read from it, and outlines on the
 * view the element behind a clicked one. FillFiles rebuilds the list after a load, ShowFile
 * computes usage_ and picture_ for the chosen entry, and ClickedAt turns a click into a rectangle
 * number in clicked_. ShowOutline then finds the element's places on the view and writes the line
 * below the map. Showing another file drops the click, since a number counts only within one
 * usage.
 */
#include "shell/usage_window.h"

#include "authoring/outlines.h"
#include "authoring/usage_lookup.h"
#include "authoring/usage_map.h"
#include "compose/draw_mode.h"
#include "present/tool_texts.h"
#include "skin/skin_names.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <algorithm>

UsageWindow::UsageWindow(TKelvaneForm& form, ImageWidget* view)
    : QWidget(view->window(), Qt::Window), form_(form) {
    auto* layout = new QVBoxLayout(this);
    files_ = new QComboBox(this);
    layout->addWidget(files_);
    scroll_ = new QScrollArea(this);
    // The map fetches picture_ through this callback, so ShowFile replaces the image and then only
    // has to resize and repaint the map.
    map_ = new ImageWidget([this]() -> const QImage& { return picture_; }, scroll_);
    scroll_->setWidget(map_);
    layout->addWidget(scroll_, 1);
    chosen_ = new QLabel(this);
    chosen_->setTextFormat(Qt::PlainText);
    layout->addWidget(chosen_);
    resize(560, 480);
    overlay_ = new ReportOverlay(view, Qt::green);
    map_->onPress = [this](Qt::MouseButton button, int x, int y) {
        if (button == Qt::LeftButton) {
            ClickedAt(x, y);
        }
    };
    connect(files_, &QComboBox::currentIndexChanged, this, [this] { ShowFile(); });
    setWindowTitle(ToolTextOf(ToolText::UsageMapTitle, ToolLanguageFor(form_.LanguageName())));
}

void UsageWindow::ShowState(Aspect aspect) {
    if (aspect == Aspect::UsageWindow) {
        if (!form_.UsageMapShown()) {
            hide();
            return;
        }
        // Loads are not followed while the window is hidden, so the list is rebuilt before it
        // shows.
        if (!isVisible() || files_->count() == 0) {
            FillFiles();
        }
        // A file that is not listed leaves the choice as it is.
        if (const int wanted = form_.UsageMapFile(); wanted >= 0 && files_->findData(wanted) >= 0) {
            files_->setCurrentIndex(files_->findData(wanted));
        }
        show();
        raise();
    } else if (aspect == Aspect::SkinLoaded && isVisible()) {
        FillFiles();
    } else if (aspect == Aspect::ToolTexts) {
        setWindowTitle(ToolTextOf(ToolText::UsageMapTitle, ToolLanguageFor(form_.LanguageName())));
        // The legend and the chosen rectangle's line are in the tools' language too.
        if (isVisible()) {
            // ShowFile forgets the click, so it is put back for the same file and its line is
            // written anew.
            const std::optional<int> clicked = clicked_;
            ShowFile();
            clicked_ = clicked;
            ShowOutline();
        }
    }
}

void UsageWindow::FillFiles() {
    const SkinSession& session = form_.Session();
    const int before = files_->currentData().isValid() ? files_->currentData().toInt() : 0;
    {
        // Clearing and filling would signal changed indexes and draw maps from a half-filled list;
        // the single ShowFile below stands in for those calls.
        const QSignalBlocker quiet(files_);
        files_->clear();
        if (session.Current().Loaded) {
            const FileLists& lists = session.Current().Layout.FileList;
            for (int index = 0; index < int(FileCount(lists)); ++index) {
                files_->addItem(FileLabel(session.CurrentLoad(), lists, index), index);
            }
        }
        // A file no longer listed gives -1, held to 0, the first entry. An empty list stays
        // without a current entry, which ShowFile answers with an empty picture.
        files_->setCurrentIndex(std::max(0, files_->findData(before)));
    }
    ShowFile();
}

void UsageWindow::ShowFile() {
    const SkinSession& session = form_.Session();
    clicked_.reset();
    chosen_->clear();
    if (!session.Current().Loaded || files_->currentIndex() < 0) {
        usage_ = {};
        picture_ = QImage();
    } else {
        const Viewer& viewer = session.Current();
        const int file = files_->currentData().toInt();
        usage_ = UsageOfBitmap(viewer, session.CurrentLoad(), file);
        picture_ = UsageMapPicture(viewer, SkinBitmap(viewer, file), usage_,
                                   UsageLegendIn(ToolLanguageFor(form_.LanguageName())));
    }
    // As the view's default size: on a screen of two device pixels per pixel the map keeps the
    // size it has on a 1x screen, each of its pixels a whole block.
    map_->SetScale(std::max(1, int(map_->devicePixelRatioF())));
    map_->FitTo(picture_.width(), picture_.height());
    map_->update();
    ShowOutline();
}

void UsageWindow::ClickedAt(int x, int y) {
    clicked_.reset();
    // Goes from map point to file point to innermost rectangle; a miss at either step leaves no
    // click, and ShowOutline clears the old outline.
    if (const std::optional<Point> p = FilePointOnMap(usage_, x, y)) {
        if (const UsedRect* used = InnermostRectAt(usage_, p->x, p->y)) {
            clicked_ = used->number;
        }
    }
    ShowOutline();
}

void UsageWindow::ShowOutline() {
    std::vector<Rect> outlines;
    const Viewer& viewer = form_.Session().Current();
    if (!clicked_ || size_t(*clicked_) > usage_.rects.size() || !viewer.Loaded) {
        chosen_->clear();
        overlay_->Show({}, {}, {});
        return;
    }
    // Numbers start at 1, so number 3 is rects[2].
    const UsedRect& used = usage_.rects[size_t(*clicked_ - 1)];
    for (const ElementOutline& o : ElementsDrawingFile(viewer, usage_.fileIndex)) {
        if (o.window == used.window && o.element == used.element) {
            outlines.push_back(o.rect);
        }
    }
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    const QString line = UsedRectLineIn(viewer, used, language);
    chosen_->setText(outlines.empty() ? ToolTextOf(ToolText::UsageNotOnView, language).arg(line)
                                      : line);
    // The test for an empty list above has to come before the list is moved away.
    overlay_->Show(std::move(outlines), {}, {});
}

void UsageWindow::ViewChanged() {
    if (isVisible() && clicked_) {
        ShowOutline();
    }
}

void UsageWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    overlay_->Show({}, {}, {});
}

void UsageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.SetUsageMapShown(false);
}

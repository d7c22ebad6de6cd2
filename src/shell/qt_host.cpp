/*
 * Answers the core's requests with Qt's dialogs and passes its notices on to the windows.
 * Questions run as modal dialogs over the main window and return the answer, with an empty
 * optional or false for a cancelled one. A progress bar is a widget laid over the view, which
 * lives as long as the Progress handed to the caller. ViewChanged and StateChanged go to whichever
 * windows are set at that moment, and StateChanged picks them by aspect.
 */
#include "shell/qt_host.h"

#include "shell/author_tools.h"
#include "shell/main_window.h"
#include "shell/report_window.h"
#include "shell/usage_window.h"
#include "shell/zoom_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyleOptionProgressBar>

namespace {

// A null main gives a null parent, which Qt takes as a dialog without an owner.
QWidget* Parent(MainWindow* main) {
    return main;
}

// A progress bar over the view, in view pixels: at a view size above 1x the bar is drawn at its
// 1x size and each of its pixels shown as a block, as the view's own pixels are. Drawn by the
// style at the enlarged size, the bar alone made a redraw at 2x take half as long again.
class ViewProgressBar : public QProgressBar {
public:
    // `viewPixels` is the bar's size at 1x and `scale` the number of device pixels for each view
    // pixel; the widget's own geometry is set by BarProgress.
    ViewProgressBar(QWidget* parent, QSize viewPixels, int scale)
        : QProgressBar(parent), viewPixels_(viewPixels), scale_(scale) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (scale_ == 1) {
            QProgressBar::paintEvent(event);
            return;
        }
        QImage bar(viewPixels_, QImage::Format_ARGB32_Premultiplied);
        bar.fill(Qt::transparent);
        {
            // The inner block ends this painter before the finished image is drawn below.
            QPainter painter(&bar);
            QStyleOptionProgressBar option;
            initStyleOption(&option);
            // initStyleOption fills in the widget's enlarged rectangle; the style has to draw at
            // the image's 1x size instead.
            option.rect = bar.rect();
            style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
        }
        QPainter painter(this);
        // Smoothing would blur the edges between the blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Qt draws in logical units, so the device pixels are divided by the screen's ratio: at
        // scale 3 and ratio 1.5, k is 2, and a bar 100 view pixels wide covers 200 units, which
        // are 300 device pixels.
        const qreal k = scale_ / devicePixelRatioF();
        painter.drawImage(QRectF(0, 0, bar.width() * k, bar.height() * k), bar);
    }

private:
    QSize viewPixels_;
    int scale_;
};

// Shows its bar on construction and takes it away on destruction. The bar is also a child of
// `parent`, which would delete it too, so the object must be gone before that widget is.
class BarProgress : public Progress {
public:
    BarProgress(QWidget* parent, QRect geometry, QSize viewPixels, int scale, int max)
        : bar_(new ViewProgressBar(parent, viewPixels, scale)) {
        bar_->setGeometry(geometry);
        // At least 1, because a range of 0 to 0 turns a QProgressBar into a busy indicator.
        bar_->setRange(0, std::max(max, 1));
        bar_->setValue(0);
        bar_->setTextVisible(false);
        bar_->show();
        // Paints at once: the command goes on without returning to the event loop, so a queued
        // paint would have to wait for the first Step.
        bar_->repaint();
    }
    ~BarProgress() override { delete bar_; }
    // Steps beyond the maximum change nothing, as QProgressBar ignores values outside its range.
    // Timers and posted events still run in here, so the caller's data must be in order at each
    // step.
    void Step() override {
        bar_->setValue(bar_->value() + 1);
        // No threads: let the bar paint while the command runs, but take no input meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressBar* bar_;
};

// "Name(*.a,*.b)|*.a;*.b" as Qt's filter "Name(*.a,*.b) (*.a *.b)".
QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    // Text with no bar, or with more than one, is passed on unchanged.
    if (parts.size() != 2) {
        return filter;
    }
    QString patterns = parts[1];
    patterns.replace(';', ' ');
    return parts[0] + " (" + patterns + ")";
}

} // namespace

void QtHost::ShowMessage(const AnsiString& text) {
    QMessageBox::information(Parent(main), QApplication::applicationName(), DecodeSjis(text));
}

bool QtHost::AskYesNo(const AnsiString& text) {
    // Anything but Yes counts as no, closing the box included.
    return QMessageBox::question(Parent(main), QApplication::applicationName(), DecodeSjis(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// `value` is both the text offered and the answer. It changes only on OK, where an empty text is
// an answer too.
bool QtHost::InputQuery(const AnsiString& caption, const AnsiString& prompt, QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(Parent(main), DecodeSjis(caption),
                                               DecodeSjis(prompt), QLineEdit::Normal, value, &ok);
    if (ok) {
        value = text;
    }
    return ok;
}

void QtHost::ShowError(const QString& text) {
    QMessageBox::critical(Parent(main), QApplication::applicationName(), text);
}

std::optional<std::string> QtHost::ChooseFolder(const AnsiString& title, const std::string& start) {
    // A package opened last starts the browser in its folder.
    const QFileInfo info(QString::fromStdString(start));
    // A folder is used as it is, a file such as "/a/b.dat" gives "/a", and a path that does not
    // exist gives the home folder.
    const QString startDir = info.isDir()    ? info.filePath()
                             : info.isFile() ? info.path()
                                             : QDir::homePath();
    const QString dir =
        QFileDialog::getExistingDirectory(Parent(main), DecodeSjis(title), startDir);
    if (dir.isEmpty()) {
        return std::nullopt;
    }
    // The folder goes out with the platform's separators, unlike the files chosen below, which
    // keep Qt's forward slashes.
    return QDir::toNativeSeparators(dir).toStdString();
}

std::optional<std::string> QtHost::ChoosePicture(const AnsiString& filter) {
    // Title and starting folder are left to Qt.
    const QString file =
        QFileDialog::getOpenFileName(Parent(main), {}, {}, QtFilter(DecodeSjis(filter)));
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file.toStdString();
}

std::optional<std::string> QtHost::ChooseOpenFile(const QString& title, const QString& filter,
                                                  const std::string& start) {
    const QFileInfo info(QString::fromStdString(start));
    // An existing path is passed whole, so that a file comes up selected. For a missing file its
    // folder is tried, and the home folder comes last.
    const QString from = info.exists()                    ? info.filePath()
                         : QFileInfo(info.path()).isDir() ? info.path()
                                                          : QDir::homePath();
    const QString file = QFileDialog::getOpenFileName(Parent(main), title, from, filter);
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file.toStdString();
}

// The ending added is the first one in the filter: "Text (*.txt *.log)" is cut after the first
// "*." to "txt *.log)" and then at the space, which leaves "txt".
std::optional<std::string> QtHost::ChooseSaveFile(const QString& title, const QString& filter,
                                                  const std::string& suggested) {
    QFileDialog dialog(Parent(main), title, QString::fromStdString(suggested), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without its ending gets the filter's.
    dialog.setDefaultSuffix(filter.section("*.", 1).section(QRegularExpression("[ )]"), 0, 0));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

// The sizes are in view pixels; ToClient turns them into the bar's place and takes left before
// top, the other way round from here. The scale is read once, so the bar keeps the view size it
// was made at. `main` must be set.
std::unique_ptr<Progress> QtHost::NewProgress(int top, int left, int width, int height, int max) {
    return std::make_unique<BarProgress>(main->Client(), main->ToClient(left, top, width, height),
                                         QSize(width, height), main->View()->Scale(), max);
}

// Runs on each redraw of a part of the view. The main window takes the rectangle; the other two
// are told only that something changed.
void QtHost::ViewChanged(int x, int y, int w, int h) {
    if (main) {
        main->ShowView(x, y, w, h);
    }
    if (report) {
        report->ViewChanged();
    }
    if (usage) {
        usage->ViewChanged();
    }
}

void QtHost::StateChanged(Aspect aspect) {
    switch (aspect) {
    // The zoom window's own aspects stop there and do not reach the main window.
    case Aspect::ZoomWindow:
    case Aspect::ZoomCaption:
    case Aspect::ZoomPicture:
        if (zoom) {
            zoom->ShowState(aspect);
        }
        break;
    case Aspect::ToolTexts:
        // The main window has texts of the tools' own too.
        if (main) {
            main->ShowState(aspect);
        }
        [[fallthrough]];
    // These aspects go to the report and usage windows and not to the main window, which gets only
    // ToolTexts from this group, above.
    case Aspect::SkinLoaded:
    case Aspect::LoadAttempt:
    case Aspect::ReportWindow:
    case Aspect::UsageWindow:
        if (report) {
            report->ShowState(aspect);
        }
        if (usage) {
            usage->ShowState(aspect);
        }
        break;
    // An aspect not named above is the main window's, so a new one lands here until it gets a
    // case.
    default:
        if (main) {
            main->ShowState(aspect);
        }
        break;
    }
    // The tools hear of every aspect, after the windows have been told.
    if (tools) {
        tools->StateChanged(aspect);
    }
}

void QtHost::CloseMainWindow() {
    // Goes through the window's closeEvent, as when the user closes it.
    if (main) {
        main->close();
    }
}

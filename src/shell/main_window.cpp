#include "shell/main_window.h"

#include "base/bitmap.h"
#include "shell/start_picture.h"
#include "shell/window_place.h"
#include "shell/window_title.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

MouseButton ToButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}

} // namespace

MainWindow::MainWindow(TKelvaneForm& form, const QString& startupPicture)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      form_(form) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window keeps the size it was created with: its client area is the view.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    client_ = new QWidget(this);
    layout->addWidget(client_);
    reloadStatus_ = new ElidedLabel(this);
    reloadStatus_->setObjectName("reloadStatus");
    reloadStatus_->hide();
    layout->addWidget(reloadStatus_);
    compareStatus_ = new ElidedLabel(this);
    compareStatus_->setObjectName("compareStatus");
    compareStatus_->hide();
    layout->addWidget(compareStatus_);
    pixelStatus_ = new ElidedLabel(this);
    pixelStatus_->setObjectName("pixelStatus");
    pixelStatus_->hide();
    layout->addWidget(pixelStatus_);

    view_ = new ImageWidget([this]() -> const QImage& { return form_.Session().View(); }, client_);
    auto pointer = [this](int x, int y) {
        if (onPointer) {
            onPointer(x, y);
        }
    };
    view_->onPress = [this, pointer](Qt::MouseButton b, int x, int y) {
        form_.ImageBackMouseDown(ToButton(b), x, y);
        pointer(x, y);
    };
    view_->onMove = [this, pointer](Qt::MouseButtons buttons, int x, int y) {
        form_.ImageBackMouseMove(buttons.testFlag(Qt::LeftButton), x, y);
        pointer(x, y);
    };
    view_->onRelease = [this, pointer](Qt::MouseButton b, int x, int y) {
        form_.ImageBackMouseUp(ToButton(b), x, y);
        pointer(x, y);
    };
    view_->onLeave = [this] {
        if (onPointerLeft) {
            onPointerLeft();
        }
    };

    label1_ = new QLabel(client_);
    label1_->setAutoFillBackground(true);
    label1_->setStyleSheet("QLabel { background: white; font-weight: bold; }");
    label1_->setTextFormat(Qt::PlainText);
    label1_->setEnabled(false);
    // A disabled label is part of the view: the pointer over it still hovers, presses and drags.
    label1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label2_ = new QLabel(client_);
    label2_->setAutoFillBackground(true);
    label2_->setStyleSheet("QLabel { background: white; }");
    label2_->setTextFormat(Qt::PlainText);
    label2_->setWordWrap(true);
    startup_ = new QLabel(client_);
    if (!startupPicture.isEmpty()) {
        startArt_ = QImage(startupPicture);
    }

    menus_ = std::make_unique<MenuSync>(menuBar_, form_.MainMenu());
    viewSize_ = new ViewSize(this);
    viewSize_->fits = [this](int factor) { return FitsScreen(factor); };
    viewSize_->onChanged = [this] {
        FitToScreen();
        KeepOnScreen();
    };
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    menus_->Append(form_.Item("Tools1"), separator);
    menus_->Append(form_.Item("Tools1"), viewSize_->Menu()->menuAction());
    ApplyToolTexts();
    FitToScreen();
    setAcceptDrops(true);
    ShowState(Aspect::MainCaption);
    ShowState(Aspect::Labels);
}

QRect MainWindow::ToClient(int left, int top, int width, int height) const {
    const qreal k = view_->Scale() / view_->devicePixelRatioF();
    return QRectF(left * k, top * k, width * k, height * k).toAlignedRect();
}

void MainWindow::ReserveStatusLines(bool reload, bool compare, bool pixel) {
    const bool changed = reloadStatus_->isHidden() == reload ||
                         compareStatus_->isHidden() == compare || pixelStatus_->isHidden() == pixel;
    reloadStatus_->setVisible(reload);
    compareStatus_->setVisible(compare);
    pixelStatus_->setVisible(pixel);
    // A line more may leave the window too tall for its screen at the view size in use.
    if (changed && viewSize_->Factor() != view_->Scale()) {
        FitToScreen();
        KeepOnScreen();
    }
}

void MainWindow::PlaceLabels() {
    label1_->setText(form_.Label1.Caption);
    label1_->setGeometry(
        ToClient(form_.Label1.Left, form_.Label1.Top, form_.Label1.Width, form_.Label1.Height));
    label2_->setText(form_.Label2.Caption);
    label2_->setGeometry(
        ToClient(form_.Label2.Left, form_.Label2.Top, form_.Label2.Width, form_.Label2.Height));
    startup_->setVisible(form_.StartupPictureVisible);
}

void MainWindow::ShowState(Aspect aspect) {
    switch (aspect) {
    case Aspect::MainCaption:
        ShowTitle(this, form_.Caption);
        // The application title names the program in the titles of its message boxes.
        QGuiApplication::setApplicationName(form_.ApplicationTitle);
        break;
    case Aspect::Labels:
        PlaceLabels();
        break;
    case Aspect::MainMenu:
        menus_->Sync();
        // The captions may have changed their language.
        FitMenuBar();
        break;
    case Aspect::ToolTexts:
        ApplyToolTexts();
        break;
    default:
        break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const QPoint place = FramePosition(this);
    form_.Left = place.x();
    form_.Top = place.y();
    form_.FormClose();
    event->accept();
    QGuiApplication::quit();
}

namespace {

// Only files and folders of this machine count as a drop, not links from a browser.
bool OnlyLocalFiles(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (OnlyLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!OnlyLocalFiles(event->mimeData())) {
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        paths.push_back(url.toLocalFile().toStdString());
    }
    event->acceptProposedAction();
    // Load once the drop has finished, so that the file manager is not kept waiting while the
    // load asks its questions.
    QTimer::singleShot(0, this, [this, paths] { form_.WMDropFiles(paths); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_ && windowHandle()) {
        placed_ = true;
        // Placed at the first show, when the window's size is final and it is not mapped yet.
        PlaceFrame(this, form_.Left, form_.Top);
        // The native window exists only now.
        ShowTitle(this, form_.Caption);
        // One view pixel stays one device pixel when the window moves to another screen.
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitToScreen(); });
    }
}

void MainWindow::FitToScreen() {
    view_->SetScale(viewSize_->Factor());
    view_->FitTo(form_.ClientWidth, form_.ClientHeight);
    FitMenuBar();
    // The labels are part of the view: their text has the size it has at one view pixel per
    // device pixel.
    const qreal k = view_->Scale() / view_->devicePixelRatioF();
    QFont font;
    if (k != 1) {
        font = QApplication::font();
        font.setPixelSize(std::max(1, int(std::lround(QFontInfo(font).pixelSize() * k))));
    }
    label1_->setFont(font);
    label2_->setFont(font);
    ShowStartPicture();
    PlaceLabels();
}

bool MainWindow::FitsScreen(int factor) const {
    const QScreen* shownOn = screen();
    if (!shownOn) {
        return true;
    }
    const QSize view = view_->SizeAt(form_.ClientWidth, form_.ClientHeight, factor);
    // Around the view: the menu bar, the status lines in use and the window manager's frame.
    int around = menuBar_->sizeHint().height();
    for (const ElidedLabel* line : {reloadStatus_, compareStatus_, pixelStatus_}) {
        if (line->isVisibleTo(this)) {
            around += line->sizeHint().height();
        }
    }
    const QSize frame = frameGeometry().size() - size();
    const QSize window(std::max(view.width(), menuBar_->sizeHint().width()) + frame.width(),
                       view.height() + around + frame.height());
    const QSize room = shownOn->availableGeometry().size();
    return window.width() <= room.width() && window.height() <= room.height();
}

void MainWindow::KeepOnScreen() {
    if (!placed_ || !screen()) {
        return;
    }
    // The window takes its new size now, not when the layout next runs.
    layout()->activate();
    const QRect room = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const int left =
        std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
    const int top = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top()) {
        PlaceFrame(this, left, top);
    }
}

void MainWindow::FitMenuBar() {
    // Wider than the view where its menus need it, so that none hides behind the extension.
    client_->setFixedSize(
        view_->size().expandedTo(QSize(menuBar_->sizeHint().width(), view_->height())));
}

void MainWindow::ShowStartPicture() {
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    const QString menuPath = PlainCaption(DecodeSjis(form_.Item("File1").Caption)) + " > " +
                             PlainCaption(DecodeSjis(form_.Item("Open1").Caption)) + "   (" +
                             QString::fromStdString(form_.Item("Open1").Shortcut) + ")";
    const QImage picture = StartPicture(startArt_, language, menuPath);
    const int factor = view_->Scale();
    QImage shown(picture.size() * factor, QImage::Format_RGB32);
    if (!picture.isNull()) {
        EnlargeNearest(shown, picture, {0, 0, picture.width(), picture.height()}, factor);
    }
    shown.setDevicePixelRatio(view_->devicePixelRatioF());
    startup_->setPixmap(QPixmap::fromImage(shown));
    startup_->setGeometry(ToClient(16, 20, 567, 225));
}

void MainWindow::ApplyToolTexts() {
    const ToolLanguage language = ToolLanguageFor(form_.LanguageName());
    viewSize_->ApplyTexts(language);
    qtTexts_.Follow(language);
    ShowStartPicture();
    FitMenuBar();
}

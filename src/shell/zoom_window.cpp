#include "shell/zoom_window.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

ZoomWindow::ZoomWindow(TZoomForm& zoom) : QWidget(nullptr, Qt::Window), zoom_(zoom) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    picture_ = new ImageWidget(zoom_.Picture, this);
    picture_->setMinimumSize(1, 1);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(picture_);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setTextFormat(Qt::PlainText);
    status_->setContentsMargins(4, 2, 4, 2);
    // A long line is cut off rather than widening the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->hide();
    layout->addWidget(status_);
    menus_ = std::make_unique<MenuSync>(menuBar_, zoom_.MainMenu1);
    setWindowTitle(zoom_.Caption);
}

void ZoomWindow::Remember() {
    if (applying_ || !isVisible()) {
        return;
    }
    const QRect outer = frameGeometry();
    zoom_.Left = outer.x();
    zoom_.Top = outer.y();
    const QSize frame = outer.size() - geometry().size();
    if (!frame.isNull()) {
        frame_ = frame;
    }
    // The window manager adds its frame only after the window is shown: while the client keeps
    // the size we gave it, the stored outer size stands, so it does not grow with every start.
    if (geometry().size() != appliedClient_) {
        zoom_.Width = geometry().width() + frame_.width();
        zoom_.Height = geometry().height() + frame_.height();
    }
}

void ZoomWindow::ShowState(Aspect aspect) {
    switch (aspect) {
    case Aspect::ZoomWindow: {
        applying_ = true;
        const bool onTop = zoom_.StaysOnTop();
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        }
        if (zoom_.Visible()) {
            // The stored size is the outer size; take the frame off for the client size.
            appliedClient_ = QSize(std::max(zoom_.Width - frame_.width(), 1),
                                   std::max(zoom_.Height - frame_.height(), 1));
            move(zoom_.Left, zoom_.Top);
            resize(appliedClient_);
            show();
            raise();
        } else {
            hide();
        }
        applying_ = false;
        menus_->Sync();
        break;
    }
    case Aspect::ZoomCaption:
        setWindowTitle(zoom_.Caption);
        menus_->Sync();
        break;
    case Aspect::ZoomPicture:
        picture_->update();
        break;
    default:
        break;
    }
}

void ZoomWindow::SetStatus(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

void ZoomWindow::closeEvent(QCloseEvent* event) {
    Remember();
    event->accept();
    zoom_.FormClose();
}

void ZoomWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Remember();
}

void ZoomWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Remember();
    const QSize client = picture_->ImageSize();
    zoom_.FormResize(client.width(), client.height());
}

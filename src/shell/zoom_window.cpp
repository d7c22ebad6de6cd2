/*
 * Mirrors the core's magnifier form in a Qt window. ShowState carries visibility, caption and
 * picture from the core to the widgets; move and resize events carry place and size back through
 * Remember. The core stores outer sizes, frame included, while Qt sizes the client area, so both
 * directions convert with the frame margins. While applying_ is set, Remember ignores the events
 * that the window's own changes raise.
 */
#include "shell/zoom_window.h"

#include "shell/window_place.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// What margins add to a size: 1 left, 1 right, 30 top and 1 bottom give 2 x 31.
QSize Extent(const QMargins& m) {
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

} // namespace

ZoomWindow::ZoomWindow(TZoomForm& zoom) : QWidget(nullptr, Qt::Window), zoom_(zoom) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    picture_ = new ImageWidget(zoom_.Picture, this);
    // An explicit minimum overrides the widget's own hint, so the layout can shrink the picture
    // down to one pixel.
    picture_->setMinimumSize(1, 1);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The picture follows its own size, which the panel below it changes too.
    picture_->onResize = [this] {
        const QSize client = picture_->ImageSize();
        zoom_.FormResize(client.width(), client.height());
    };
    layout->addWidget(picture_);
    panel_ = new PixelPanel(this);
    panel_->setObjectName("pixelPanel");
    panel_->hide();
    layout->addWidget(panel_);
    menus_ = std::make_unique<MenuSync>(menuBar_, zoom_.MainMenu1);
    setWindowTitle(zoom_.Caption);
    // The designed client area lies below the menu bar.
    zoom_.OuterSizeFor = [this](QSize client) {
        // A client of 200 x 100 with a menu bar 22 high and a frame of 2 x 31 gives 202 x 153.
        return client + QSize(0, menuBar_->sizeHint().height()) + Extent(Frame());
    };
}

QMargins ZoomWindow::Frame() const {
    if (!frame_.isNull()) {
        return frame_;
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->windowHandle()) {
            return w->windowHandle()->frameMargins();
        }
    }
    // With no framed window to go by, outer and client size count as equal until Remember learns
    // the real frame.
    return {};
}

QSize ZoomWindow::ClientFor(QSize outer) const {
    const QSize client = outer - Extent(Frame());
    // A stored outer size smaller than the frame would otherwise give a zero or negative client.
    return QSize(std::max(client.width(), 1), std::max(client.height(), 1));
}

void ZoomWindow::Remember() {
    if (applying_ || !isVisible() || !windowHandle()) {
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    // Null margins mean no frame has been reported yet; the last known one is kept.
    if (!frame.isNull()) {
        frame_ = frame;
    }
    if (frame_ != appliedFrame_) {
        // The frame is known only now, and differs from the one the show assumed: keep the
        // stored outer size.
        appliedFrame_ = frame_;
        // A stored 300 x 200 shown with no assumed frame becomes a client of 298 x 169 once a 2 x
        // 31 frame is reported.
        appliedClient_ = ClientFor(QSize(zoom_.Width, zoom_.Height));
        applying_ = true;
        resize(appliedClient_);
        applying_ = false;
        return;
    }
    const QPoint place = FramePosition(this);
    zoom_.Left = place.x();
    zoom_.Top = place.y();
    // While the window keeps the size its show gave it, the stored outer size stands.
    if (size() != appliedClient_) {
        zoom_.Width = width() + Extent(frame_).width();
        zoom_.Height = height() + Extent(frame_).height();
    }
}

void ZoomWindow::ShowState(Aspect aspect) {
    switch (aspect) {
    case Aspect::ZoomWindow: {
        const bool onTop = zoom_.StaysOnTop();
        if (zoom_.Visible()) {
            applying_ = true;
            // Changing a window flag hides the window in Qt, so it is done only on a real change
            // and before show().
            if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
                setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            }
            appliedFrame_ = Frame();
            appliedClient_ = ClientFor(QSize(zoom_.Width, zoom_.Height));
            resize(appliedClient_);
            PlaceFrame(this, zoom_.Left, zoom_.Top);
            show();
            raise();
            applying_ = false;
        } else {
            // The place as the window manager has it now, for the settings written at the hide.
            Remember();
            applying_ = true;
            hide();
            // The window is already hidden here, so the flag change cannot make it flicker.
            if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
                setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            }
            applying_ = false;
        }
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

void ZoomWindow::ShowPixelPanel(bool shown) {
    panel_->setVisible(shown);
    if (!shown) {
        picture_->SetCrosshair(std::nullopt);
    }
}

void ZoomWindow::ShowPixel(const std::vector<PixelField>& fields, ToolLanguage language, int x,
                           int y, const QString& alsoUsedBy) {
    panel_->ShowFields(fields, language, alsoUsedBy);
    // No fields means no pixel to describe, so the mark goes too.
    picture_->SetCrosshair(fields.empty() ? std::nullopt : zoom_.CellOf(x, y));
}

void ZoomWindow::closeEvent(QCloseEvent* event) {
    // Qt hides the window only after this handler returns, so it still counts as visible while
    // FormClose runs.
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
}

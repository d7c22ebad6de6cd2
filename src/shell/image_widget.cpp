#include "shell/image_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ImageWidget::ImageWidget(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWidget::FitTo(int imageWidth, int imageHeight) {
    const qreal dpr = devicePixelRatioF();
    setFixedSize(int(std::ceil(imageWidth / dpr)), int(std::ceil(imageHeight / dpr)));
}

QSize ImageWidget::ImageSize() const {
    const qreal dpr = devicePixelRatioF();
    return {int(std::lround(width() * dpr)), int(std::lround(height() * dpr))};
}

void ImageWidget::UpdateImageRect(int x, int y, int w, int h) {
    const qreal dpr = devicePixelRatioF();
    update(QRectF(x / dpr, y / dpr, w / dpr, h / dpr).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    // One image pixel per device pixel: no smoothing, no scaling.
    QImage shown = image_;
    shown.setDevicePixelRatio(devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), shown);
}

QPoint ImageWidget::ToImage(const QPointF& p) const {
    const qreal dpr = devicePixelRatioF();
    return {int(std::floor(p.x() * dpr)), int(std::floor(p.y() * dpr))};
}

void ImageWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ToImage(event->position());
    if (onPress) {
        onPress(event->button(), p.x(), p.y());
    }
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToImage(event->position());
    if (onMove) {
        onMove(event->buttons(), p.x(), p.y());
    }
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = ToImage(event->position());
    if (onRelease) {
        onRelease(event->button(), p.x(), p.y());
    }
}

#include "shell/image_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ImageWidget::ImageWidget(const QImage& image, QWidget* parent)
    : ImageWidget([&image]() -> const QImage& { return image; }, parent) {}

ImageWidget::ImageWidget(std::function<const QImage&()> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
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
    QImage shown = image_();
    shown.setDevicePixelRatio(devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), shown);
    if (crosshair_) {
        // In image pixels: a box around the block and lines from it to the edges, white under
        // dashed black so that it shows on any colour.
        const QSize size = ImageSize();
        const QRect c = *crosshair_;
        // Stroked with a pen of one pixel, the box lies on the pixels just around the block.
        const QRect box = c.adjusted(-1, -1, 0, 0);
        const int midX = c.left() + c.width() / 2;
        const int midY = c.top() + c.height() / 2;
        // The lines stop a pixel short of the box.
        const QLine lines[] = {
            {0, midY, c.left() - 3, midY},
            {c.right() + 3, midY, size.width() - 1, midY},
            {midX, 0, midX, c.top() - 3},
            {midX, c.bottom() + 3, midX, size.height() - 1},
        };
        painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
        for (const QPen& pen : {QPen(Qt::white, 1), QPen(Qt::black, 1, Qt::DashLine)}) {
            painter.setPen(pen);
            painter.drawRect(box);
            for (const QLine& line : lines) {
                if (line.p1() != line.p2() && line.dx() >= 0 && line.dy() >= 0) {
                    painter.drawLine(line);
                }
            }
        }
    }
}

void ImageWidget::SetCrosshair(std::optional<QRect> cell) {
    if (cell != crosshair_) {
        crosshair_ = cell;
        update();
    }
}

void ImageWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize) {
        onResize();
    }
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

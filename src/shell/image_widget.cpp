#include "shell/image_widget.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

ImageWidget::ImageWidget(const QImage& image, QWidget* parent)
    : ImageWidget([&image]() -> const QImage& { return image; }, parent) {}

ImageWidget::ImageWidget(std::function<const QImage&()> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWidget::SetScale(int scale) {
    scale_ = std::max(scale, 1);
    update();
}

void ImageWidget::FitTo(int imageWidth, int imageHeight) {
    setFixedSize(SizeAt(imageWidth, imageHeight, scale_));
}

QSize ImageWidget::SizeAt(int imageWidth, int imageHeight, int scale) const {
    const qreal dpr = devicePixelRatioF();
    return {int(std::ceil(qreal(imageWidth) * scale / dpr)),
            int(std::ceil(qreal(imageHeight) * scale / dpr))};
}

QSize ImageWidget::ImageSize() const {
    const qreal dpr = devicePixelRatioF();
    return {int(std::lround(width() * dpr / scale_)), int(std::lround(height() * dpr / scale_))};
}

void ImageWidget::UpdateImageRect(int x, int y, int w, int h) {
    const qreal k = scale_ / devicePixelRatioF();
    update(QRectF(x * k, y * k, w * k, h * k).toAlignedRect().adjusted(-1, -1, 1, 1));
}

namespace {

// Writes the words of `s` to d as opaque pixels, each `z` times, the first only `first` times
// (a block cut at the left), until `count` device pixels are written.
void SpreadRow(uint32_t* d, const uint32_t* s, int64_t z, int64_t first, int64_t count) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    int64_t i = std::min(first, count);
    std::fill(d, d + i, s[0] | kOpaque);
    s += i > 0 ? 1 : 0;
#ifdef __SSE2__
    if (z == 2) {
        // Four words become eight in two stores.
        const __m128i opaque = _mm_set1_epi32(int(kOpaque));
        for (; i + 8 <= count; i += 8, s += 4) {
            const __m128i v =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), _mm_unpackhi_epi32(v, v));
        }
    }
#endif
    for (; i + z <= count; i += z, ++s) {
        std::fill(d + i, d + i + z, *s | kOpaque);
    }
    // A block cut at the right.
    if (i < count) {
        std::fill(d + i, d + count, *s | kOpaque);
    }
}

} // namespace

bool ImageWidget::WriteBlocks(QPainter& painter, const QRect& area, const QRect& pixels) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster ||
        device->devType() != QInternal::Image) {
        return false;
    }
    QImage& target = *static_cast<QImage*>(device);
    // Writing into an image that shares its pixels would detach it from the painter's buffer.
    if (!target.isDetached()) {
        return false;
    }
    const QImage::Format format = target.format();
    const QTransform t = painter.deviceTransform();
    const qreal dpr = devicePixelRatioF();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
        t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) {
        return false;
    }
    const int64_t z = scale_;
    const int64_t ox = int64_t(t.dx());
    const int64_t oy = int64_t(t.dy());
    // The area's device pixels that the image's blocks cover, in the target.
    const QRect blocks(int(ox + pixels.left() * z), int(oy + pixels.top() * z),
                       int(pixels.width() * z), int(pixels.height() * z));
    const QRect deviceArea = QRectF(ox + area.left() * dpr, oy + area.top() * dpr,
                                    area.width() * dpr, area.height() * dpr)
                                 .toAlignedRect()
                                 .intersected(blocks)
                                 .intersected(target.rect());
    if (deviceArea.isEmpty()) {
        return true;
    }
    const int64_t x0 = deviceArea.left() - ox;
    const int64_t count = deviceArea.width();
    int64_t lastRow = -1;
    const uint32_t* previous = nullptr;
    for (int64_t y = deviceArea.top(); y <= deviceArea.bottom(); ++y) {
        auto* d = reinterpret_cast<uint32_t*>(target.scanLine(int(y))) + deviceArea.left();
        const int64_t row = (y - oy) / z;
        if (row == lastRow) {
            // The rows of one block are the same.
            std::memcpy(d, previous, size_t(count) * 4);
        } else {
            const auto* s = reinterpret_cast<const uint32_t*>(image_().constScanLine(int(row)));
            SpreadRow(d, s + x0 / z, z, x0 % z == 0 ? 0 : z - x0 % z, count);
            lastRow = row;
            previous = d;
        }
    }
    return true;
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (scale_ == 1) {
        painter.fillRect(event->rect(), palette().window());
        // One image pixel per device pixel: no smoothing, no scaling.
        QImage shown = image_();
        shown.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(QPointF(0, 0), shown);
    } else {
        // Each image pixel a block of scale x scale device pixels starting on a device pixel,
        // written row by row into the window's image, else through Qt's nearest-neighbour
        // scaling of whole rows: exact blocks either way.
        const qreal dpr = devicePixelRatioF();
        const int64_t z = scale_;
        const qreal k = z / dpr;
        const QRectF covered(0, 0, image_().width() * k, image_().height() * k);
        for (const QRect& area : event->region()) {
            if (!covered.contains(area)) {
                painter.fillRect(area, palette().window());
            }
            // The image pixels whose blocks the area's device pixels touch.
            const int64_t left = std::max<int64_t>(int64_t(std::floor(area.left() * dpr)) / z, 0);
            const int64_t top = std::max<int64_t>(int64_t(std::floor(area.top() * dpr)) / z, 0);
            const int64_t right = std::min<int64_t>(
                (int64_t(std::ceil((area.right() + 1) * dpr)) + z - 1) / z, image_().width());
            const int64_t bottom = std::min<int64_t>(
                (int64_t(std::ceil((area.bottom() + 1) * dpr)) + z - 1) / z, image_().height());
            if (left < right && top < bottom &&
                !WriteBlocks(painter, area,
                             QRect(int(left), int(top), int(right - left), int(bottom - top)))) {
                painter.drawImage(QRectF(left * k, top * k, (right - left) * k, (bottom - top) * k),
                                  image_(), QRectF(left, top, right - left, bottom - top));
            }
        }
    }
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
        painter.scale(scale_ / devicePixelRatioF(), scale_ / devicePixelRatioF());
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
    const qreal k = devicePixelRatioF() / scale_;
    return {int(std::floor(p.x() * k)), int(std::floor(p.y() * k))};
}

QPointF ImageWidget::PointerAt(const QMouseEvent& event) const {
    // Qt hands a widget its position rounded to whole logical pixels, so at a scale factor of 2
    // device pixel 99 comes as 50. The position in the window keeps its fraction: it is the
    // pointer's place whenever it is the same point (an event sent to this widget alone has
    // its own position there).
    const QPointF exact = event.scenePosition() - mapTo(window(), QPointF(0, 0));
    const QPointF rounded = event.position();
    return std::abs(exact.x() - rounded.x()) <= 0.5 && std::abs(exact.y() - rounded.y()) <= 0.5
               ? exact
               : rounded;
}

void ImageWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ToImage(PointerAt(*event));
    if (onPress) {
        onPress(event->button(), p.x(), p.y());
    }
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToImage(PointerAt(*event));
    if (onMove) {
        onMove(event->buttons(), p.x(), p.y());
    }
}

void ImageWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (onLeave) {
        onLeave();
    }
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = ToImage(PointerAt(*event));
    if (onRelease) {
        onRelease(event->button(), p.x(), p.y());
    }
}

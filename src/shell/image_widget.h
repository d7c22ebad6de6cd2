// Shows an image with every image pixel a block of `Scale() x Scale()` device pixels (one device
// pixel by default), also on a screen whose device pixel ratio is not 1, and reports mouse
// events in image pixels.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>

class ImageWidget : public QWidget {
    Q_OBJECT
public:
    ImageWidget(const QImage& image, QWidget* parent);
    // An image that is not always the same one: `image` gives the one to show now.
    ImageWidget(std::function<const QImage&()> image, QWidget* parent);

    // Mouse events in image pixels: button (Qt::MouseButton), x, y.
    std::function<void(Qt::MouseButton, int, int)> onPress;
    std::function<void(Qt::MouseButtons, int, int)> onMove;
    std::function<void(Qt::MouseButton, int, int)> onRelease;
    // The pointer left the widget.
    std::function<void()> onLeave;
    // The widget's size changed.
    std::function<void()> onResize;

    // Device pixels per image pixel along each side; FitTo gives the widget its size for it.
    void SetScale(int scale);
    int Scale() const { return scale_; }
    // Sizes the widget so that the image fills it at the scale.
    void FitTo(int imageWidth, int imageHeight);
    // The widget's size for an image of that size at that scale.
    QSize SizeAt(int imageWidth, int imageHeight, int scale) const;
    // Repaints the rectangle given in image pixels.
    void UpdateImageRect(int x, int y, int w, int h);
    // The widget's size in image pixels.
    QSize ImageSize() const;
    // Marks the block of image pixels `cell` with a crosshair drawn over the image (the image
    // itself never holds it); nothing takes the mark away.
    void SetCrosshair(std::optional<QRect> cell);
    const std::optional<QRect>& Crosshair() const { return crosshair_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint ToImage(const QPointF& p) const;
    // Where the pointer of the event is in the widget, to a fraction of a logical pixel.
    QPointF PointerAt(const QMouseEvent& event) const;
    // Writes the blocks of the image's `pixels` under `area` (widget coordinates) straight into
    // the image the painter paints into, where it paints into one without a transform of its
    // own: one pass over the device pixels, not Qt's scaled copy. False where it cannot.
    bool WriteBlocks(QPainter& painter, const QRect& area, const QRect& pixels);

    std::function<const QImage&()> image_;
    int scale_ = 1;
    std::optional<QRect> crosshair_;
};

// Shows an image pixel for pixel, also on a screen whose device pixel ratio is not 1, and
// reports mouse events in image pixels.
#pragma once

#include <QImage>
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
    // The widget's size changed.
    std::function<void()> onResize;

    // Sizes the widget so that one image pixel is one device pixel.
    void FitTo(int imageWidth, int imageHeight);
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
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint ToImage(const QPointF& p) const;

    std::function<const QImage&()> image_;
    std::optional<QRect> crosshair_;
};

// Outlines and marks of the hand-out report, and the outlines of a comparison's changes, drawn
// over the view: a transparent widget on top of it, so that the view's image (and the
// magnifier, and kelvane-render) never holds them.
#pragma once

#include "authoring/finding.h"
#include "base/bitmap.h"
#include "shell/image_widget.h"

#include <QColor>
#include <QWidget>
#include <vector>

class ReportOverlay : public QWidget {
    Q_OBJECT
public:
    // Lies over `view` and follows its size and scale; lets every mouse event through to it.
    // Outlines are drawn dashed in `dashes` over black.
    explicit ReportOverlay(ImageWidget* view, QColor dashes = Qt::yellow);

    // Rectangles and pixels in view pixels: outlines of what draws a file, outlines of where a
    // file without pixels would draw (in a style of their own), marked pixels. Empty lists
    // clear the overlay.
    void Show(std::vector<Rect> outlines, std::vector<Rect> absentOutlines,
              std::vector<Point> marks);
    const std::vector<Rect>& Outlines() const { return outlines_; }
    const std::vector<Rect>& AbsentOutlines() const { return absentOutlines_; }
    const std::vector<Point>& Marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ImageWidget* view_;
    QColor dashes_;
    std::vector<Rect> outlines_;
    std::vector<Rect> absentOutlines_;
    std::vector<Point> marks_;
};

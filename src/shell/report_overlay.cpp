#include "shell/report_overlay.h"

#include <QEvent>
#include <QPainter>

ReportOverlay::ReportOverlay(ImageWidget* view, QColor dashes)
    : QWidget(view->parentWidget()), view_(view), dashes_(dashes) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view->geometry());
    view->installEventFilter(this);
    raise();
}

void ReportOverlay::Show(std::vector<Rect> outlines, std::vector<Rect> absentOutlines,
                         std::vector<Point> marks) {
    outlines_ = std::move(outlines);
    absentOutlines_ = std::move(absentOutlines);
    marks_ = std::move(marks);
    update();
}

bool ReportOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        setGeometry(view_->geometry());
    }
    return false;
}

void ReportOverlay::paintEvent(QPaintEvent*) {
    if (outlines_.empty() && absentOutlines_.empty() && marks_.empty()) {
        return;
    }
    QPainter painter(this);
    // Drawn in view pixels, as the view shows its image: each view pixel a block of device
    // pixels, so that an outline is one view pixel wide at every view size.
    const qreal k = view_->Scale() / devicePixelRatioF();
    painter.scale(k, k);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A solid line under a broken one of another colour shows on any skin: black under dashes
    // (yellow for the report, cyan for a comparison) around what draws the file, white under red
    // dots around where a file without pixels would draw.
    // Enlarged, a line is a view pixel wide: through the middle of the pixels it lies on.
    const qreal middle = view_->Scale() > 1 ? 0.5 : 0;
    auto outline = [&](const std::vector<Rect>& rects, const QColor& under, const QPen& over) {
        for (const Rect& r : rects) {
            const QRectF box(r.Left - 1 + middle, r.Top - 1 + middle, r.Right - r.Left + 1,
                             r.Bottom - r.Top + 1);
            painter.setPen(QPen(under, 1));
            painter.drawRect(box);
            painter.setPen(over);
            painter.drawRect(box);
        }
    };
    outline(outlines_, Qt::black, QPen(dashes_, 1, Qt::DashLine));
    outline(absentOutlines_, Qt::white, QPen(Qt::red, 1, Qt::DotLine));
    for (const Point& p : marks_) {
        painter.fillRect(QRect(p.x, p.y, 1, 1), Qt::cyan);
    }
}

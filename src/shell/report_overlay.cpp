#include "shell/report_overlay.h"

#include <QEvent>
#include <QPainter>

ReportOverlay::ReportOverlay(QWidget* view, QColor dashes)
    : QWidget(view->parentWidget()), view_(view), dashes_(dashes) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view->geometry());
    view->installEventFilter(this);
    raise();
}

void ReportOverlay::Show(std::vector<Rect> outlines, std::vector<Point> marks) {
    outlines_ = std::move(outlines);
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
    if (outlines_.empty() && marks_.empty()) {
        return;
    }
    QPainter painter(this);
    // Drawn in view pixels, as the view shows its image: one view pixel per device pixel.
    const qreal dpr = devicePixelRatioF();
    painter.scale(1 / dpr, 1 / dpr);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Rect& r : outlines_) {
        const QRect box(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
        // A black line under a dashed yellow one shows on any skin.
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(box);
        QPen dashed(dashes_, 1, Qt::DashLine);
        painter.setPen(dashed);
        painter.drawRect(box);
    }
    for (const Point& p : marks_) {
        painter.fillRect(QRect(p.x, p.y, 1, 1), Qt::cyan);
    }
}

#include "shell/elided_label.h"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(4, 1, 4, 1);
    // The label takes the width it is given and the height of one row, text or none.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().height() + 2);
}

void ElidedLabel::SetLine(const QString& text, const QString& tooltip) {
    line_ = text;
    setToolTip(tooltip.isEmpty() ? text : tooltip);
    Cut();
}

bool ElidedLabel::Fits(const QString& text) const {
    return fontMetrics().horizontalAdvance(text) <= contentsRect().width();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Cut();
}

void ElidedLabel::Cut() {
    setText(fontMetrics().elidedText(line_, Qt::ElideRight, contentsRect().width()));
}

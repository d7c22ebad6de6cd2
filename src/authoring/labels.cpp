/*
 * Measures and draws one-line labels with a single shared font, so the height and width a caller
 * lays out with come from the same face DrawLabel paints with.
 */
#include "authoring/labels.h"

#include "base/ansi.h"
#include "compose/text_layer.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace {

const QFont& LabelFont() {
    // 9 points at 96 pixels per inch: the 12-pixel face of the viewer's own windows, made once.
    static const QFont font = TextFont(Sjis(u8"ＭＳ Ｐゴシック"), 9);
    return font;
}

} // namespace

int LabelHeight() {
    return QFontMetrics(LabelFont()).height();
}

int LabelWidth(const QString& text) {
    return QFontMetrics(LabelFont()).horizontalAdvance(text);
}

void DrawLabel(QImage& picture, int x, int y, int width, const QString& text) {
    QPainter painter(&picture);
    painter.setClipRect(x, y, width, LabelHeight());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QFont& font = LabelFont();
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kLabelColour));
    // drawText takes `y` as the baseline, so the ascent is added to put the top of the line at
    // `y`.
    painter.drawText(QPointF(x, y + QFontMetrics(font).ascent()), text);
}

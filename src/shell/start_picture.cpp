/*
 * Writes four lines of text onto a copy of the art, the third being the menu path handed in by the
 * caller. PlainCaption strips the mnemonic from a menu caption.
 */
#include "shell/start_picture.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

QString PlainCaption(const QString& caption) {
    QString plain = caption;
    // The bracketed form goes first: otherwise "(&F)" would become "(F)" and stay. The second step
    // also turns "&&" into "&".
    plain.remove(QRegularExpression(R"(\(&[^)]\))"));
    plain.replace(QRegularExpression("&(.)"), "\\1");
    return plain;
}

QImage StartPicture(const QImage& art, ToolLanguage language, const QString& menuPath) {
    if (art.isNull()) {
        return {};
    }
    QImage picture = art.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    // Hard edges, as the art has them, which stay crisp when the view is enlarged.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    struct Line {
        int top;
        QColor colour;
        QString text;
    };
    const Line lines[] = {
        {88, QColor(180, 192, 232), ToolTextOf(ToolText::StartSubtitle, language)},
        {136, Qt::white, ToolTextOf(ToolText::StartBegin, language)},
        {160, QColor(248, 208, 64), menuPath},
        {188, QColor(170, 176, 204), ToolTextOf(ToolText::StartDrop, language)},
    };
    for (const Line& line : lines) {
        painter.setPen(line.colour);
        // Starting at 30 with 40 taken off the width leaves 10 pixels free at the right.
        painter.drawText(QRect(30, line.top, picture.width() - 40, 24),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
    }
    return picture;
}

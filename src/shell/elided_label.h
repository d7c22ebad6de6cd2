// A status line of one row: its text cut at the label's width with an ellipsis, so that a long
// text never widens the window, and the whole text as a tooltip.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent);

    // Shows `text`, cut to the width; the tooltip is `tooltip`, or the whole text without one.
    void SetLine(const QString& text, const QString& tooltip = {});
    // The whole text.
    const QString& Line() const { return line_; }
    // Whether `text` fits the label's width uncut.
    bool Fits(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Cut();

    QString line_;
};

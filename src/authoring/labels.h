// One line of text on the pictures Kelvane writes for people (the contact sheet, the picture of
// a comparison): the interface's gothic face at 12 pixels, without antialiasing, so that the
// same input always gives the same pixels.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// The background of those pictures and the colour of their labels, as pixel words.
constexpr uint32_t kSheetBackground = 0xE4E4E4;
constexpr uint32_t kLabelColour = 0x000000;

// The height of a label's line, and the width of a text on it.
int LabelHeight();
int LabelWidth(const QString& text);

// Writes `text` with the top-left of its line at (x, y), cut off `width` pixels to the right
// and at the picture's edges.
void DrawLabel(QImage& picture, int x, int y, int width, const QString& text);

// The picture of a comparison for people: the older view, the newer view, and the newer view
// dimmed with every changed pixel marked, side by side, each under its label.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// The colour of a changed pixel on the dimmed view, a pixel word. Skin bitmaps are reduced to
// 5 bits of red, so their red is one of 32 levels whose low three bits repeat the top three
// (0xF8 becomes 0xFF); 0xF8 is none of them. And the dimmed view is reduced the same way after
// dimming, with every channel between 0x40 and 0xBF: no pixel of it can have this colour,
// whatever drew it (a bitmap, a text, a background picture).
constexpr uint32_t kChangeMark = 0xF80000;

// The newer view dimmed (each channel halved towards the middle grey, then reduced to 5-6-5
// bits), with kChangeMark wherever the two views differ; as large as the larger of them, a
// pixel that only one of them covers counting as changed.
QImage MarkedChanges(const QImage& newer, const QImage& older);

// The three panels side by side on the sheet background, labelled "old: <older name>",
// "new: <newer name>" and "changes: N pixels".
QImage ComparisonPicture(const QImage& newer, const QImage& older, const QString& newerName,
                         const QString& olderName);

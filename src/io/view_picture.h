// The view written as a PNG file, by Tools > Export picture and by kelvane-render --out alike:
// the view's own pixels, never what the shell draws over them.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <optional>

// The resolution written into the file: 96 dots per inch, whatever the screen.
constexpr int kViewPictureDotsPerMeter = 3780;

// Whether `file` is there but is no regular file (a FIFO, a folder, a device): such a path is
// never written, since opening a FIFO would wait for a reader forever.
bool IsNoRegularFile(const std::filesystem::path& file);

// Writes `view` to `file` as PNG, through a new file that replaces the old one only once it is
// complete. Nothing when written, else why not.
std::optional<QString> WriteViewPicture(const QImage& view, const std::filesystem::path& file);

// Reads a JPEG picture (the background of the view) through libjpeg.
#pragma once

#include <QImage>
#include <filesystem>
#include <stdexcept>

// The picture could not be read; the message names the file and says why.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture as a Format_RGB32 image. Raises JpegError for a missing, empty or damaged file,
// for one larger than the limits of limits.h (file size and pixels, both checked before
// anything is allocated), for one with more progressive scans than the limit and for one that
// ends before its picture does ("cut short").
QImage ReadJpeg(const std::filesystem::path& path);

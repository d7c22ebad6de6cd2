// One slot of the skin file table: the bitmap loaded for one entry of the file lists.
#pragma once

#include "base/bitmap.h"
#include "base/read_fault.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// The file could not be read as a bitmap. `what()` says why, for logs and the command-line
// tool, and Fault() as a code for the author tools; the viewer's messages show neither.
class BMPFileError : public std::runtime_error {
public:
    explicit BMPFileError(const std::string& why, ReadFault fault = {})
        : std::runtime_error(why), fault_(fault) {}
    const ReadFault& Fault() const { return fault_; }

private:
    ReadFault fault_;
};

class SkinFile {
public:
    // The bitmap; null until the slot is first loaded, never null after a load attempt (an
    // unreadable file leaves an empty 0 x 0 bitmap). A bitmap whose pixels the load left for
    // later is decoded here on the first call, from the bytes the load read, so that every
    // caller sees the same pixels whenever it asks.
    const QImage* Bitmap() const {
        if (!pixels_) {
            return nullptr;
        }
        if (pixels_->decode) {
            // Dropped at once: it holds the file's bytes, which are not needed again.
            std::function<QImage()> decode = std::exchange(pixels_->decode, nullptr);
            try {
                pixels_->image = decode();
            } catch (const BMPFileError& e) {
                pixels_->failure = e;
            }
        }
        return &pixels_->image;
    }

    // Why the pixels left for later could not be decoded when Bitmap() first asked for them
    // (damage that only reading the whole file tells), as the load tells a file it cannot read:
    // what() without the file's path. Null before that and for a bitmap that could be decoded.
    const BMPFileError* LateFailure() const {
        return pixels_ && pixels_->failure ? &*pixels_->failure : nullptr;
    }

    // Whether the pixels wait for Bitmap() to decode them.
    bool Waiting() const { return pixels_ && pixels_->decode; }

    // Holds `bitmap` as it is.
    void Hold(QImage bitmap) {
        pixels_ = std::make_shared<Pixels>();
        pixels_->image = std::move(bitmap);
    }

    // Holds the bitmap that `decode` makes, called once, when Bitmap() is first asked for.
    // Copies of the slot share it: whichever asks first decodes it for all. A `decode` that
    // raises BMPFileError leaves the bitmap empty, and LateFailure says why.
    void Defer(std::function<QImage()> decode) {
        pixels_ = std::make_shared<Pixels>();
        pixels_->decode = std::move(decode);
    }

    // {0, 0, width, height} of the loaded bitmap; written only after the file was read.
    Rect Bounds;

private:
    struct Pixels {
        std::function<QImage()> decode;
        QImage image;
        std::optional<BMPFileError> failure;
    };
    std::shared_ptr<Pixels> pixels_;
};

// Bits of the check code that LoadSkinBitmap throws (as a plain int) when a readable file
// breaks a rule.
constexpr int BadDepth = 1;
constexpr int BadSize = 2;

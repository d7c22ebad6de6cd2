#include "io/jpeg_reader.h"

#include "base/limits.h"
#include "io/text_file.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <string>

// The message codes; it needs jpeglib.h before it.
#include <jerror.h>

// libjpeg reports errors through a callback that must not return. It jumps back with longjmp
// into the small C-style steps below, which hold no object with a destructor; ReadJpeg turns
// their failure into a JpegError after they have returned.

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager err;
    jpeg_progress_mgr progress;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A file that ends early is refused: libjpeg only warns and fills the missing rest with grey.
// Other warnings (a doubtful scan order, stray bytes) are not shown; the picture goes on.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "the file is cut short");
        std::longjmp(err->jump, 1);
    }
}

// A progressive file may hold any number of scans, each costing a pass over the whole picture.
void OnProgress(j_common_ptr cinfo) {
    const auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (info->input_scan_number > limits::kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d progressive scans",
                      limits::kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

bool Create(Decoder& d) {
    d.info.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = OnError;
    d.err.pub.emit_message = OnMessage;
    if (setjmp(d.err.jump)) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = OnProgress;
    d.info.progress = &d.progress;
    return true;
}

bool ReadHeader(Decoder& d, const unsigned char* data, unsigned long size) {
    if (setjmp(d.err.jump)) {
        return false;
    }
    jpeg_mem_src(&d.info, data, size);
    jpeg_read_header(&d.info, TRUE);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

// Decodes into rows of four bytes a pixel: blue, green, red, 0xFF (or C, M, Y, K).
bool ReadPixels(Decoder& d, unsigned char* bits, size_t stride) {
    if (setjmp(d.err.jump)) {
        return false;
    }
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = bits + size_t(d.info.output_scanline) * stride;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// CMYK to pixel words. Files written by Adobe's programs store the inks inverted.
void CmykToRgb(QImage& img, bool inverted) {
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t p = row[x];
            uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, ye = (p >> 16) & 0xFF, k = p >> 24;
            if (!inverted) {
                c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            }
            row[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (ye * k / 255);
        }
    }
}

class DecoderGuard {
public:
    explicit DecoderGuard(Decoder& d) : d_(d) {}
    ~DecoderGuard() { jpeg_destroy_decompress(&d_.info); }
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;

private:
    Decoder& d_;
};

} // namespace

QImage ReadJpeg(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::string bytes;
    try {
        bytes = ReadFileBytes(path, limits::kMaxJpegFileBytes);
    } catch (const FileReadError& e) {
        throw JpegError(e.what());
    }
    if (bytes.empty()) {
        throw JpegError(name + ": the file is empty");
    }

    Decoder d{};
    if (!Create(d)) {
        throw JpegError(name + ": " + d.err.message);
    }
    const DecoderGuard guard(d);
    if (!ReadHeader(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        throw JpegError(name + ": " + d.err.message);
    }

    const int64_t width = d.info.output_width, height = d.info.output_height;
    if (width <= 0 || height <= 0) {
        throw JpegError(name + ": the picture has no pixels");
    }
    if (width > limits::kMaxBitmapSide || height > limits::kMaxBitmapSide ||
        width * height > limits::kMaxBitmapPixels) {
        throw JpegError(name + ": the picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels is larger than this program accepts");
    }
    QImage img(int(width), int(height), QImage::Format_RGB32);
    if (img.isNull()) {
        throw JpegError(name + ": out of memory for " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    }
    if (!ReadPixels(d, img.bits(), size_t(img.bytesPerLine()))) {
        throw JpegError(name + ": " + d.err.message);
    }
    if (d.info.out_color_space == JCS_CMYK) {
        CmykToRgb(img, d.info.saw_Adobe_marker);
    }
    return img;
}

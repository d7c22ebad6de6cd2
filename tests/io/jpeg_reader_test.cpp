#include "base/bitmap.h"
#include "base/limits.h"
#include "io/jpeg_reader.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

#include <QImageWriter>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Pictures are written by QtGui's JPEG plugin, which the program itself never uses.
bool CanWriteJpeg() {
    return QImageWriter::supportedImageFormats().contains("jpeg");
}

std::string JpegBytes(const TempDir& dir, const QImage& img, bool progressive = false) {
    const std::filesystem::path path = dir / "written.jpg";
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return ReadAll(path);
}

// Four quadrants: red, green, blue, white.
QImage Quadrants(int w, int h) {
    QImage img = NewBitmap(w, h, 0xFF0000);
    FillRect(img, {w / 2, 0, w, h / 2}, 0x00FF00);
    FillRect(img, {0, h / 2, w / 2, h}, 0x0000FF);
    FillRect(img, {w / 2, h / 2, w, h}, 0xFFFFFF);
    return img;
}

struct Segment {
    uint8_t marker;
    size_t start; // the 0xFF of the marker
    size_t end;   // after the segment, and after the entropy-coded data of a scan
};

// The marker segments of a JPEG stream, up to the end-of-image marker.
std::vector<Segment> Segments(const std::string& s) {
    std::vector<Segment> segments;
    size_t at = 2; // after SOI
    while (at + 4 <= s.size() && uint8_t(s[at]) == 0xFF) {
        const uint8_t marker = uint8_t(s[at + 1]);
        if (marker == 0xD9) {
            break;
        }
        size_t end = at + 2 + (uint8_t(s[at + 2]) << 8 | uint8_t(s[at + 3]));
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker other than a stuffed 0 or a restart.
            while (end + 1 < s.size() &&
                   !(uint8_t(s[end]) == 0xFF && s[end + 1] != 0 &&
                     (uint8_t(s[end + 1]) < 0xD0 || uint8_t(s[end + 1]) > 0xD7))) {
                ++end;
            }
        }
        segments.push_back({marker, at, end});
        at = end;
    }
    return segments;
}

TEST(ReadJpeg, ReadsAPictureAsPixelWords) {
    if (!CanWriteJpeg()) {
        GTEST_SKIP() << "QtGui has no JPEG plugin here to write the test pictures";
    }
    TempDir dir;
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const auto path = dir.Write("p.jpg", JpegBytes(dir, Quadrants(64, 48), progressive));
        const QImage img = ReadJpeg(path);
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
        ASSERT_EQ(img.size(), QSize(64, 48));
        // JPEG is lossy: the middle of each quadrant is close to its colour.
        const QImage expected = Quadrants(64, 48);
        for (auto [x, y] : {std::pair{16, 12}, {48, 12}, {16, 36}, {48, 36}}) {
            EXPECT_TRUE(
                SameImage(img.copy(x - 2, y - 2, 4, 4), expected.copy(x - 2, y - 2, 4, 4), 8));
        }
        // libjpeg through Qt's own reader decodes the same file to the same pixels.
        EXPECT_TRUE(SameImage(img, QImage(QString::fromStdString(path.string())), 2));
    }
}

TEST(ReadJpeg, ReadsGreyscalePictures) {
    if (!CanWriteJpeg()) {
        GTEST_SKIP() << "QtGui has no JPEG plugin here to write the test pictures";
    }
    TempDir dir;
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(0x60);
    const QImage img = ReadJpeg(dir.Write("g.jpg", JpegBytes(dir, grey)));
    EXPECT_TRUE(PixelsAre(img, 3, 3, 1, 1, {0x606060}));
}

// A file that ends before its picture does is refused, not shown with its missing part grey:
// cut inside the data of the only scan, or, for a progressive file, between two scans or inside
// the last one.
TEST(ReadJpeg, RefusesAFileCutShort) {
    if (!CanWriteJpeg()) {
        GTEST_SKIP() << "QtGui has no JPEG plugin here to write the test pictures";
    }
    TempDir dir;
    for (bool progressive : {false, true}) {
        const std::string bytes = JpegBytes(dir, Quadrants(64, 48), progressive);
        const std::vector<Segment> segments = Segments(bytes);
        ASSERT_FALSE(segments.empty());
        const Segment& last = segments.back();
        ASSERT_EQ(last.marker, 0xDA);
        std::vector<size_t> cuts = {(last.start + last.end) / 2};
        if (progressive) {
            cuts.push_back(last.start);
        }
        for (size_t cut : cuts) {
            SCOPED_TRACE((progressive ? "progressive, cut at " : "baseline, cut at ") +
                         std::to_string(cut));
            const auto path = dir.Write("cut picture.jpg", bytes.substr(0, cut));
            try {
                ReadJpeg(path);
                ADD_FAILURE() << "accepted";
            } catch (const JpegError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("cut picture.jpg"), std::string::npos) << what;
                EXPECT_NE(what.find("cut short"), std::string::npos) << what;
            }
        }
    }
}

TEST(ReadJpeg, RefusesBadFilesWithAReasonNamingTheFile) {
    if (!CanWriteJpeg()) {
        GTEST_SKIP() << "QtGui has no JPEG plugin here to write the test pictures";
    }
    TempDir dir;
    const std::string good = JpegBytes(dir, Quadrants(64, 48));
    const std::string progressive = JpegBytes(dir, Quadrants(64, 48), true);

    // Claims 65000 x 65000 pixels in its frame header.
    std::string huge = good;
    for (const Segment& s : Segments(good)) {
        if (s.marker == 0xC0) {
            huge.replace(s.start + 5, 4, "\xFD\xE8\xFD\xE8");
        }
    }
    // The last scan of a progressive file repeated: libjpeg only warns about the repeats and
    // would make a pass over the picture for each.
    std::string manyScans = progressive;
    const std::vector<Segment> segments = Segments(progressive);
    ASSERT_FALSE(segments.empty());
    const Segment& last = segments.back();
    ASSERT_EQ(last.marker, 0xDA);
    const std::string scan = progressive.substr(last.start, last.end - last.start);
    std::string repeats;
    for (int i = 0; i < limits::kMaxJpegScans + 10; ++i) {
        repeats += scan;
    }
    manyScans.insert(last.end, repeats);

    struct Case {
        const char* name;
        std::optional<std::string> bytes; // nothing: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "cannot open"},
        {"empty", "", "empty"},
        {"not a JPEG", "BM and a bitmap", "Not a JPEG"},
        {"cut inside the header", good.substr(0, 30), "cut short"},
        {"huge dimensions", huge, "larger than"},
        {"too many scans", manyScans, "scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / "bad picture.jpg";
        std::filesystem::remove(path);
        if (c.bytes) {
            dir.Write("bad picture.jpg", *c.bytes);
        }
        try {
            ReadJpeg(path);
            ADD_FAILURE() << "accepted";
        } catch (const JpegError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("bad picture.jpg"), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

// A picture within the limits whose pixels memory cannot hold is a damaged file too, named in
// the message. A child process runs it with its address space capped below the 256 MB needed.
TEST(ReadJpeg, RefusesAPictureThatMemoryCannotHold) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run with a capped address space";
#endif
    if (!CanWriteJpeg()) {
        GTEST_SKIP() << "QtGui has no JPEG plugin here to write the test pictures";
    }
    TempDir dir;
    const std::string good = JpegBytes(dir, Quadrants(64, 48));
    // Claims 8000 x 8000 pixels, 64 million: just within the limit.
    std::string big = good;
    for (const Segment& s : Segments(good)) {
        if (s.marker == 0xC0) {
            big.replace(s.start + 5, 4, "\x1F\x40\x1F\x40");
        }
    }
    const std::filesystem::path path = dir.Write("big picture.jpg", big);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        int64_t kib = 0;
        while (std::getline(status, line)) {
            if (line.starts_with("VmSize:")) {
                kib = std::stoll(line.substr(7));
            }
        }
        const rlim_t cap = rlim_t(kib + 64 * 1024) * 1024;
        const rlimit limit{cap, cap};
        if (kib == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(2);
        }
        try {
            ReadJpeg(path);
        } catch (const JpegError& e) {
            const std::string what = e.what();
            _exit(what.find("big picture.jpg") != std::string::npos &&
                          what.find("out of memory") != std::string::npos
                      ? 0
                      : 3);
        } catch (...) {
            _exit(4);
        }
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader crashed";
    // 3: another message, 4: another exception, 5: the picture was read.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The size limit is checked before a byte is read: the file here is sparse.
TEST(ReadJpeg, RefusesFilesOverTheSizeLimit) {
    TempDir dir;
    const auto path = dir.Write("big.jpg", "\xFF\xD8");
    std::filesystem::resize_file(path, uintmax_t(limits::kMaxJpegFileBytes) + 1);
    try {
        ReadJpeg(path);
        ADD_FAILURE() << "accepted";
    } catch (const JpegError& e) {
        EXPECT_NE(std::string(e.what()).find("larger"), std::string::npos) << e.what();
    }
}

} // namespace

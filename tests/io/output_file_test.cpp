// Every output is written through a new file beside its target, refuses what it must not
// replace, and writes pictures as lossless PNG at 96 dots per inch.
#include "io/output_file.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every file in `dir`, so that a temporary one left behind shows.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A picture with every kind of content a view has: flat fills, edges, noise.
QImage Picture(QImage::Format format) {
    QImage image(37, 23, format);
    uint32_t seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = seed >> 8;
            image.setPixel(x, y, x < 10 ? 0xFF00FF00u : y < 5 ? 0x80FF0000u | x : noise);
        }
    }
    return image;
}

// Skin art: flat fills inside frames, which the encoder treats otherwise than noise.
QImage Art(QImage::Format format) {
    QImage image(64, 40, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool frame = x % 16 == 0 || y % 10 == 0;
            image.setPixel(x, y, frame ? 0xFF202020u : 0xC0FF00FFu - uint32_t(x / 16));
        }
    }
    return image;
}

// A picture big enough to be judged as a whole: random pixels, or skin art of flat fills
// inside frames with a shaded band.
QImage Large(bool noise, QImage::Format format) {
    QImage image(420, 300, format);
    uint32_t seed = 11;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool frame = x % 60 == 0 || y % 50 == 0;
            const uint32_t art = frame    ? 0xFF202020u
                                 : y < 20 ? 0xFF000000u | uint32_t(x) << 8
                                          : 0xC0FF00FFu - uint32_t(x / 60);
            image.setPixel(x, y, noise ? seed ^ (seed >> 13) : art);
        }
    }
    return image;
}

// CRC-32 as PNG defines it, bit by bit.
uint32_t Crc(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) {
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

uint32_t BigEndian(std::string_view bytes) {
    return uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16 |
           uint32_t(uint8_t(bytes[2])) << 8 | uint32_t(uint8_t(bytes[3]));
}

// The chunk types of a PNG file in order, each checked for its length and CRC; "bad" where one
// is wrong.
std::vector<std::string> Chunks(std::string_view png) {
    std::vector<std::string> types;
    if (!png.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) {
        return {"bad"};
    }
    for (size_t at = 8; at < png.size();) {
        if (png.size() - at < 12 || png.size() - at - 12 < BigEndian(png.substr(at))) {
            types.push_back("bad");
            break;
        }
        const size_t length = BigEndian(png.substr(at));
        const std::string_view typeAndData = png.substr(at + 4, 4 + length);
        types.push_back(Crc(typeAndData) == BigEndian(png.substr(at + 8 + length))
                            ? std::string(typeAndData.substr(0, 4))
                            : "bad");
        at += 12 + length;
    }
    return types;
}

} // namespace

TEST(OutputPng, IsLosslessDeterministicAnd96Dpi) {
    for (const QImage& image : {Picture(QImage::Format_RGB32), Picture(QImage::Format_ARGB32),
                                Art(QImage::Format_RGB32), Art(QImage::Format_ARGB32)}) {
        const QImage::Format format = image.format();
        const std::string png = EncodePng(image);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(EncodePng(image), png);
        QImage read;
        ASSERT_TRUE(
            read.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
        EXPECT_EQ(read.hasAlphaChannel(), format == QImage::Format_ARGB32);
        EXPECT_EQ(read.convertToFormat(format), image);
        EXPECT_EQ(read.dotsPerMeterX(), kViewPictureDotsPerMeter);
        EXPECT_EQ(read.dotsPerMeterY(), kViewPictureDotsPerMeter);
    }
    EXPECT_EQ(EncodePng(QImage()), "");
}

TEST(OutputPng, StoresNoiseCompressesArtAndWritesValidChunks) {
    struct Case {
        bool noise;
        QImage::Format format;
    };
    const Case cases[] = {{true, QImage::Format_RGB32},
                          {true, QImage::Format_ARGB32},
                          {false, QImage::Format_RGB32},
                          {false, QImage::Format_ARGB32}};
    TempDir dir;
    for (const Case& c : cases) {
        const QImage image = Large(c.noise, c.format);
        const bool alpha = c.format == QImage::Format_ARGB32;
        const std::string png = EncodePng(image);
        // The file holds every row behind its filter byte.
        const size_t rows = size_t(image.height()) * (1 + size_t(image.width()) * (alpha ? 4 : 3));
        if (c.noise) {
            // Stored: every byte of the rows, in more than one IDAT chunk.
            EXPECT_GT(png.size(), rows) << alpha;
            EXPECT_LT(png.size(), rows + rows / 100) << alpha;
        } else {
            EXPECT_LT(png.size(), rows / 20) << alpha;
        }
        std::vector<std::string> chunks = Chunks(png);
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_EQ(std::vector(chunks.begin(), chunks.begin() + 2),
                  (std::vector<std::string>{"IHDR", "pHYs"}));
        EXPECT_EQ(chunks.back(), "IEND");
        const ptrdiff_t idat = std::count(chunks.begin(), chunks.end(), "IDAT");
        EXPECT_EQ(idat, ptrdiff_t(chunks.size() - 3)) << testing::PrintToString(chunks);
        EXPECT_GE(idat, c.noise ? 2 : 1);
        QImage read;
        ASSERT_TRUE(
            read.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
        EXPECT_EQ(read.convertToFormat(c.format), image) << c.noise << alpha;
        // Written to a file, the same bytes.
        const std::filesystem::path target = dir / "picture.png";
        ASSERT_EQ(WritePng(image, target), std::nullopt);
        EXPECT_EQ(ReadAll(target), png);
    }
}

TEST(OutputFile, ReplacesTheTargetOnlyWhenWholeAndLeavesNothingBehind) {
    TempDir dir;
    const std::filesystem::path target = dir.Write("out.json", "old");
    ::chmod(target.c_str(), 0640);
    // A hard link of the target keeps the old bytes: the new ones went into a new file.
    std::filesystem::create_hard_link(target, dir / "link.json");
    EXPECT_EQ(WriteOutput(target, "new"), std::nullopt);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(dir / "link.json"), "old");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Not committed: the target stays as it was and the temporary file goes.
    {
        OutputFile out(target);
        ASSERT_EQ(out.Failure(), std::nullopt);
        EXPECT_TRUE(out.Write("half"));
    }
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"link.json", "out.json"}));

    const std::optional<OutputFailure> failure = WriteOutput(dir / "no" / "such.json", "x");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, OutputFailure::Kind::Error);
    EXPECT_EQ(OutputFailureText("such.json", *failure),
              "cannot write such.json: No such file or directory");
}

TEST(OutputFile, RefusesWhatIsNoRegularFileAndEveryProtectedFileThroughLinks) {
    TempDir dir;
    const std::filesystem::path input = dir.Write("skin/a.bmp", "BM");
    std::filesystem::create_hard_link(input, dir / "hard.bmp");
    std::filesystem::create_symlink(input, dir / "soft.bmp");
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProtectedFiles inputs;
    inputs.Add(input);
    inputs.Add(dir / "gone.txt");
    const std::filesystem::path other = dir.Write("other.png", "o");

    struct Case {
        std::filesystem::path target;
        std::optional<OutputFailure::Kind> refusal;
    };
    const Case cases[] = {
        {input, OutputFailure::Kind::ReadByRun},
        {dir / "hard.bmp", OutputFailure::Kind::ReadByRun},
        {dir / "soft.bmp", OutputFailure::Kind::ReadByRun},
        {dir / "skin/../skin/a.bmp", OutputFailure::Kind::ReadByRun},
        {fifo, OutputFailure::Kind::NotRegularFile},
        {dir / "skin", OutputFailure::Kind::NotRegularFile},
        {"/dev/null", OutputFailure::Kind::NotRegularFile},
        {other, std::nullopt},
        {dir / "gone.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<OutputFailure> refused = RefusedTarget(c.target, &inputs);
        ASSERT_EQ(refused.has_value(), c.refusal.has_value()) << c.target;
        if (!refused) {
            continue;
        }
        EXPECT_EQ(refused->kind, *c.refusal) << c.target;
        // The writers refuse it as well, and write nothing anywhere.
        EXPECT_EQ(WriteOutput(c.target, "new", &inputs)->kind, *c.refusal) << c.target;
        EXPECT_EQ(WritePng(Picture(QImage::Format_RGB32), c.target, &inputs)->kind, *c.refusal);
    }
    EXPECT_EQ(ReadAll(input), "BM");
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"fifo", "hard.bmp", "other.png", "skin", "soft.bmp"}));
    EXPECT_EQ(OutputFailureText("a.bmp", {OutputFailure::Kind::ReadByRun, {}}),
              "a.bmp is a file this run reads");
    EXPECT_EQ(OutputFailureText("fifo", {OutputFailure::Kind::NotRegularFile, {}}),
              "fifo is not a regular file");
}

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

/*
 * Runs bitmaps through header reading, decoding, quantising and loading into a slot, and compares
 * the result with pictures worked out here. The wanted picture is built in the order the data
 * loses detail: first what the file's depth keeps, then what the quantiser keeps. The loader
 * throws an int for a broken depth or size rule after it has filled the slot, but a BMPFileError
 * for a file it cannot read, and the tests treat the two differently. RLE streams and false
 * headers are passed to the decoder as bytes in memory.
 */
#include "base/bitmap.h"
#include "skin/bmp_decoder.h"
#include "skin/bmp_loader.h"
#include "skin/quantise.h"
#include "support/bmp_writer.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The span only points into the string, so the string must outlive every use of it. A temporary
// passed here lasts until the end of the full expression, which is enough for a decode nested in
// the same statement.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Colours that tell rows, columns and channels apart; the first two differ in every channel.
const std::vector<uint32_t> kColours = {
    0xFF00FF, 0x000000, 0xFFFFFF, 0x808080, 0x123456, 0xC0C0C0, 0x0A0B0C, 0xF8FCF8,
    0x7F0000, 0x007F00, 0x00007F, 0x3C5A78, 0xE1D2C3, 0x010203, 0xFEFDFC, 0x9A8B7C,
};

// A w x 3 picture with at most `count` colours in a pattern that differs in every row, so that
// rows stored upside down or shifted by a byte show.
QImage Pattern(int w, size_t count) {
    QImage img = NewBitmap(w, 3, 0);
    for (int y = 0; y < 3; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // With 16 colours the rows start at entries 0, 5 and 10, and x / 4 shifts the sequence
            // by one more entry every four pixels. For x = 5, y = 1 the index is 15 + 5 + 1 = 21,
            // which wraps to entry 5, 0xC0C0C0.
            row[x] = 0xFF000000u | kColours[size_t(x * 3 + y * 5 + x / 4) % count];
        }
    }
    return img;
}

// Moves the value to the top of a byte and fills the low bits with copies of the top ones, so that
// zero stays 0 and the largest value becomes 0xFF. Five bits 0x10 give 0x80, then 0x80 | 0x80 >> 5
// = 0x84. The value must fit in `bits`, and `bits` must be at least 1, as a `filled` of 0 would
// never grow and the loop would not end.
uint32_t Widen(uint32_t v, int bits) {
    uint32_t r = v << (8 - bits);
    for (int filled = bits; filled < 8; filled *= 2) {
        r |= r >> filled;
    }
    return r & 0xFF;
}

// What a 16-bit file keeps of a colour: the top 5 (or 6) bits of each channel, widened again.
uint32_t Through16(uint32_t p, bool g6) {
    // Only green depends on the layout. 0x123456 becomes 0x103452 with six green bits, but
    // 0x103152 with five, because 0x34 then keeps only 6 of its 0 to 31 steps and widens to 0x31.
    const int gb = g6 ? 6 : 5;
    return Widen(((p >> 16) & 0xFF) >> 3, 5) << 16 | Widen(((p >> 8) & 0xFF) >> (8 - gb), gb) << 8 |
           Widen((p & 0xFF) >> 3, 5);
}

// Gives the picture a file of format `f` must produce: the decoder's output when `quantised` is
// false, the loader's when it is true. The 16-bit loss has to come before the quantising, because
// the quantiser only sees what the file kept. It works on a copy, since the caller compares the
// same pattern twice.
QImage Expected(const QImage& pattern, const BmpFormat& f, bool quantised) {
    QImage img = pattern.copy();
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The top byte is dropped here and set to 0xFF again below, so alpha bytes stored in a
            // 32-bit file must have no effect on the wanted picture.
            uint32_t p = row[x] & 0xFFFFFF;
            if (f.bitsPerPixel == 16) {
                p = Through16(p, f.bitfields);
            }
            row[x] = quantised ? QuantisePixel(p) : (0xFF000000u | p);
        }
    }
    return img;
}

// The name holds no depth, and several cases share one; the trace line in the test adds the bits
// and the width to tell them apart.
struct FormatCase {
    const char* name;
    BmpFormat format;
};

std::vector<FormatCase> Formats() {
    // Starts from a default format, sets the depth and then lets `change` adjust the rest, so each
    // case states only what sets it apart.
    auto with = [](int bpp, auto change) {
        BmpFormat f;
        f.bitsPerPixel = bpp;
        change(f);
        return f;
    };
    auto plain = [](BmpFormat&) {};
    auto topDown = [](BmpFormat& f) { f.topDown = true; };
    std::vector<FormatCase> cases;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        cases.push_back({"bottom-up", with(bpp, plain)});
        cases.push_back({"top-down", with(bpp, topDown)});
    }
    // RLE appears only bottom-up, because ReadBmpHeader refuses it together with a top-down
    // height.
    cases.push_back({"RLE4", with(4, [](BmpFormat& f) { f.rle = true; })});
    cases.push_back({"RLE8", with(8, [](BmpFormat& f) { f.rle = true; })});
    // The core header stores palette entries of three bytes instead of four, so it is tried with
    // two paletted depths as well as with 24 bits, which has no palette.
    cases.push_back({"OS/2 core", with(1, [](BmpFormat& f) { f.header = BmpHeaderKind::Core; })});
    cases.push_back({"OS/2 core", with(8, [](BmpFormat& f) { f.header = BmpHeaderKind::Core; })});
    cases.push_back({"OS/2 core", with(24, [](BmpFormat& f) { f.header = BmpHeaderKind::Core; })});
    cases.push_back({"V4", with(8, [](BmpFormat& f) { f.header = BmpHeaderKind::V4; })});
    cases.push_back({"V5 top-down", with(24, [](BmpFormat& f) {
                         f.header = BmpHeaderKind::V5;
                         f.topDown = true;
                     })});
    // At 16 bits `bitfields` means six green bits, and Expected chooses its rounding by this flag;
    // the plain 16-bit cases above keep five.
    cases.push_back({"BITFIELDS 5-6-5", with(16, [](BmpFormat& f) { f.bitfields = true; })});
    cases.push_back({"V5 BITFIELDS 5-6-5", with(16, [](BmpFormat& f) {
                         f.bitfields = true;
                         f.header = BmpHeaderKind::V5;
                     })});
    cases.push_back({"alpha bytes", with(32, [](BmpFormat& f) { f.alpha = 0x80; })});
    cases.push_back({"BITFIELDS", with(32, [](BmpFormat& f) { f.bitfields = true; })});
    cases.push_back({"BITFIELDS red low, opaque", with(32, [](BmpFormat& f) {
                         f.bitfields = true;
                         // The masks are in the order red, green, blue. Here red is in the lowest
                         // byte, the reverse of the usual layout, so a decoder that ignored the
                         // masks would swap red and blue.
                         f.masks32 = {0xFF, 0xFF00, 0xFF0000};
                         f.alpha = 0xFF;
                     })});
    cases.push_back({"V4 BITFIELDS red high", with(32, [](BmpFormat& f) {
                         f.bitfields = true;
                         f.header = BmpHeaderKind::V4;
                         // Red reaches bit 31, so extracting it with a signed shift would smear
                         // the sign bit over the value. The byte left free is the lowest one.
                         f.masks32 = {0xFF000000, 0xFF0000, 0xFF00};
                         f.alpha = 0x01;
                     })});
    return cases;
}

// Every depth and layout over widths around the four-byte row padding and the four pixels that
// 24-bit rows are decoded by at once: the decoder gives the colours as stored, the loader
// quantises them, keeps the size and applies the depth rule.
TEST(LoadSkinBitmap, EveryDepthAndWidth) {
    TempDir dir;
    for (const FormatCase& c : Formats()) {
        const BmpFormat& f = c.format;
        // For 24 bits the widths 1, 2, 3 and 4 need 3, 2, 1 and 0 padding bytes. Width 33 takes
        // five bytes at one bit per pixel, padded to eight, and leaves one pixel over after groups
        // of four.
        for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 33}) {
            SCOPED_TRACE(std::to_string(f.bitsPerPixel) + " bits " + c.name + ", width " +
                         std::to_string(w));
            // One bit per pixel can index only two colours, so the pattern must not use more.
            const size_t colours = f.bitsPerPixel == 1 ? 2 : kColours.size();
            const QImage pattern = Pattern(w, colours);
            const auto path = WriteBmp(dir / "file.bmp", pattern, f);

            // The decoder is checked by itself first, so a failure here and one in the loader's
            // result below can be told apart.
            EXPECT_TRUE(SameImage(DecodeBmp(Bytes(ReadAll(path))), Expected(pattern, f, false)));

            SkinFile slot;
            int code = 0;
            try {
                LoadSkinBitmap(slot, path, w, 3);
            } catch (int thrown) {
                code = thrown;
            }
            // The expected size passed to the loader is the file's own, so BadDepth is the only
            // code that can turn up here.
            const bool goodDepth = f.bitsPerPixel == 8 || f.bitsPerPixel == 24;
            EXPECT_EQ(code, goodDepth ? 0 : BadDepth);
            ASSERT_TRUE(slot.Bitmap());
            EXPECT_EQ(slot.Bitmap()->format(), QImage::Format_RGB32);
            EXPECT_TRUE(SameImage(*slot.Bitmap(), Expected(pattern, f, true)));
            EXPECT_EQ(slot.Bounds, (Rect{0, 0, w, 3}));
        }
    }
}

TEST(QuantisePixel, KeepsFiveSixFiveBitsAndRepeatsTheTopBits) {
    // In 0xC0C0C0 red is 0xC0 | 0xC0 >> 5 = 0xC6 and green 0xC0 | 0xC0 >> 6 = 0xC3. 0x070307 holds
    // only bits that are dropped, so it turns black. The inputs come with and without a top byte,
    // which must not affect the colour.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00808080, 0x848284}, {0xFF123456, 0x103452}, {0x00C0C0C0, 0xC6C3C6},
        {0x00F8FCF8, 0xFFFFFF}, {0x00FF00FF, 0xFF00FF}, {0x00FFFFFF, 0xFFFFFF},
        {0x00000000, 0x000000}, {0x00070307, 0x000000},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(QuantisePixel(in) & 0xFFFFFF, out) << std::hex << in;
    }
}

TEST(QuantiseRow, QuantisesEveryPixelOfTheRow) {
    // Longer than the blocks the loop works in, and not a multiple of them.
    std::vector<uint32_t> row(37, 0x808080);
    row[0] = 0xFF00FF;
    row[36] = 0xC0C0C0;
    // The count is one less than the row's length, so the last pixel serves as a guard against
    // writing too far.
    QuantiseRow(row.data(), int64_t(row.size()) - 1);
    EXPECT_EQ(row[0], 0xFFFF00FFu);
    // The input had a top byte of 0; the quantiser sets it to 0xFF along with the colour.
    EXPECT_EQ(row[20], 0xFF848284u);
    EXPECT_EQ(row[35], 0xFF848284u);
    // Had it been quantised, it would read 0xFFC6C3C6.
    EXPECT_EQ(row[36], 0xC0C0C0u) << "one past the count";
}

// Turns the thrown rule code into a return value, 0 meaning that nothing was thrown. A
// BMPFileError is not caught and fails the calling test. The slot belongs to the caller, who can
// look at it after a broken rule too.
int CheckCode(SkinFile& slot, const std::filesystem::path& path, int w, int h) {
    try {
        LoadSkinBitmap(slot, path, w, h);
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(LoadSkinBitmap, DepthAndSizeRules) {
    TempDir dir;
    auto file = [&](int bpp, int w, int h) {
        BmpFormat f;
        f.bitsPerPixel = bpp;
        // The name leaves out the height, so 100 x 20 and 100 x 21 at 8 bits share a file; that
        // works because each case writes its file just before loading it. The default scaling in
        // Qt repeats pixels without blending, so stretching adds no colours and the picture still
        // fits a 4-bit palette.
        return WriteBmp(dir / ("f" + std::to_string(bpp) + "_" + std::to_string(w) + ".bmp"),
                        Pattern(w, bpp == 1 ? 2 : 16).scaled(w, h), f);
    };
    struct Case {
        int bpp, w, h, expectedW, expectedH, code;
    };
    // A zero on either side turns off the whole size check: 99 x 21 passes against 100 x 0
    // although its width is wrong too. When depth and size are both wrong, the two codes arrive
    // combined in one throw.
    const Case cases[] = {
        {24, 100, 20, 100, 20, 0},        {8, 100, 20, 100, 20, 0},
        {4, 100, 20, 100, 20, BadDepth},  {16, 100, 20, 100, 20, BadDepth},
        {32, 100, 20, 100, 20, BadDepth}, {24, 99, 20, 100, 20, BadSize},
        {8, 100, 21, 100, 20, BadSize},   {24, 99, 20, 0, 20, 0},
        {24, 99, 21, 100, 0, 0},          {32, 101, 20, 100, 20, BadDepth | BadSize},
        {1, 7, 7, 0, 0, BadDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bpp) + " bits, " + std::to_string(c.w) + "x" +
                     std::to_string(c.h) + " expected " + std::to_string(c.expectedW) + "x" +
                     std::to_string(c.expectedH));
        SkinFile slot;
        EXPECT_EQ(CheckCode(slot, file(c.bpp, c.w, c.h), c.expectedW, c.expectedH), c.code);
        // A file that breaks a rule is still there to draw, with its own size.
        ASSERT_TRUE(slot.Bitmap());
        EXPECT_EQ(slot.Bitmap()->size(), QSize(c.w, c.h));
        EXPECT_EQ(slot.Bounds, (Rect{0, 0, c.w, c.h}));
    }
}

TEST(LoadSkinBitmap, UnreadableFileLeavesAnEmptyBitmapAndTheOldBounds) {
    TempDir dir;
    const auto good = WriteBmp(dir / "good.bmp", Pattern(5, 16), {});
    const auto notBmp = dir.Write("text.bmp", "this is not a bitmap");
    // The headers take 54 bytes, so this keeps them whole with 6 of the 48 pixel bytes behind
    // them.
    const auto cut = dir.Write("cut.bmp", ReadAll(good).substr(0, 60));
    // The path exists, but it is a directory and has no bytes to read as a file.
    std::filesystem::create_directories(dir / "folder.bmp");
    for (const auto& bad : {dir / "missing.bmp", notBmp, cut, dir / "folder.bmp"}) {
        SCOPED_TRACE(bad.string());
        SkinFile slot;
        // The slot is filled first, so that the checks below can tell what a failed load clears
        // from what it leaves alone.
        LoadSkinBitmap(slot, good, 5, 3);
        try {
            LoadSkinBitmap(slot, bad, 5, 3);
            ADD_FAILURE() << "no BMPFileError";
        } catch (const BMPFileError& e) {
            // The reason names the file.
            EXPECT_NE(std::string(e.what()).find(bad.filename().string()), std::string::npos)
                << e.what();
        }
        // The 5 x 3 bitmap is gone; an empty one is in its place.
        ASSERT_TRUE(slot.Bitmap());
        EXPECT_TRUE(slot.Bitmap()->isNull());
        EXPECT_EQ(slot.Bitmap()->size(), QSize(0, 0));
        // After a failed load the bounds no longer describe the bitmap, so code that draws must
        // not take them as proof that there are pixels.
        EXPECT_EQ(slot.Bounds, (Rect{0, 0, 5, 3}));
    }
}

TEST(LoadSkinBitmap, SameSlotTwiceHoldsOnlyTheSecondBitmap) {
    TempDir dir;
    const auto a = WriteBmp(dir / "a.bmp", ImageFromGrid(2, 1, {0xFF00FF, 0x808080}), {});
    // The second picture has as many pixels as the first but the other shape, so bounds or rows
    // left over from the first would show.
    const auto b = WriteBmp(dir / "b.bmp", ImageFromGrid(1, 2, {0x123456, 0xFFFFFF}), {});
    SkinFile slot;
    LoadSkinBitmap(slot, a, 2, 1);
    EXPECT_TRUE(PixelsAre(*slot.Bitmap(), 0, 0, 2, 1, {0xFF00FF, 0x848284}));
    LoadSkinBitmap(slot, b, 1, 2);
    EXPECT_EQ(slot.Bounds, (Rect{0, 0, 1, 2}));
    EXPECT_TRUE(PixelsAre(*slot.Bitmap(), 0, 0, 1, 2, {0x103452, 0xFFFFFF}));
}

TEST(LoadSkinBitmap, FuchsiaSurvivesInEveryDepth) {
    TempDir dir;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        BmpFormat f;
        f.bitsPerPixel = bpp;
        const auto path = WriteBmp(dir / "f.bmp", ImageFromGrid(2, 1, {0xFF00FF, 0x000000}), f);
        SkinFile slot;
        // The returned code is ignored on purpose: four of these depths break the depth rule, yet
        // the slot is filled and only its pixels matter here.
        CheckCode(slot, path, 0, 0);
        EXPECT_TRUE(PixelsAre(*slot.Bitmap(), 0, 0, 2, 1, {kFuchsia, 0x000000})) << bpp << " bits";
    }
}

// Hand-made RLE streams: what the stream leaves out keeps palette entry 0, runs that reach past
// the right edge are cut, a delta or line end past the top ends the picture.
TEST(DecodeBmp, RleEscapesAndOverruns) {
    const uint32_t A = 0x111111, B = 0x2222EE, C = 0x33DD33, D = 0xCC4444;
    BmpFormat rle8;
    rle8.bitsPerPixel = 8;
    rle8.rle = true;
    rle8.palette = {A, B, C, D};
    BmpFormat rle4 = rle8;
    rle4.bitsPerPixel = 4;
    struct Case {
        const char* name;
        BmpFormat format;
        std::string stream;
        // An initializer_list does not own its values. These live as long as `cases` because each
        // Case is initialised in place; a Case built in a function and returned would point to
        // values that are gone.
        std::initializer_list<uint32_t> expected; // 4 x 3, top row first
    };
    using namespace std::string_literals;
    // The streams are pairs of a count and a value; a count of 0 introduces an escape or an
    // absolute run, which is padded to an even number of bytes. They fill the picture from the
    // bottom row, while the expected colours start at the top. In RLE4, 03 12 gives the indexes 1,
    // 2, 1, so the bottom row becomes B C B and its last pixel stays A.
    const Case cases[] = {
        {"early end of line, delta, early end of bitmap",
         rle8,
         "\x02\x01"s          // bottom row: B B, then
         "\x00\x00"s          // end of line: the rest stays A
         "\x00\x02\x01\x01"s  // delta: one right, one up (to the top row)
         "\x01\x02\x00\x01"s, // C, end of bitmap
         {A, C, A, A, A, A, A, A, B, B, A, A}},
        {"runs past the right edge are cut",
         rle8,
         "\x09\x03"s // D x 9 on a row of 4
         "\x00\x00"s
         "\x00\x05\x01\x02\x03\x01\x02\x00"s // absolute run of 5
         "\x00\x00"s
         "\x03\x02\x00\x01"s,
         {C, C, C, A, B, C, D, B, D, D, D, D}},
        {"a delta past the top ends the picture",
         rle8,
         "\x04\x01\x00\x02\x00\x09\x04\x03"s,
         {A, A, A, A, A, A, A, A, B, B, B, B}},
        {"data that ends without end of bitmap",
         rle8,
         "\x04\x02\x00"s,
         {A, A, A, A, A, A, A, A, C, C, C, C}},
        {"RLE4 runs alternate their two pixels",
         rle4,
         "\x03\x12"s
         "\x00\x00"s
         "\x00\x04\x30\x21"s
         "\x00\x00"s
         "\x00\x03\x12\x30\x00\x01"s,
         {B, C, D, A, D, A, C, B, B, C, B, A}},
        {"RLE4 with a delta and a cut run",
         rle4,
         "\x00\x02\x02\x00"s
         "\x07\x33"s
         "\x00\x00"s
         "\x00\x00"s
         "\x01\x20\x00\x01"s,
         {C, A, A, A, A, A, A, A, A, A, D, D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = BmpBytesWithPixelData(4, 3, c.format, c.stream);
        EXPECT_TRUE(PixelsAre(DecodeBmp(Bytes(file)), 0, 0, 4, 3, c.expected));
    }
}

TEST(DecodeBmp, IndexesBeyondAShortPaletteAreBlack) {
    BmpFormat f;
    f.bitsPerPixel = 8;
    f.palette = {0xFF00FF, 0x123456};
    // The length is given because a zero byte would end a plain literal. The indexes are 1, 5 and
    // 255 against two palette entries; the fourth byte is row padding.
    const std::string file = BmpBytesWithPixelData(3, 1, f, std::string("\x01\x05\xFF\x00", 4));
    EXPECT_TRUE(PixelsAre(DecodeBmp(Bytes(file)), 0, 0, 3, 1, {0x123456, 0x000000, 0x000000}));
}

// Headers that lie. Each is refused with its reason, before any pixel memory is allocated.
TEST(ReadBmpHeader, RefusesWhatItCannotReadSafely) {
    BmpFormat f8;
    f8.bitsPerPixel = 8;
    const std::string good = BmpBytes(Pattern(9, 16), f8); // 54-byte headers, 16 colours
    // Overwrites bytes in a fresh copy of the good file without changing its length, so each case
    // differs from a valid file only in the fields it names.
    auto patched = [&](size_t at, const std::vector<uint8_t>& bytes) {
        std::string s = good;
        for (uint8_t b : bytes) {
            s[at++] = char(b);
        }
        return s;
    };
    auto u32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // 8000 x 8001 breaks only the limit on the pixel total, not the one on a side. The most
    // negative height has no positive counterpart in 32 bits, so negating it as for a top-down
    // file would overflow. The last case loses 13 bytes, one more than a row of nine indexes
    // padded to 12.
    const Case cases[] = {
        {"empty", "", "too short"},
        {"not a BMP", "GIF89a and some more bytes", "not a BMP"},
        {"OS/2 bitmap array", patched(0, {'B', 'A'}), "not a BMP"},
        {"unknown header size", patched(14, u32(66)), "header size"},
        {"header cut short", good.substr(0, 40), "cut short"},
        {"zero width", patched(18, u32(0)), "0 x 3"},
        {"negative width", patched(18, u32(uint32_t(-9))), "-9 x 3"},
        {"zero height", patched(22, u32(0)), "9 x 0"},
        {"side over the limit", patched(18, u32(70000)), "larger than"},
        {"pixels over the limit", patched(18, {0x40, 0x1F, 0, 0, 0x41, 0x1F, 0, 0}),
         "larger than"}, // 8000 x 8001
        {"most negative height", patched(22, u32(0x80000000)), "larger than"},
        {"two planes", patched(26, {2, 0}), "plane"},
        {"7 bits per pixel", patched(28, {7, 0}), "7 bits"},
        {"RLE4 with 8 bits", patched(30, u32(2)), "compression 2"},
        {"JPEG inside", patched(30, u32(4)), "compression 4"},
        {"top-down RLE", patched(22, u32(uint32_t(-3))).replace(30, 1, 1, '\x01'), "top-down"},
        {"pixel offset inside the header", patched(10, u32(20)), "inside the header"},
        {"pixel offset past the end", patched(10, u32(100000)), "after the end"},
        {"pixel data cut short", good.substr(0, good.size() - 13), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadBmpHeader(Bytes(c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const BMPFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ReadBmpHeader, PaletteEndsWhereThePixelsStart) {
    BmpFormat f;
    f.bitsPerPixel = 8;
    f.palette = {0x000000, 0x111111, 0x222222};
    std::string file = BmpBytesWithPixelData(1, 1, f, std::string("\x02\0\0\0", 4));
    file[46] = char(200); // the colour count claims 200 entries
    // The pixels start at byte 66, so after the 54 bytes of headers there is room for three
    // entries of four bytes. Believing the claimed 200 would read pixel bytes as colours.
    EXPECT_EQ(ReadBmpHeader(Bytes(file)).PaletteEntries, 3u);
    EXPECT_TRUE(PixelsAre(DecodeBmp(Bytes(file)), 0, 0, 1, 1, {0x222222}));
}

} // namespace

// The loads of one pass share their memory: every bitmap must come out as it does alone, also
// after the shared memory is gone, and a short file read after a longer one must not see the
// longer one's bytes.
TEST(LoadSkinBitmap, LoadsSharingTheirMemoryComeOutAsAlone) {
    TempDir dir;
    BmpFormat eight;
    eight.bitsPerPixel = 8;
    // Large and small files alternate, so a small one follows a larger one in the same memory, and
    // the sizes grow in width first and in height later.
    const std::vector<std::filesystem::path> files = {
        WriteBmp(dir / "wide.bmp", Pattern(33, 16).scaled(330, 60), {}),
        WriteBmp(dir / "small.bmp", Pattern(5, 16), eight),
        WriteBmp(dir / "tall.bmp", Pattern(9, 16).scaled(9, 700), {}),
        WriteBmp(dir / "tiny.bmp", Pattern(1, 2), eight),
    };
    // Its header promises the whole wide picture but its data stops at 200 bytes. It is tried
    // after every good load, when the memory may still hold enough old bytes to fill the gap.
    const auto cut = dir.Write("cut.bmp", ReadAll(files[0]).substr(0, 200));

    std::vector<SkinFile> shared(files.size());
    {
        // The slots are declared outside this block, so the memory is destroyed before their
        // pixels are compared.
        SkinLoadMemory memory;
        for (size_t i = 0; i < files.size(); ++i) {
            LoadSkinBitmap(shared[i], files[i], 0, 0, &memory);
            SkinFile refused;
            EXPECT_THROW(LoadSkinBitmap(refused, cut, 0, 0, &memory), BMPFileError);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        SkinFile alone;
        LoadSkinBitmap(alone, files[i], 0, 0);
        EXPECT_TRUE(SameImage(*shared[i].Bitmap(), *alone.Bitmap())) << files[i];
        EXPECT_EQ(shared[i].Bounds, alone.Bounds);
    }
}

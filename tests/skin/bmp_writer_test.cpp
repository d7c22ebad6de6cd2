// The skin bitmaps Kelvane writes: read back by the loader's own decoder with the depth asked
// for and every pixel as written, for widths around the four-byte row padding.
#include "skin/bmp_decoder.h"
#include "skin/bmp_writer.h"

#include <gtest/gtest.h>
#include <span>
#include <stdexcept>

namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A picture of few colours that differ from row to row and column to column.
QImage Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           0xFF000000u | uint32_t((x * 28) << 16 | (y * 60) << 8 | (x + y) * 9));
        }
    }
    return image;
}

} // namespace

TEST(SkinBmpWriter, ReadsBackWithItsDepthAndEveryPixel) {
    for (const int bits : {8, 24}) {
        for (const int width : {1, 2, 3, 4, 5, 7, 8, 9}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            const QImage image = Picture(width, 3);
            const std::string bytes = SkinBmpBytes(image, bits);
            const BmpHeader header = ReadBmpHeader(Bytes(bytes));
            EXPECT_EQ(header.BitsPerPixel, bits);
            EXPECT_EQ(header.Width, width);
            EXPECT_EQ(header.Height, 3);
            const QImage back = DecodeBmpPixels(Bytes(bytes), header, BmpColours::AsStored);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < width; ++x) {
                    EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, image.pixel(x, y) & 0xFFFFFF)
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

TEST(SkinBmpWriter, EightBitsHoldAtMost256Colours) {
    QImage image(257, 1, QImage::Format_RGB32);
    for (int x = 0; x < 257; ++x) {
        image.setPixel(x, 0, 0xFF000000u | uint32_t(x));
    }
    EXPECT_FALSE(FitsEightBits(image));
    EXPECT_THROW(SkinBmpBytes(image, 8), std::invalid_argument);
    EXPECT_TRUE(FitsEightBits(image.copy(0, 0, 256, 1)));
    EXPECT_NO_THROW(SkinBmpBytes(image.copy(0, 0, 256, 1), 8));
    EXPECT_THROW(SkinBmpBytes(image, 16), std::invalid_argument);
}

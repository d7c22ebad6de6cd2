/*
 * Builds a skin of 300 bitmaps on disk on the first call of Skin(), and later calls return that
 * same object. The fixed seed makes each run write the same bytes, so figures from different runs
 * compare the same work.
 */
#include "generated_skin.h"

#include "support/bmp_writer.h"

#include <random>
#include <string>
#include <unistd.h>

GeneratedSkin::GeneratedSkin() {
    std::mt19937 random(7);
    BmpFormat palette8;
    palette8.bitsPerPixel = 8;
    for (uint32_t i = 0; i < 256; ++i) {
        palette8.palette.push_back(random() & 0xFFFFFF);
    }
    BmpFormat rgb24;
    for (int i = 0; i < 300; ++i) {
        const bool eightBit = i % 2 == 0;
        const int w = eightBit ? 224 + (i % 5) * 16 : 150 + (i % 7) * 8;
        const int h = eightBit ? 180 + (i % 3) * 8 : 160 + (i % 4) * 8;
        const BmpFormat& f = eightBit ? palette8 : rgb24;
        // BMP rows are padded to whole 4-byte units: 150 pixels at 24 bits take 450 bytes, stored
        // as 452.
        const int64_t rowBytes = (int64_t(w) * f.bitsPerPixel + 31) / 32 * 4;
        std::string pixels(size_t(rowBytes * h), '\0');
        for (char& c : pixels) {
            c = char(random() >> 13);
        }
        pixelBytes += int64_t(pixels.size());
        // Parts 0 to 199 go to the first folder, 200 to 279 to the second and 280 to 299 to the
        // third.
        const size_t list = i < 200 ? 0 : i < 280 ? 1 : 2;
        const std::string name = "part" + std::to_string(i);
        lists[list].push_back({name, w, h});
        files.push_back(
            dir.Write((dirs[list] / (name + ".bmp")).lexically_relative(dir.path()).string(),
                      BmpBytesWithPixelData(w, h, f, pixels)));
    }
    // Written out now, so that no writeback runs during the first measurements.
    ::sync();
}

const GeneratedSkin& Skin() {
    static const GeneratedSkin skin;
    return skin;
}

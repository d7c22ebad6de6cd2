#include "skin/quantise.h"

void QuantiseRow(uint32_t* row, int64_t count) {
    // Blocks of a fixed length let the compiler use vector instructions at -O2.
    constexpr int64_t kBlock = 16;
    int64_t x = 0;
    for (; x + kBlock <= count; x += kBlock) {
        for (int64_t k = 0; k < kBlock; ++k) {
            row[x + k] = QuantisePixel(row[x + k]);
        }
    }
    for (; x < count; ++x) {
        row[x] = QuantisePixel(row[x]);
    }
}

// The colour reduction of skin bitmaps: 5 bits of red and blue, 6 of green, widened back.
#pragma once

#include <cstdint>

// Keeps the top 5 bits of red and blue and the top 6 of green and fills the freed low bits with
// copies of the channel's top bits: 0x808080 becomes 0x848284; fuchsia, white and black stay.
// The top byte becomes 0xFF, as QImage's RGB32 words have it.
constexpr uint32_t QuantisePixel(uint32_t p) {
    return 0xFF000000u | (p & 0xF8FCF8) | ((p & 0xE000E0) >> 5) | ((p & 0xC000) >> 6);
}

// Quantises `count` pixel words in place.
void QuantiseRow(uint32_t* row, int64_t count);

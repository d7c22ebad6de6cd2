// The entry of every fuzz target: one input through the same reader the program uses, plus the
// properties its result must have. The libFuzzer targets and the regression test share them, so
// an input kept from a fuzzing run goes through exactly the code that failed on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Each returns an empty string when the input was handled soundly (read, or refused with the
// reader's own error), else a description of what went wrong. A crash, a hang or a memory error
// is left to the sanitizers and libFuzzer. Pictures whose header claims more than 4 million
// pixels are read only up to the header (see kPixelBudget).

// A skin bitmap: the input as a file, through LoadSkinBitmap.
std::string CheckBmpInput(std::span<const uint8_t> data);
// A layout description: the input split into lines, through ReadLayoutLines and the messages
// that report its result.
std::string CheckLayoutInput(std::span<const uint8_t> data);
// The settings file: the keys the program reads, the layout sets, and one write of a set entry.
std::string CheckSettingsInput(std::span<const uint8_t> data);
// language.txt: the input split into lines, through ParseLanguageFile.
std::string CheckLanguageInput(std::span<const uint8_t> data);
// A background picture: the input as a file, through ReadJpeg.
std::string CheckJpegInput(std::span<const uint8_t> data);
// A skin package: the input as a package's bytes, through Package, its folders and files, the
// choice of the skin folder and the collisions.
std::string CheckPackageInput(std::span<const uint8_t> data);

// The skin that the load and memory figures are measured on, written once per process.
#pragma once

#include "layout/model.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

// 300 files, half 8-bit and half 24-bit, about 20 MB of pixel data, spread over the three
// folders like a real skin.
struct GeneratedSkin {
    TempDir dir;
    std::array<std::filesystem::path, 3> dirs = {dir / "skin", dir / "skin" / "basic_interface",
                                                 dir / "img"};
    FileLists lists; // every entry with the size of its file
    std::vector<std::filesystem::path> files;
    int64_t pixelBytes = 0; // of the BMP files' pixel data

    GeneratedSkin();
};

const GeneratedSkin& Skin();

// Writing 24-bit bottom-up bitmap files: the 14-byte file header, the
// 40-byte information header and the pixel rows from offset 54, each row
// padded to a multiple of four bytes — the layout the picture loader reads.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/canvas.h"

namespace vok::archive {

// `pixels` are `height` rows of blue-green-red pixels, bottom row first,
// `stride` bytes apart. Empty result for a non-positive size or a stride
// shorter than a row.
std::vector<uint8_t> MakeBmp(const uint8_t* pixels, int width, int height, int stride);
std::vector<uint8_t> MakeBmp(const graphics::Canvas& canvas);
// MakeBmp written to the file `path`.
bool WriteBmpFile(std::string_view path, const uint8_t* pixels, int width, int height, int stride);

}  // namespace vok::archive

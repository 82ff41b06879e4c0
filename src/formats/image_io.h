// PNG files of 24-bit pictures, for snapshots and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vok::formats {

// Writes a 24-bit bottom-up (blue, green, red) picture as an RGB PNG.
bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride);
// Writes pixels 0xAARRGGBB, rows top-down, as an RGBA PNG (for icons).
bool WritePngArgb(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads a PNG into 24-bit bottom-up blue-green-red rows of width*3 bytes.
bool ReadPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height);

}  // namespace vok::formats

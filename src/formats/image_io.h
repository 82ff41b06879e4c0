// PNG files of 24-bit pictures, for snapshots and tests.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::formats {

// A text chunk of a PNG: a keyword (1 to 79 Latin letters, digits and
// spaces) and UTF-8 text, kept as an uncompressed international text
// chunk ahead of the pixels.
struct PngText {
  std::string key;
  std::string utf8;
};

// Writes a 24-bit bottom-up (blue, green, red) picture as an RGB PNG, with
// the text chunks given (none by default).
bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
              const std::vector<PngText>& texts = {});
// Writes pixels 0xAARRGGBB, rows top-down, as an RGBA PNG (for icons).
bool WritePngArgb(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads a PNG into 24-bit bottom-up blue-green-red rows of width*3 bytes.
bool ReadPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height);
// The same from the bytes of a PNG file in memory; false, before any
// pixels are made, for a picture wider or taller than `maxSide`.
bool DecodePng(std::string_view bytes, std::vector<uint8_t>& pixels, int& width, int& height,
               int maxSide = 16384);
// The text chunks ahead of the pixels of a PNG in memory, in file order;
// false when the bytes are no PNG.
bool ReadPngTexts(std::string_view bytes, std::vector<PngText>& texts);

}  // namespace vok::formats

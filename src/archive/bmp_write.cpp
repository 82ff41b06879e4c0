/*
 * Builds a complete 24-bit bitmap in memory from rows that already run bottom-up; the canvas
 * overload and the file writer both go through that one builder, so its size checks hold for them
 * too.
 */
#include "archive/bmp_write.h"

#include <cstring>

#include "platform/files.h"

namespace vok::archive {
namespace {

// Stores the low 16 bits, low byte first, whatever the host's byte order or the pointer's
// alignment.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeBmp(const uint8_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0 || !pixels || static_cast<int64_t>(stride) < int64_t{width} * 3) {
    return {};
  }
  // Rounds the row up to a multiple of four: width 5 gives 15 bytes, stored as 16.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  const uint64_t image = rowBytes * static_cast<uint64_t>(height);
  // The header's size field has 32 bits, so a larger file is refused.
  if (image + 54 > 0xFFFFFFFFu) return {};
  // The zero fill supplies the row padding and every header field not set below.
  std::vector<uint8_t> out(54 + image, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(out.size()));
  Put32(h + 10, 54);      // pixel data offset
  Put32(h + 14, 40);      // information header size
  Put32(h + 18, width);   // width
  Put32(h + 22, height);  // height, positive: bottom-up
  Put16(h + 26, 1);       // planes
  Put16(h + 28, 24);      // bits per pixel
  Put32(h + 30, 0);       // no compression
  Put32(h + 34, static_cast<uint32_t>(image));
  for (int y = 0; y < height; ++y) {
    std::memcpy(out.data() + 54 + rowBytes * y, pixels + static_cast<size_t>(stride) * y,
                static_cast<size_t>(width) * 3);
  }
  return out;
}

std::vector<uint8_t> MakeBmp(const graphics::Canvas& canvas) {
  return MakeBmp(canvas.pixels, canvas.width, canvas.height, canvas.stride);
}

bool WriteBmpFile(std::string_view path, const uint8_t* pixels, int width, int height, int stride) {
  const std::vector<uint8_t> bytes = MakeBmp(pixels, width, height, stride);
  // Refused pixels end here, before the path is touched.
  if (bytes.empty()) return false;
  return platform::WriteWholeFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vok::archive

#include "resources/icon.h"

#include <array>
#include <cstddef>

namespace vok::resources {
namespace {

constexpr uint32_t Rgb(int r, int g, int b, int a = 255) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

std::array<uint32_t, kIconSize * kIconSize> Draw() {
  std::array<uint32_t, kIconSize * kIconSize> px{};
  const int n = kIconSize;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // A rounded square, dark blue at the top, lighter below.
      int cx = x < 4 ? 4 - x : (x > n - 5 ? x - (n - 5) : 0);
      int cy = y < 4 ? 4 - y : (y > n - 5 ? y - (n - 5) : 0);
      if (cx * cx + cy * cy > 16) continue;
      uint32_t c = Rgb(16 + y * 2, 22 + y * 2, 60 + y * 3);
      // The moon.
      int mx = x - 21, my = y - 9;
      if (mx * mx + my * my <= 25) c = Rgb(250, 215, 130);
      // The message window: a light frame round a dark panel, with a line.
      if (y >= 19 && y <= 27 && x >= 4 && x <= 27) {
        bool frame = y == 19 || y == 27 || x == 4 || x == 27;
        c = frame ? Rgb(230, 230, 240) : Rgb(30, 36, 70);
        if (y == 23 && x >= 7 && x <= 20) c = Rgb(230, 230, 240);
      }
      px[static_cast<size_t>(y) * n + x] = c;
    }
  }
  return px;
}

}  // namespace

const uint32_t* ProgramIcon() {
  static const std::array<uint32_t, kIconSize* kIconSize> icon = Draw();
  return icon.data();
}

}  // namespace vok::resources

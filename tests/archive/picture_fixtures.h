// A full-screen picture with the make-up of the game's artwork: a dithered
// gradient sky, flat-shaded shapes with soft edges, a patterned floor and a
// little sensor noise. Deterministic. Shared by the tests and the benchmark.
#pragma once
#include <cstdint>
#include <vector>

namespace vok::archive::testing {

// 24-bit bottom-up pixels, rows of width * 3 bytes.
inline std::vector<uint8_t> TypicalPicturePixels(int width = 640, int height = 480) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 3);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  struct Shape {
    int cx, cy, rx, ry;
    uint8_t b, g, r;
  };
  const Shape shapes[] = {{320, 300, 120, 170, 180, 200, 240},
                          {150, 250, 60, 60, 40, 90, 200},
                          {500, 200, 80, 50, 200, 120, 60},
                          {320, 130, 50, 55, 170, 190, 230},
                          {420, 380, 40, 90, 90, 60, 140}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sky gradient above the horizon, a tiled floor below it.
      int b, g, r;
      if (y < height * 2 / 3) {
        b = 255 - y / 4;
        g = 200 - y / 5;
        r = 120 + y / 6;
        if (next() % 4 == 0) b += 1;  // dithering
      } else {
        const bool tile = ((x / 32) + (y / 16)) % 2 == 0;
        b = tile ? 60 : 70;
        g = tile ? 90 : 100;
        r = tile ? 110 : 125;
      }
      for (const Shape& s : shapes) {
        const double dx = double(x - s.cx) / s.rx, dy = double(y - s.cy) / s.ry;
        const double d = dx * dx + dy * dy;
        if (d <= 1.0) {
          const int shade = d > 0.8 ? 20 : 0;  // a darker rim
          b = s.b - shade;
          g = s.g - shade;
          r = s.r - shade;
        } else if (d <= 1.04) {  // soft edge
          b = (b + s.b) / 2;
          g = (g + s.g) / 2;
          r = (r + s.r) / 2;
        }
      }
      if (next() % 64 == 0) r ^= 1;  // noise
      uint8_t* p = px.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
    }
  }
  return px;
}

}  // namespace vok::archive::testing

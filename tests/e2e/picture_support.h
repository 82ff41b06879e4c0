// Pictures made by the end-to-end tests: a bottom-up 24-bit buffer, a
// pattern with a distinct value in every byte position, and its bitmap file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "archive/bmp_write.h"

namespace vok::test {

struct Picture {
  int width, height;
  std::vector<uint8_t> bytes;  // bottom-up rows
  explicit Picture(int w = 640, int h = 480, uint8_t b = 0, uint8_t g = 0, uint8_t r = 0)
      : width(w), height(h), bytes(size_t(w) * h * 3) {
    Rect(0, 0, w, h, b, g, r);
  }
  uint8_t* At(int x, int y) { return &bytes[(size_t(height - 1 - y) * width + x) * 3]; }
  void Rect(int x, int y, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        uint8_t* q = At(i, j);
        q[0] = b;
        q[1] = g;
        q[2] = r;
      }
  }
  void Save(const std::filesystem::path& p) {
    ASSERT_TRUE(archive::WriteBmpFile(p.string(), bytes.data(), width, height, width * 3));
  }
};

inline Picture Pattern(int w, int h, int seed) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = p.At(x, y);
      q[0] = uint8_t(x * 3 + y + seed);
      q[1] = uint8_t(y * 5 + seed);
      q[2] = uint8_t((x / 4) ^ (y / 4) ^ seed);
    }
  return p;
}

}  // namespace vok::test

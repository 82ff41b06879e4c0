// Fixtures of the archive tests: a scratch game directory made current,
// packs and pictures written by the test itself.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "archive/pack.h"
#include "core/report.h"
#include "graphics/canvas.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "reset_state.h"

namespace vok::archive::testing {

namespace fs = std::filesystem;

struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

inline void PrintTo(const Bgr& p, std::ostream* os) {
  *os << "(b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << ")";
}

// Pixels of a w x h picture, bottom-up rows of w * 3 bytes.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Picture(int w, int h, Bgr fill = {0, 0, 0}) : width(w), height(h), pixels(size_t(w) * h * 3) {
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = fill.b;
      pixels[i + 1] = fill.g;
      pixels[i + 2] = fill.r;
    }
  }
  // (x, y) with line 0 at the top.
  uint8_t* At(int x, int y) { return pixels.data() + (size_t(height - 1 - y) * width + x) * 3; }
  void Set(int x, int y, Bgr c) {
    uint8_t* p = At(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  std::vector<uint8_t> Bmp() const { return MakeBmp(pixels.data(), width, height, width * 3); }
};

// A canvas with its own pixels.
struct OwnCanvas {
  std::vector<uint8_t> bytes;
  graphics::Canvas c;
  explicit OwnCanvas(int w = 640, int h = 480, Bgr fill = {0, 0, 0}) : bytes(size_t(w) * h * 3) {
    c.pixels = bytes.data();
    c.width = w;
    c.height = h;
    c.stride = w * 3;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      bytes[i] = fill.b;
      bytes[i + 1] = fill.g;
      bytes[i + 2] = fill.r;
    }
  }
  Bgr Get(int x, int y) const {
    const uint8_t* p = c.At(x, y);
    return {p[0], p[1], p[2]};
  }
};

inline std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  ASSERT_TRUE(platform::WriteWholeFile(path.string(), bytes)) << path;
}

struct PackItem {
  std::string name;
  std::string data;
};

// index.idx and pack.dat in `dir`, the entries in the order given.
inline void WritePack(const fs::path& dir, const std::vector<PackItem>& items) {
  std::string index, data;
  for (const PackItem& item : items) {
    PackEntry e{};
    std::memcpy(e.name, item.name.data(), std::min(item.name.size(), sizeof e.name));
    e.offset = static_cast<uint32_t>(data.size());
    e.size = static_cast<uint32_t>(item.data.size());
    index.append(reinterpret_cast<const char*>(&e), sizeof e);
    data += item.data;
  }
  WriteFile(dir / "index.idx", index);
  WriteFile(dir / "pack.dat", data);
}

// A scratch directory, current for the test's duration; reports collected.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::CurrentDir();
    // ctest runs the cases as parallel processes: each takes a fresh name.
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("vok_archive_" + std::to_string(random()) + "_" + std::to_string(random()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
    test::ResetAllState();
    core::Reports().enabled = true;
    graphics::AllocateCanvases();
  }
  void TearDown() override {
    ResetArchiveForTests();
    platform::InjectAllocFailures(0, 0);
    core::Reports().lines.clear();
    core::Reports().enabled = false;
    platform::SetCurrentDir(saved_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::vector<std::string>& Reports() { return core::Reports().lines; }
  fs::path dir_;

 private:
  std::string saved_;
};

}  // namespace vok::archive::testing

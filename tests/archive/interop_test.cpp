// Pictures written by a common image tool (ImageMagick's convert) load
// pixel-exact: from a pack built by voktool (plain and LZSS), and as loose
// .bmp and .gr files; and the bitmaps we write read back the same in that
// tool. Skipped where convert is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "archive/image.h"
#include "archive/pack.h"
#include "archive_fixture.h"

namespace vok::archive {
namespace {

using testing::Bgr;
using testing::OwnCanvas;
using testing::WriteFile;
namespace fs = std::filesystem;

// Quoted for the shell; test paths never hold a single quote.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

bool HaveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// A top-down RGB picture in which neighbouring pixels, rows and the three
// colour bytes all differ, so that a shifted row, a lost padding byte or
// swapped channels show.
struct Pattern {
  int width, height;
  std::vector<uint8_t> rgb;  // top-down rows of width * 3 bytes
  Pattern(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(x * 3 + y);
        p[1] = static_cast<uint8_t>(y * 5 + x / 7);
        p[2] = static_cast<uint8_t>(x ^ (y * 3));
      }
    }
  }
  Bgr At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[2], p[1], p[0]};
  }
  std::string Ppm() const {
    std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    s.append(rgb.begin(), rgb.end());
    return s;
  }
  // Our own bitmap of the pattern: bottom-up blue-green-red rows.
  std::vector<uint8_t> Bmp() const {
    std::vector<uint8_t> bgr(rgb.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Bgr c = At(x, y);
        uint8_t* q = &bgr[(size_t(height - 1 - y) * width + x) * 3];
        q[0] = c.b;
        q[1] = c.g;
        q[2] = c.r;
      }
    }
    return MakeBmp(bgr.data(), width, height, width * 3);
  }
};

uint32_t Get32(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Get16(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The first pixel where the canvas differs from the pattern (in its
// top-left corner) or, outside the pattern, from `fill`; "" when none does.
std::string FirstDifference(const OwnCanvas& canvas, const Pattern& pattern, Bgr fill) {
  for (int y = 0; y < canvas.c.height; ++y) {
    for (int x = 0; x < canvas.c.width; ++x) {
      const bool inside = x < pattern.width && y < pattern.height;
      const Bgr want = inside ? pattern.At(x, y) : fill;
      const Bgr got = canvas.Get(x, y);
      if (!(got == want)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): got b" +
               std::to_string(got.b) + " g" + std::to_string(got.g) + " r" + std::to_string(got.r) +
               ", want b" + std::to_string(want.b) + " g" + std::to_string(want.g) + " r" +
               std::to_string(want.r);
      }
    }
  }
  return "";
}

class InteropTest : public testing::ArchiveTest {
 protected:
  void SetUp() override {
    testing::ArchiveTest::SetUp();
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  // Runs a shell command in the test directory; its exit code.
  int Run(const std::string& command) {
    const int status =
        std::system((command + " >" + Q(dir_ / "out.txt") + " 2>" + Q(dir_ / "err.txt")).c_str());
    err_.clear();
    platform::ReadWholeFile((dir_ / "err.txt").string(), err_);
    return status == -1 ? -1 : (status >> 8) & 0xFF;
  }
  int Tool(const std::string& args) {
    return Run(std::string("'") + VOK_BINARY_DIR + "/tools/voktool' " + args);
  }
  // The pattern as a 24-bit bitmap written by convert, checked to be the
  // plain layout: 40-byte information header, pixels at 54, no palette.
  void ConvertToBmp(const Pattern& pattern, const fs::path& bmp) {
    const fs::path ppm = dir_ / "pattern.ppm";
    WriteFile(ppm, pattern.Ppm());
    ASSERT_EQ(Run("convert " + Q(ppm) + " -type truecolor BMP3:" + Q(bmp)), 0) << err_;
    std::string file;
    ASSERT_TRUE(platform::ReadWholeFile(bmp.string(), file));
    const size_t rowBytes = (size_t(pattern.width) * 3 + 3) & ~size_t{3};
    ASSERT_EQ(file.size(), 54 + rowBytes * pattern.height);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Get32(file, 10), 54u);  // pixel offset
    EXPECT_EQ(Get32(file, 14), 40u);  // information header size
    EXPECT_EQ(static_cast<int32_t>(Get32(file, 18)), pattern.width);
    EXPECT_EQ(static_cast<int32_t>(Get32(file, 22)), pattern.height);  // bottom-up
    EXPECT_EQ(Get16(file, 28), 24);
    EXPECT_EQ(Get32(file, 30), 0u);  // uncompressed
  }
  // Loads `name` from the current directory onto a canvas filled with
  // kFill and compares it with the pattern; no message may be shown.
  void ExpectLoads(const std::string& name, const Pattern& pattern) {
    OwnCanvas canvas(640, 480, kFill);
    EXPECT_EQ(LoadImageToCanvas(name, canvas.c), 0);
    EXPECT_EQ(FirstDifference(canvas, pattern, kFill), "");
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_EQ(graphics::ProgramCanvases().imageHeader.width, pattern.width);
    EXPECT_EQ(graphics::ProgramCanvases().imageHeader.height, pattern.height);
  }
  static constexpr Bgr kFill{9, 8, 7};
  std::string err_;
};

TEST_F(InteropTest, ConvertedBitmapLoadsExactlyFromEverySource) {
  // 637 columns: rows of 1,911 bytes padded to 1,912.
  for (const int width : {637, 640}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Pattern pattern(width, 480);
    const fs::path art = dir_ / ("art" + std::to_string(width));
    fs::create_directories(art);
    ConvertToBmp(pattern, art / "Interop.bmp");
    if (HasFatalFailure()) return;

    for (const char* flag : {"", " --lzss"}) {
      SCOPED_TRACE(*flag ? "pack, LZSS" : "pack, plain");
      const fs::path game = dir_ / ("pack" + std::to_string(width) + (*flag ? "gr" : "bmp"));
      ASSERT_EQ(Tool("pack build " + Q(art) + " -o " + Q(game) + flag), 0) << err_;
      std::string index;
      ASSERT_TRUE(platform::ReadWholeFile((game / "index.idx").string(), index));
      ASSERT_EQ(index.size(), sizeof(PackEntry));
      EXPECT_STREQ(index.c_str(), *flag ? "Interop.gr" : "Interop.bmp");
      ResetArchiveForTests();
      ASSERT_TRUE(platform::SetCurrentDir(game.string()));
      ASSERT_EQ(OpenPack(), 1);
      ExpectLoads("interop", pattern);
      ClosePack();
      ResetArchiveForTests();
    }

    // Loose files, with no pack open: the bitmap itself, and its .gr.
    const fs::path looseBmp = dir_ / ("loosebmp" + std::to_string(width));
    const fs::path looseGr = dir_ / ("loosegr" + std::to_string(width));
    fs::create_directories(looseBmp);
    fs::create_directories(looseGr);
    fs::copy_file(art / "Interop.bmp", looseBmp / "interop.bmp");
    ASSERT_EQ(Tool("lzss encode " + Q(art / "Interop.bmp") + " " + Q(looseGr / "interop.gr")), 0)
        << err_;
    {
      SCOPED_TRACE("loose .bmp");
      ASSERT_TRUE(platform::SetCurrentDir(looseBmp.string()));
      ExpectLoads("interop", pattern);
    }
    {
      SCOPED_TRACE("loose .gr");
      ASSERT_TRUE(platform::SetCurrentDir(looseGr.string()));
      ExpectLoads("interop", pattern);
    }
    ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
  }
}

// convert's default bitmap has a 124-byte information header and its pixels
// at offset 138, which the runtime would draw shifted: the pack builder
// refuses it and says why.
TEST_F(InteropTest, PackBuilderRefusesTheDefaultBitmapOfConvert) {
  const fs::path art = dir_ / "art";
  fs::create_directories(art);
  WriteFile(dir_ / "p.ppm", Pattern(16, 8).Ppm());
  ASSERT_EQ(Run("convert " + Q(dir_ / "p.ppm") + " " + Q(art / "v5.bmp")), 0) << err_;
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile((art / "v5.bmp").string(), file));
  ASSERT_GE(file.size(), 18u);
  ASSERT_NE(Get32(file, 14), 40u) << "convert now writes the plain layout by default";
  EXPECT_EQ(Tool("pack build " + Q(art) + " -o " + Q(dir_ / "game")), 1);
  EXPECT_NE(err_.find("v5.bmp: the information header is not 40 bytes"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(dir_ / "game" / "index.idx"));
}

// The other way: the bitmaps that voktool and the runtime write (pack
// pictures, snapshots turned into art) read back the same in convert.
TEST_F(InteropTest, OurBitmapsReadBackTheSameInConvert) {
  for (const int width : {637, 640}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Pattern pattern(width, 480);
    const fs::path bmp = dir_ / "ours.bmp";
    const fs::path ppm = dir_ / "back.ppm";
    const std::vector<uint8_t> bytes = pattern.Bmp();
    WriteFile(bmp, testing::Str(bytes));
    ASSERT_EQ(Run("convert " + Q(bmp) + " -depth 8 PPM:" + Q(ppm)), 0) << err_;
    std::string back;
    ASSERT_TRUE(platform::ReadWholeFile(ppm.string(), back));
    // The pixels end the file, after a header that convert words its own way.
    const std::string want(pattern.rgb.begin(), pattern.rgb.end());
    ASSERT_GT(back.size(), want.size());
    EXPECT_EQ(back.substr(0, 2), "P6");
    EXPECT_TRUE(back.compare(back.size() - want.size(), want.size(), want) == 0)
        << "convert reads other pixels from our bitmap";
  }
}

}  // namespace
}  // namespace vok::archive

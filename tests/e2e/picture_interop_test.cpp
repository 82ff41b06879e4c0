// A loading picture written by a common image tool (ImageMagick's convert)
// shows pixel-exact in the first snapshot. Skipped where convert is not
// installed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"

namespace vok::test {
namespace {

// Top-down RGB rows in which neighbouring pixels, rows and the three colour
// bytes all differ.
std::vector<uint8_t> PatternRgb(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 3 + y);
      p[1] = static_cast<uint8_t>(y * 5 + x / 7);
      p[2] = static_cast<uint8_t>(x ^ (y * 3));
    }
  }
  return rgb;
}

struct Case {
  int width;
  bool lzss;  // the loading picture as nowload.gr, coded by voktool
};

TEST(PictureInterop, ConvertedLoadingPictureShowsExactly) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  // 637 columns: rows of 1,911 bytes padded to 1,912 in the file.
  for (const Case c : {Case{637, false}, Case{640, false}, Case{637, true}}) {
    SCOPED_TRACE("width " + std::to_string(c.width) + (c.lzss ? ", .gr" : ", .bmp"));
    GameDir game;
    game.WriteIni("INSTMODE=0\n");
    const std::vector<uint8_t> rgb = PatternRgb(c.width, 480);
    WriteFileText(game / "nowload.ppm", "P6\n" + std::to_string(c.width) + " 480\n255\n" +
                                            std::string(rgb.begin(), rgb.end()));
    const std::string bmp = (game / "nowload.bmp").string();
    RunResult conv = RunCommand(
        "convert " + Quote((game / "nowload.ppm").string()) + " -type truecolor BMP3:" + Quote(bmp),
        game / "convert.err");
    ASSERT_EQ(conv.exitCode, 0) << conv.err;
    const std::string file = ReadFileText(bmp);
    ASSERT_GE(file.size(), 54u);
    auto get32 = [&file](size_t at) {
      const auto* p = reinterpret_cast<const uint8_t*>(file.data() + at);
      return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
    };
    ASSERT_EQ(get32(10), 54u);           // pixels right after the headers
    ASSERT_EQ(get32(14), 40u);           // the 40-byte information header
    ASSERT_EQ(get32(28) & 0xFFFF, 24u);  // 24 bits per pixel
    ASSERT_EQ(get32(30), 0u);            // uncompressed
    ASSERT_EQ(get32(22), 480u);          // bottom-up
    if (c.lzss) {
      RunResult e = game.LooseBmpToGr("nowload");
      ASSERT_EQ(e.exitCode, 0) << e.err;
    }
    RunResult p = game.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;

    // The pack opens after the window shows the loading picture, so it is
    // a loose file; with no script, start-up ends 100 ms after showing it.
    const std::string png = (game / "first.png").string();
    RunResult r = game.RunVok("--snapshot 50=" + Quote(png));
    EXPECT_EQ(r.reports,
              (std::vector<std::string>{"无法打开剧本文件\\n请重新安装", "脚本初始化失败"}));
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(formats::ReadPng(png, shot, w, h)) << r.err;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // The snapshot is bottom-up blue-green-red; columns right of a narrower
    // picture keep the screen's first content, black.
    std::string firstDifference;
    for (int y = 0; y < 480 && firstDifference.empty(); ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t* got = &shot[(static_cast<size_t>(479 - y) * 640 + x) * 3];
        uint8_t want[3] = {0, 0, 0};
        if (x < c.width) {
          const uint8_t* q = &rgb[(static_cast<size_t>(y) * c.width + x) * 3];
          want[0] = q[2];
          want[1] = q[1];
          want[2] = q[0];
        }
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
          firstDifference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
          break;
        }
      }
    }
    EXPECT_EQ(firstDifference, "");
  }
}

}  // namespace
}  // namespace vok::test

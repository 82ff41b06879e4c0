// The click-wait icon of CW, drawn from the parts sheet: it appears one
// interval after the wait begins, cycles through its frames where the next
// character would go, and is removed by the click.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

constexpr int kX = 100, kY = 120, kSize = 16, kInterval = 300;

// A 1280x960 parts sheet: two 16x16 icon frames at (0,0) and (16,0), each
// a coloured square inside a black border (the border's colour is the key).
std::vector<uint8_t> Sheet() {
  std::vector<uint8_t> p(1280 * 960 * 3, 0);
  auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* q = &p[(static_cast<size_t>(959 - y) * 1280 + x) * 3];
    q[0] = b;
    q[1] = g;
    q[2] = r;
  };
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) {
      put(x, y, 0, 0, 255);       // frame 0: red
      put(16 + x, y, 0, 255, 0);  // frame 1: green
    }
  return p;
}

// Blue, green, red of the window picture at (x, y).
std::vector<int> PixelAt(const std::vector<uint8_t>& shot, int x, int y) {
  const uint8_t* q = &shot[(static_cast<size_t>(479 - y) * 640 + x) * 3];
  return {q[0], q[1], q[2]};
}

TEST(TextIcon, AppearsAfterItsIntervalCyclesAndGoesWithTheClick) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  std::vector<uint8_t> sheet = Sheet();
  std::filesystem::create_directories(game / "pictures");
  ASSERT_TRUE(archive::WriteBmpFile((game / "pictures" / "icons.bmp").string(), sheet.data(), 1280,
                                    960, 1280 * 3));
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(
      "&初期設定&\nSTW(1500)\nGSPS(icons)\nCPS(" + std::to_string(kX) + "," + std::to_string(kY) +
      ")\nCWAS(0,0," + std::to_string(kSize) + "," + std::to_string(kSize) + ",2," +
      std::to_string(kInterval) + ")\nTS(0)\nCW(1)\nTS(1)\nSTW(100000)\n%\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;

  // First run: when the wait begins (the statement after TS(0)).
  RunResult r = game.RunVok("--stop-at 4000 --dump-state " + Quote((game / "a.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  long long t = Json::Parse(ReadFileText(game / "a.json"))["SceneState"]["timers"][0].Int() + 1;

  // Second run, the same up to the click: snapshots around each interval.
  struct Expect {
    long long at;
    std::vector<int> bgr;  // at the middle of the icon
  };
  const std::vector<int> none = PixelAt(std::vector<uint8_t>(640 * 480 * 3, 0), 0, 0);
  const std::vector<Expect> expects = {
      {t + kInterval - 5, none},
      {t + kInterval + 5, {0, 0, 255}},
      {t + 2 * kInterval + 5, {0, 255, 0}},
      {t + 3 * kInterval + 5, {0, 0, 255}},
      {t + 3 * kInterval + 200, none},  // after the click
  };
  std::string options = "--stop-at " + std::to_string(t + 3 * kInterval + 1000);
  for (size_t i = 0; i < expects.size(); ++i) {
    options += " --snapshot " + std::to_string(expects[i].at) + "=" +
               Quote((game / ("s" + std::to_string(i) + ".png")).string());
  }
  WriteFileText(game / "events.txt", std::to_string(t + 3 * kInterval + 100) + " click 300 300\n");
  options += " --events " + Quote((game / "events.txt").string()) + " --dump-state " +
             Quote((game / "b.json").string());
  r = game.RunVok(options, "second");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  for (size_t i = 0; i < expects.size(); ++i) {
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(formats::ReadPng((game / ("s" + std::to_string(i) + ".png")).string(), shot, w, h));
    EXPECT_EQ(PixelAt(shot, kX + 8, kY + 8), expects[i].bgr) << "at " << expects[i].at - t;
    // The key colour leaves the border transparent: the black screen shows.
    EXPECT_EQ(PixelAt(shot, kX + 1, kY + 1), none) << "at " << expects[i].at - t;
  }
  Json b = Json::Parse(ReadFileText(game / "b.json"));
  EXPECT_NE(b["SceneState"]["timers"][1].Int(), 0);  // the click ended the wait
}

}  // namespace
}  // namespace vok::test

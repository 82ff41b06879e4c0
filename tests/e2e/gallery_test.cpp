// The scene replay in a whole run: ZHSS shows the replay page from the
// pack, the back button sends the story to its start label at once with
// the page left on the display, and the statement after ZHSS never runs.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

bool Same(const std::vector<uint8_t>& shot, Picture& pic, int x, int y) {
  const uint8_t* a = &shot[(size_t(479 - y) * 640 + x) * 3];
  const uint8_t* b = pic.At(x, y);
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

TEST(GalleryRun, SceneReplayBackButtonGoesToTheStartLabelWithThePageLeftUp) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  fs::create_directories(game / "pictures");
  Picture page, lit, map;
  page.Rect(0, 0, 640, 480, 40, 20, 60);
  page.Rect(500, 400, 100, 50, 90, 90, 90);
  page.Rect(10, 50, 80, 80, 70, 60, 50);
  lit.Rect(0, 0, 640, 480, 200, 220, 240);
  map.Rect(0, 0, 640, 480, 255, 0, 0);
  map.Rect(10, 50, 80, 80, 10, 0, 0);  // scene 1, never unlocked here
  map.Rect(500, 400, 100, 50, 120, 0, 0);
  Picture().Save(game / "nowload.bmp");
  page.Save(game / "pictures" / "hmode01.bmp");
  lit.Save(game / "pictures" / "hmode02.bmp");
  map.Save(game / "pictures" / "hmode03.bmp");
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(
      "&初期設定&\nRICJ(R5,=,1,done)\nRIC(R5,=,1)\nZHSS(0)\nRIC(R6,=,1)\n&done&\nRIC(R7,+,1)\n"
      "STW(100)\n%\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;

  WriteFileText(game / "events.txt", "2000 click 50 90\n2300 click 550 425\n");
  const fs::path before = game / "before.png", after = game / "after.png";
  RunResult r = game.RunVok("--stop-at 4000 --events " + Quote((game / "events.txt").string()) +
                            " --snapshot 2200=" + Quote(before.string()) +
                            " --snapshot 3000=" + Quote(after.string()) + " --dump-state " +
                            Quote((game / "state.json").string()));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  for (const std::string& report : r.reports) EXPECT_EQ(report, "剧本结束") << r.err;

  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  // The locked scene's button neither lit nor taken.
  ASSERT_TRUE(formats::ReadPng(before.string(), shot, w, h));
  EXPECT_TRUE(Same(shot, page, 50, 90));
  EXPECT_TRUE(Same(shot, page, 300, 300));
  // After the back button: its lit look is still up, over the page.
  ASSERT_TRUE(formats::ReadPng(after.string(), shot, w, h));
  EXPECT_TRUE(Same(shot, lit, 550, 425));
  EXPECT_TRUE(Same(shot, page, 300, 300));

  Json dump = Json::Parse(ReadFileText(game / "state.json"));
  const Json& reg = dump["SceneState"]["registers"];
  EXPECT_EQ(reg[5].Int(), 1);
  EXPECT_EQ(reg[6].Int(), 0);  // the statement after ZHSS
  EXPECT_EQ(reg[7].Int(), 1);  // reached once, from the start label
}

}  // namespace
}  // namespace vok::test

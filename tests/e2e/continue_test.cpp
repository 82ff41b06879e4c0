// A game saved from the system menu in one run and continued from the title
// screen in the next: the registers and the story position come back.
#include <string>

#include "e2e_support.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

TEST(Continue, ASavedGameContinuesFromTheTitleInTheNextRun) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  std::filesystem::create_directories(game / "pictures");
  Pattern(640, 480, 5).Save(game / "pictures" / "title_01.bmp");
  Pattern(640, 480, 9).Save(game / "pictures" / "title_02.bmp");
  // The title's region map: new game 10 and continue 50, nothing elsewhere.
  Picture regions(640, 480, 255, 255, 255);
  regions.Rect(240, 175, 160, 30, 10, 0, 0);
  regions.Rect(240, 335, 160, 30, 50, 0, 0);
  regions.Save(game / "pictures" / "title_06.bmp");
  Pattern(1280, 960, 3).Save(game / "pictures" / "sheet.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(
      "&初期設定&\nZTIT()\nGSPS(sheet)\nRIC(R2,+,1)\nST(before the save)\nRIC(R1,=,7)\nCW(1)\n"
      "RIC(R1,+,1)\nSTW(100)\n%\n&Ｈシーントップ&\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;

  // First run: new game; in the click wait the menu, save, slot 3, yes; out
  // of the page and the menu; the click that ends the wait.
  WriteFileText(
      game / "first.txt",
      "2500 click 320 190\n5000 rclick 10 10\n7000 click 190 420\n9000 click 220 290\n"
      "11000 click 288 253\n13000 rclick 10 10\n15000 rclick 10 10\n17000 click 320 240\n");
  RunResult r =
      game.RunVok("--events " + Quote((game / "first.txt").string()) +
                      " --stop-at 20000 --dump-state " + Quote((game / "a.json").string()),
                  "first");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json a = Json::Parse(ReadFileText(game / "a.json"));
  ASSERT_EQ(a["inUse"][3].Int(), 1) << r.err;
  ASSERT_EQ(a["SceneState"]["registers"][1].Int(), 8);

  // Second run: continue. The story goes on after the saved click wait with
  // the saved registers (a new game would have cleared R2 and stopped at CW).
  WriteFileText(game / "second.txt", "2500 click 320 350\n");
  r = game.RunVok("--events " + Quote((game / "second.txt").string()) +
                      " --stop-at 12000 --dump-state " + Quote((game / "b.json").string()),
                  "second");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json b = Json::Parse(ReadFileText(game / "b.json"));
  EXPECT_EQ(b["SceneState"]["registers"][2].Int(), 1);
  EXPECT_EQ(b["SceneState"]["registers"][1].Int(), 8);
  EXPECT_EQ(b["SceneState"]["caption"].text, "before the save");
  ASSERT_FALSE(r.reports.empty()) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束") << r.err;
}

}  // namespace
}  // namespace vok::test

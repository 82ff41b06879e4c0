// voktool new: the game it writes passes the checker and plays at once,
// from the title through the page of text and the choice to the save.
#include <gtest/gtest.h>

#include <string>

#include "e2e/json_lite.h"
#include "kit_support.h"

namespace vok::test {
namespace {

TEST(NewGame, PlaysFromTheTitleToTheSaveAndPassesTheCheck) {
  GameDir game;
  const fs::path dir = game / "mygame";
  ToolRun made = RunTool("new " + Quote(dir.string()));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const char* f : {"RUMO.INI", "script.chs", "index.idx", "pack.dat", "nowload.gr", "B01.wav",
                        "source/script/00-game.txt", "source/pictures.txt", "source/sounds.txt"}) {
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  }
  ToolRun check = RunTool("check " + Quote(dir.string()));
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // New game on the title, a click through the page, the right-hand
  // button of the choice, a click on each of the two pages after it.
  WriteFileText(dir / "events.txt",
                "2000 move 320 215\n2100 click 320 215\n5000 click 320 400\n6000 move 320 208\n"
                "6500 click 320 208\n9000 click 320 400\n10000 click 320 400\n");
  RunResult r =
      RunVokIn(dir, "--events " + Quote((dir / "events.txt").string()) +
                        " --stop-at 12000 --dump-state " + Quote((dir / "state.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(r.reports.empty()) << r.err;  // no picture or sound missing
  Json state = Json::Parse(ReadFileText(dir / "state.json"));
  EXPECT_EQ(state["SceneState"]["registers"][10].Int(), 1);      // the right-hand way
  EXPECT_EQ(state["SceneState"]["labelName"].text, "初期設定");  // back at the title
  RunResult dump =
      RunCommand(Quote(VoktoolPath()) + " save dump --json " + Quote((dir / "Save.sav").string()),
                 dir / "dump.err", dir / "save.json");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  Json save = Json::Parse(ReadFileText(dir / "save.json"));
  EXPECT_EQ(save["slots"][11]["labelName"].text, "セーブ");  // SS kept the game there
  EXPECT_EQ(save["slots"][11]["caption"].text, "第一幕");

  // A directory that is in use is left alone.
  ToolRun again = RunTool("new " + Quote(dir.string()));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace vok::test

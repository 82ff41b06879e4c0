// The demo game, built by voktool from demo/, plays through and returns to
// its title.
#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

TEST(Demo, PlaysThroughWithoutScriptErrorsAndNeverEnds) {
  GameDir game;
  RunResult b = BuildDemo(game);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // A player who holds Ctrl (text and click waits pass at once) and clicks
  // every 250 ms on the second of the four choice buttons ("上山"), which
  // also falls in the right half of the road's hit map.
  std::string events = "1700 ctrl down\n";
  for (int t = 2000; t < 90000; t += 250) events += std::to_string(t) + " click 320 190\n";
  WriteFileText(game / "events.txt", events);
  std::string options = "--stop-at 100000 --events " + Quote((game / "events.txt").string()) +
                        " --dump-state " + Quote((game / "state.json").string());
  RunResult r = game.RunVok(options);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // After its last chapter the story goes back to the title, where the
  // clicks start it again: the script's end is never reached, and every
  // picture and sound it names is there.
  for (const std::string& report : r.reports) {
    EXPECT_EQ(report.find("剧本结束"), std::string::npos) << report;
    EXPECT_EQ(report.find("無効な文字列"), std::string::npos) << report;
    EXPECT_EQ(report.find("不存在剧本编号"), std::string::npos) << report;
    EXPECT_EQ(report.find("读取失败"), std::string::npos) << report;
    EXPECT_EQ(report.find("開けません"), std::string::npos) << report;
    EXPECT_EQ(report.find("无法打开播放用"), std::string::npos) << report;
  }
  EXPECT_NE(r.err.find("创建存档文件"), std::string::npos);  // the first run made Save.sav
  Json state = Json::Parse(ReadFileText(game / "state.json"));
  const Json& reg = state["SceneState"]["registers"];
  EXPECT_EQ(reg[1].Int(), 10);  // the first chapter's loop
  EXPECT_EQ(reg[2].Int(), 55);
  EXPECT_EQ(reg[4].Int(), 30);
  EXPECT_GT(reg[20].Int(), 0);  // the title music had played when PT read it
  EXPECT_EQ(reg[40].Int(), 1);  // the choice
  EXPECT_EQ(reg[41].Int(), 2);  // the right half of the road
}

}  // namespace
}  // namespace vok::test

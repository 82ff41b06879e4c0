// The title screen in whole runs: the script's ZTIT shows it over the
// loading picture; exit asks first, the extras page's replay choice moves
// the story to its label, and the unlock flags set by the script are kept
// in Save.sav for the next run.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

// Choices 240..400 wide and 30 high at y = 175, 215, 255, 295, 335: regions
// 10 to 50 on the main page, 10 to 40 on the extras page.
Picture Map(int count) {
  Picture m(640, 480, 255, 255, 255);
  for (int k = 0; k < count; ++k) m.Rect(240, 175 + 40 * k, 160, 30, uint8_t(10 * (k + 1)), 0, 0);
  return m;
}

class TitleRun : public ::testing::Test {
 protected:
  void MakeGame(const std::string& script) {
    game_.WriteIni("INSTMODE=0\n");
    Picture(640, 480, 40, 50, 60).Save(game_ / "nowload.bmp");
    fs::create_directories(game_ / "pictures");
    Picture(640, 480, 1, 1, 100).Save(game_ / "pictures" / "title_01.bmp");
    Picture(640, 480, 2, 2, 200).Save(game_ / "pictures" / "title_02.bmp");
    Map(5).Save(game_ / "pictures" / "title_06.bmp");
    Picture(640, 480, 3, 100, 3).Save(game_ / "pictures" / "title_03.bmp");
    Picture(640, 480, 4, 200, 4).Save(game_ / "pictures" / "title_04.bmp");
    Map(4).Save(game_ / "pictures" / "title_05.bmp");
    RunResult p = game_.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;
    Compile(script);
  }
  void Compile(const std::string& script) {
    RunResult c = game_.CompileScript(script);
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  RunResult RunWith(const std::string& events, const std::string& extra, const std::string& tag,
                    Json& state) {
    WriteFileText(game_ / (tag + ".events"), events);
    RunResult r =
        game_.RunVok("--events " + Quote((game_ / (tag + ".events")).string()) + " --dump-state " +
                         Quote((game_ / (tag + ".json")).string()) + " " + extra,
                     tag);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    state = Json::Parse(ReadFileText(game_ / (tag + ".json")));
    return r;
  }
  // The colour (b, g, r) of pixel (x, y) of a snapshot.
  static std::vector<int> PixelOf(const fs::path& png, int x, int y) {
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    EXPECT_TRUE(formats::ReadPng(png.string(), shot, w, h));
    if (shot.size() < 640 * 480 * 3) return {};
    const uint8_t* p = &shot[(size_t(479 - y) * 640 + x) * 3];
    return {p[0], p[1], p[2]};
  }
  GameDir game_;
};

const char kScript[] =
    "&初期設定&\nRIC(R9,=,9)\nZCGF(2,3)\nZHSF(7)\nZTIT()\nRIC(R5,=,7)\nSTW(100)\n%\n"
    "&Ｈシーントップ&\nRIC(R6,=,6)\n%\n";

TEST_F(TitleRun, ExitAsksFirstAndNewGameGoesOnWithClearedRegisters) {
  MakeGame(kScript);
  const fs::path shot = game_ / "asked.png";
  Json state;
  RunResult r =
      RunWith("2000 answer no\n2000 click 320 310\n3000 click 320 190\n",
              "--stop-at 6000 --snapshot 2500=" + Quote(shot.string()), "declined", state);
  // Still the title after the answer, exit lit under the cursor.
  EXPECT_EQ(PixelOf(shot, 320, 310), (std::vector<int>{2, 2, 200}));
  EXPECT_EQ(PixelOf(shot, 320, 190), (std::vector<int>{1, 1, 100}));
  const Json& reg = state["SceneState"]["registers"];
  EXPECT_EQ(reg[9].Int(), 0);
  EXPECT_EQ(reg[5].Int(), 7);
  EXPECT_EQ(reg[6].Int(), 0);
  ASSERT_FALSE(r.reports.empty()) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束");
}

TEST_F(TitleRun, ExitConfirmedEndsTheProgramAndTheFlagsAreKept) {
  MakeGame(kScript);
  Json state;
  RunResult r = RunWith("2000 answer yes\n2000 click 320 310\n", "--stop-at 6000", "closed", state);
  EXPECT_EQ(state["SceneState"]["registers"][5].Int(), 0);
  for (const std::string& report : r.reports) EXPECT_NE(report, "剧本结束");

  // A story that sets no flag finds them in Save.sav.
  Compile("&初期設定&\nSTW(100)\n%\n");
  Json again;
  RunWith("", "--stop-at 1500", "again", again);
  EXPECT_EQ(again["SystemData"]["CgFlagTable"][23].Int(), 1);
  EXPECT_EQ(again["SystemData"]["CgFlagTable"][32].Int(), 0);
  EXPECT_EQ(again["SystemData"]["SceneFlagTable"][7].Int(), 1);
}

TEST_F(TitleRun, ExtrasReplayChoiceMovesTheStoryToItsLabel) {
  MakeGame(kScript);
  const fs::path shot = game_ / "extras.png";
  Json state;
  RunResult r = RunWith("2000 click 320 270\n2600 move 320 300\n3000 click 320 230\n",
                        "--stop-at 6000 --snapshot 2800=" + Quote(shot.string()), "replay", state);
  // The extras page with back lit.
  EXPECT_EQ(PixelOf(shot, 320, 310), (std::vector<int>{4, 200, 4}));
  EXPECT_EQ(PixelOf(shot, 320, 270), (std::vector<int>{3, 100, 3}));
  const Json& reg = state["SceneState"]["registers"];
  EXPECT_EQ(reg[6].Int(), 6);
  EXPECT_EQ(reg[5].Int(), 0);
  EXPECT_EQ(reg[9].Int(), 9);  // the replay choice clears nothing
  ASSERT_FALSE(r.reports.empty()) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束");
}

}  // namespace
}  // namespace vok::test

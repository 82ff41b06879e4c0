// The item screen and the map call in whole runs: EFM draws its screen over
// the darkened background, its confirm button and the yes/no panel answer
// mouse clicks, and the story goes on after the choice; EMOV on a map that
// was never given a page ends the script.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

class MapItemsRun : public ::testing::Test {
 protected:
  void MakeGame(const std::string& story) {
    game_.WriteIni("INSTMODE=0\n");
    Pattern(640, 480, 11).Save(game_ / "nowload.bmp");
    fs::create_directories(game_ / "pictures");
    sheet_.Save(game_ / "pictures" / "itsheet.bmp");
    background_.Save(game_ / "pictures" / "itroom.bmp");
    RunResult p = game_.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;
    RunResult c = game_.CompileScript("&初期設定&\nGSPS(itsheet)\nGS(itroom)\n" + story + "\n%\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  Json Run(const std::string& events, const std::string& extra, RunResult& r) {
    WriteFileText(game_ / "run.events", events);
    r = game_.RunVok("--events " + Quote((game_ / "run.events").string()) + " --dump-state " +
                     Quote((game_ / "run.json").string()) + " " + extra);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    return Json::Parse(ReadFileText(game_ / "run.json"));
  }
  bool ShowsSheet(const std::vector<uint8_t>& shot, int x, int y, int sx, int sy) {
    const uint8_t* a = &shot[(size_t(479 - y) * 640 + x) * 3];
    const uint8_t* b = sheet_.At(sx, sy);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }
  GameDir game_;
  Picture sheet_ = Pattern(1280, 960, 23), background_ = Pattern(640, 480, 37);
};

TEST_F(MapItemsRun, TheItemScreenIsConfirmedWithTheMouseAndTheStoryGoesOn) {
  MakeGame("EFM(1,0,0,0,0,0,0,0,0,0)\nRIC(R5,=,7)");
  const fs::path shotPath = game_ / "items.png";
  RunResult r;
  Json state = Run("2000 click 320 410\n2500 click 288 253\n",
                   "--stop-at 5000 --snapshot 1800=" + Quote(shotPath.string()), r);
  for (const std::string& report : r.reports) EXPECT_EQ(report, "剧本结束") << r.err;
  EXPECT_EQ(state["SceneState"]["registers"][5].Int(), 7);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(state["SceneState"]["itemCommandWords"][k].Int(), 255);

  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(shotPath.string(), shot, w, h));
  // The background at half brightness outside every piece; the heading and
  // the confirm button from the sheet (the pattern's key pixels aside).
  const uint8_t* p = &shot[(size_t(479 - 470) * 640 + 5) * 3];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], background_.At(5, 470)[i] >> 1);
  EXPECT_TRUE(ShowsSheet(shot, 200, 40, 850, 347));
  EXPECT_TRUE(ShowsSheet(shot, 200, 405, 111, 299));
}

TEST_F(MapItemsRun, AMapWithoutAPageEndsTheScript) {
  MakeGame("EMOV(R3)\nRIC(R5,=,7)");
  RunResult r;
  Json state = Run("2000 click 320 190\n", "--stop-at 4000", r);
  EXPECT_EQ(state["SceneState"]["registers"][5].Int(), 0);
  EXPECT_EQ(state["SceneState"]["registers"][3].Int(), 0);
  for (const std::string& report : r.reports) EXPECT_EQ(report.find("剧本结束"), std::string::npos);
}

}  // namespace
}  // namespace vok::test

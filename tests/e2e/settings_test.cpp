// The system menu and the settings screen in whole runs: a right click in
// a click wait opens the menu over the darkened picture; settings changed
// there are written to Save.sav at the end and are in force on the next run.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

class SettingsRun : public ::testing::Test {
 protected:
  void MakeGame() {
    game_.WriteIni("INSTMODE=0\n");
    nowload_ = Pattern(640, 480, 11);
    nowload_.Save(game_ / "nowload.bmp");
    sheet_ = Pattern(1280, 960, 23);
    fs::create_directories(game_ / "pictures");
    sheet_.Save(game_ / "pictures" / "mnsheet.bmp");
    Pattern(640, 480, 37).Save(game_ / "pictures" / "bg_00a.bmp");
    RunResult p = game_.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;
    RunResult c = game_.CompileScript("&初期設定&\nGSPS(mnsheet)\nCW(1)\nSTW(100)\n%\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  Json RunWith(const std::string& events, const std::string& extra, const std::string& tag) {
    WriteFileText(game_ / (tag + ".events"), events);
    RunResult r =
        game_.RunVok("--events " + Quote((game_ / (tag + ".events")).string()) + " --dump-state " +
                         Quote((game_ / (tag + ".json")).string()) + " " + extra,
                     tag);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const std::string& report : r.reports) EXPECT_EQ(report, "剧本结束") << r.err;
    return Json::Parse(ReadFileText(game_ / (tag + ".json")));
  }
  bool ShowsSheet(const std::vector<uint8_t>& shot, int x, int y, int sx, int sy) {
    const uint8_t* a = &shot[(size_t(479 - y) * 640 + x) * 3];
    const uint8_t* b = sheet_.At(sx, sy);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }
  GameDir game_;
  Picture nowload_{640, 480}, sheet_{1280, 960};
};

TEST_F(SettingsRun, RightClickInAClickWaitOpensTheMenuAndSettingsPersist) {
  MakeGame();
  // Once start-up is over, the menu (slide and dissolve of style 0), its
  // settings button, transition style 2 and sound effects off, out of both
  // with right clicks, then the click that ends CW.
  const std::string events =
      "2000 rclick 10 10\n"
      "3000 click 380 420\n"
      "3500 click 430 170\n"
      "3700 click 400 240\n"
      "4000 rclick 10 10\n"
      "4500 rclick 10 10\n"
      "5000 click 300 300\n";
  const fs::path menuShot = game_ / "menu.png", settingsShot = game_ / "settings.png",
                 afterShot = game_ / "after.png";
  Json state = RunWith(events,
                       "--stop-at 8000 --snapshot 2800=" + Quote(menuShot.string()) +
                           " --snapshot 3900=" + Quote(settingsShot.string()) +
                           " --snapshot 4800=" + Quote(afterShot.string()),
                       "first");
  EXPECT_EQ(state["SystemData"]["TransitionStyle"].Int(), 2);
  EXPECT_EQ(state["SystemData"]["EffectsOn"].Int(), 0);
  EXPECT_EQ(state["SystemData"]["MusicOn"].Int(), 1);
  EXPECT_GT(state["SceneState"]["position"].Int(), 40);  // out of the menu, past CW

  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(menuShot.string(), shot, w, h));
  // The loading picture at half brightness, the view button, the heading.
  const uint8_t* p = &shot[(size_t(479 - 300) * 640 + 600) * 3];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], nowload_.At(600, 300)[i] >> 1);
  EXPECT_TRUE(ShowsSheet(shot, 50, 410, 4, 199));
  EXPECT_TRUE(ShowsSheet(shot, 60, 60, 1055, 270));

  ASSERT_TRUE(formats::ReadPng(settingsShot.string(), shot, w, h));
  EXPECT_TRUE(ShowsSheet(shot, 225, 40, 846, 256));   // the settings heading
  EXPECT_TRUE(ShowsSheet(shot, 413, 156, 425, 323));  // transition button 2 selected
  EXPECT_TRUE(ShowsSheet(shot, 386, 224, 495, 323));  // effects off

  // Back in the story: the picture as it was before the menu.
  ASSERT_TRUE(formats::ReadPng(afterShot.string(), shot, w, h));
  EXPECT_TRUE(shot == nowload_.bytes);

  // The second run reads them back from Save.sav.
  Json again = RunWith("", "--stop-at 1000", "second");
  EXPECT_EQ(again["SystemData"]["TransitionStyle"].Int(), 2);
  EXPECT_EQ(again["SystemData"]["EffectsOn"].Int(), 0);
}

TEST_F(SettingsRun, DecliningTheReturnToTheTitleKeepsTheMenuOpen) {
  MakeGame();
  const std::string events =
      "2000 rclick 10 10\n"
      "2700 answer no\n"
      "3000 click 300 455\n"
      "4000 rclick 10 10\n"
      "4500 click 300 300\n";
  const fs::path menuShot = game_ / "menu.png";
  Json state =
      RunWith(events, "--stop-at 6000 --snapshot 3500=" + Quote(menuShot.string()), "first");
  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(menuShot.string(), shot, w, h));
  EXPECT_TRUE(ShowsSheet(shot, 60, 60, 1055, 270));  // still the menu's heading
  // The story went on past CW to its end instead of starting over.
  EXPECT_GT(state["SceneState"]["position"].Int(), 40);
}

TEST_F(SettingsRun, TheFullScreenButtonSwitchesTheDisplayThroughTheWindowProcedure) {
  MakeGame();
  const std::string events =
      "2000 rclick 10 10\n"
      "3000 click 380 420\n"
      "3500 click 400 100\n"
      // The window procedure takes a second over the switch; the events
      // wait for it.
      "5000 rclick 10 10\n"
      "5500 rclick 10 10\n"
      "6000 click 300 300\n";
  Json state = RunWith(events, "--stop-at 8000", "first");
  EXPECT_EQ(state["SystemData"]["Windowed"].Int(), 0);
  EXPECT_GT(state["SceneState"]["position"].Int(), 40);  // out of the menu, past CW
  Json again = RunWith("", "--stop-at 1000", "second");
  EXPECT_EQ(again["SystemData"]["Windowed"].Int(), 0);
}

}  // namespace
}  // namespace vok::test

// voktool new: the game it writes passes the checker and plays at once,
// from the title through the page of text and the choice to the save; its
// parts sheet holds the built-in screens' pieces, so the right button's
// system menu and the save page are drawn, labelled, and save to a slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/json_lite.h"
#include "formats/image_io.h"
#include "kit_support.h"

namespace vok::test {
namespace {

// The glyph pixels of a label in pale ink (the screens' labels on their navy
// plates) inside a region of a 640x480 snapshot; -1 when it cannot be read.
int PaleInk(const fs::path& png, int x, int y, int w, int h) {
  std::vector<uint8_t> bgr;  // bottom-up rows
  int width = 0, height = 0;
  if (!formats::ReadPng(png.string(), bgr, width, height) || width != 640 || height != 480) {
    return -1;
  }
  int n = 0;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      const uint8_t* p = &bgr[(static_cast<size_t>(height - 1 - yy) * width + xx) * 3];
      n += p[2] >= 235 && p[1] >= 225 && p[0] >= 195 ? 1 : 0;
    }
  }
  return n;
}

TEST(NewGame, PlaysFromTheTitleToTheSaveAndPassesTheCheck) {
  GameDir game;
  const fs::path dir = game / "mygame";
  ToolRun made = RunTool("new " + Quote(dir.string()));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const char* f : {"RUMO.INI", "script.chs", "index.idx", "pack.dat", "nowload.gr", "B01.wav",
                        "source/script/00-game.txt", "source/pictures.txt", "source/sounds.txt",
                        "source/pictures.d/00-parts.txt"}) {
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

  // Again from the title: on the first page the right button opens the
  // system menu; its save button, slot 1 of the save page, yes in the
  // panel; the right button twice back to the story.
  const auto shot = [&](int ms) { return dir / ("shot-" + std::to_string(ms) + ".png"); };
  std::string options = "--stop-at 15000 --events " + Quote((dir / "menu-events.txt").string()) +
                        " --dump-state " + Quote((dir / "menu-state.json").string());
  for (int ms : {3500, 5500, 7500, 9500, 11000}) {
    options += " --snapshot " + std::to_string(ms) + "=" + Quote(shot(ms).string());
  }
  WriteFileText(dir / "menu-events.txt",
                "2000 move 320 215\n2100 click 320 215\n4000 rclick 320 240\n6000 click 192 422\n"
                "8000 move 222 153\n8500 click 222 153\n10000 click 288 253\n11500 move 600 20\n"
                "12000 rclick 600 20\n13500 rclick 600 20\n");
  RunResult menu = RunVokIn(dir, options);
  ASSERT_EQ(menu.exitCode, 1) << menu.err;
  EXPECT_TRUE(menu.reports.empty()) << menu.err;  // no piece of the screens missing
  // Regions of the 640x480 picture and the snapshot whose label they hold.
  struct Label {
    int ms;
    const char* what;
    int x, y, w, h;
  };
  for (const Label& l : {Label{5500, "system menu: heading", 46, 42, 201, 42},
                         Label{5500, "system menu: save button", 144, 406, 96, 32},
                         Label{7500, "save page: details panel", 125, 55, 390, 64},
                         Label{7500, "save page: empty slot 1", 125, 121, 194, 64},
                         Label{9500, "yes/no panel", 239, 216, 162, 24},
                         Label{11000, "save page: slot 1 saved", 125, 121, 194, 30}}) {
    SCOPED_TRACE(l.what);
    EXPECT_GE(PaleInk(shot(l.ms), l.x, l.y, l.w, l.h), 25);
  }
  // The story under the menu has no such ink where the menu's heading goes.
  EXPECT_EQ(PaleInk(shot(3500), 46, 42, 201, 42), 0);
  Json menuState = Json::Parse(ReadFileText(dir / "menu-state.json"));
  EXPECT_EQ(menuState["inUse"][1].Int(), 1);  // slot 1 holds the save
  dump =
      RunCommand(Quote(VoktoolPath()) + " save dump --json " + Quote((dir / "Save.sav").string()),
                 dir / "dump.err", dir / "save.json");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  save = Json::Parse(ReadFileText(dir / "save.json"));
  EXPECT_EQ(save["slots"][1]["caption"].text, "第一幕");
  EXPECT_EQ(save["slots"][1]["labelName"].text, "初期設定");  // the page before the choice

  // A directory that is in use is left alone.
  ToolRun again = RunTool("new " + Quote(dir.string()));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace vok::test

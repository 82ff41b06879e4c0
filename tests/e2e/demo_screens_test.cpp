// The demo game as a visitor meets it: every built-in screen it reaches is
// drawn from pieces that are there, and every button, tab, row and page of
// them carries a label. Runs of the built demo, each on the simulated clock
// with its own events: the title and its extras with the story's system
// menu, saving and loading; the menu chapter's status marks and completion
// meter; Reversi left through the settings screen; the map, the curios, the
// price editor and their confirmation.
// Each snapshot must hold a label's glyph pixels in a region of its screen,
// and no run may report a missing picture or sound, a missing label or the
// end of the script.
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

// How a label's glyphs look: pale ink on the navy plates, dark ink on the
// gold ones (lit buttons, chosen tabs, page titles). Neither colour occurs
// in the plates themselves, their rims or their shadows.
enum class Ink { Pale, Dark };

struct Shot {
  std::vector<uint8_t> bgr;  // bottom-up rows, as ReadPng gives them
  int width = 0, height = 0;
  const uint8_t* At(int x, int y) const {
    return &bgr[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
  }
};

bool IsInk(const uint8_t* p, Ink ink) {
  const int b = p[0], g = p[1], r = p[2];
  if (ink == Ink::Pale) return r >= 235 && g >= 225 && b >= 195;
  return r <= 120 && g <= 90 && b <= 50 && r > b;
}

int InkPixels(const Shot& s, int x, int y, int w, int h, Ink ink) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) n += IsInk(s.At(xx, yy), ink) ? 1 : 0;
  return n;
}

// A snapshot time and a region of that picture that holds a label.
struct LabelAt {
  int ms;
  const char* screen;
  int x, y, w, h;
  Ink ink;
};

class DemoScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult b = BuildDemo(game_);
    ASSERT_EQ(b.exitCode, 0) << b.err;
  }

  fs::path ShotPath(int ms) const { return game_ / ("shot-" + std::to_string(ms) + ".png"); }

  // Plays the events, taking a snapshot at every time of `labels` (and of
  // `more`), until stopAt; checks the reports of the whole run.
  RunResult Play(const std::string& events, int stopAt, const std::vector<LabelAt>& labels,
                 const std::vector<int>& more = {}) {
    WriteFileText(game_ / "events.txt", events);
    std::string options = "--stop-at " + std::to_string(stopAt) + " --events " +
                          Quote((game_ / "events.txt").string()) + " --dump-state " +
                          Quote((game_ / "state.json").string());
    std::vector<int> times = more;
    for (const LabelAt& l : labels) times.push_back(l.ms);
    for (int ms : times)
      options += " --snapshot " + std::to_string(ms) + "=" + ShotPath(ms).string();
    RunResult r = game_.RunVok(options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const std::string& report : r.reports) {
      SCOPED_TRACE(report);
      for (const char* fault : {"读取失败", "開けません", "无法打开播放用", "不存在剧本编号",
                                "剧本结束", "無効な文字列"}) {
        EXPECT_EQ(report.find(fault), std::string::npos) << fault;
      }
    }
    for (const LabelAt& l : labels) {
      SCOPED_TRACE(std::string(l.screen) + " at " + std::to_string(l.ms) + " ms");
      Shot s = Read(l.ms);
      if (s.width != 640) continue;
      // A label is a word or two: dozens of glyph pixels, not a stray few.
      EXPECT_GE(InkPixels(s, l.x, l.y, l.w, l.h, l.ink), 25);
    }
    return r;
  }

  Shot Read(int ms) const {
    Shot s;
    EXPECT_TRUE(formats::ReadPng(ShotPath(ms).string(), s.bgr, s.width, s.height)) << ms;
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    return s;
  }

  Json State() const { return Json::Parse(ReadFileText(game_ / "state.json")); }

  GameDir game_;
};

TEST_F(DemoScreens, TitleExtrasSystemMenuSaveAndLoadAreLabelled) {
  // A new game; in the first chapter's text the right button opens the
  // system menu: its second page, the save page with a save into slot 1
  // (yes in the panel), the load page, the settings screen, and the return
  // to the title (the dialog is answered yes). Then the extras: the gallery
  // with heroine 1's page and her event picture in both seen variants, the
  // music room with track 1, the scene replay with scene 3 played and left,
  // and the title's own load page.
  const std::string events =
      "1000 click 320 190\n"
      "4000 rclick 320 240\n"
      "6000 click 373 113\n"
      "8000 click 170 113\n"
      "9500 click 192 422\n"
      "11500 move 222 153\n"
      "12000 click 222 153\n"
      "13500 click 288 253\n"
      "14200 move 600 20\n"
      "15000 rclick 600 20\n"
      "16500 click 290 422\n"
      "18500 rclick 600 20\n"
      "20000 click 388 422\n"
      "22000 rclick 600 20\n"
      "23500 click 320 456\n"
      "26000 click 320 270\n"
      "28000 click 320 190\n"
      "30000 click 82 405\n"
      "32000 click 60 130\n"
      "34000 click 320 240\n"
      "36000 click 320 240\n"
      "37500 click 555 425\n"
      "39000 click 557 405\n"
      "40500 click 320 270\n"
      "42500 click 75 135\n"
      "43500 click 390 400\n"
      "46500 click 320 230\n"
      "48500 click 385 90\n"
      "51500 click 385 90\n"
      "53500 click 535 415\n"
      "55500 click 320 310\n"
      "57500 click 320 230\n"
      "59500 rclick 600 20\n";
  const std::vector<LabelAt> labels = {
      {5500, "system menu: save button", 144, 406, 96, 32, Ink::Pale},
      {5500, "system menu: heading", 46, 42, 201, 42, Ink::Pale},
      {5500, "status page: chosen tab", 70, 92, 201, 42, Ink::Dark},
      {5500, "status page: first name label", 158, 136, 160, 42, Ink::Pale},
      {7500, "second page: chosen tab", 273, 92, 201, 42, Ink::Dark},
      {7500, "second page: return to title", 174, 440, 292, 32, Ink::Pale},
      {11000, "save page: title", 272, 21, 96, 32, Ink::Dark},
      {11000, "save page: details panel", 125, 55, 390, 64, Ink::Pale},
      {11000, "save page: empty slot 1", 125, 121, 194, 64, Ink::Pale},
      {13000, "yes/no panel", 239, 216, 162, 24, Ink::Pale},
      {14500, "save page: slot 1 saved", 125, 121, 194, 30, Ink::Pale},
      {18000, "load page: title", 272, 21, 96, 32, Ink::Dark},
      {21500, "settings: display row", 170, 88, 130, 32, Ink::Pale},
      {21500, "settings: volume row", 170, 292, 130, 32, Ink::Pale},
      {21500, "settings: heading", 219, 36, 201, 42, Ink::Pale},
      {25500, "title: new game", 240, 175, 160, 30, Ink::Pale},
      {27500, "extras page: gallery", 240, 175, 160, 30, Ink::Pale},
      {29500, "gallery: first heroine", 40, 380, 85, 50, Ink::Pale},
      {31500, "gallery page: back", 500, 400, 110, 50, Ink::Pale},
      {31500, "gallery page: her name", 200, 14, 240, 52, Ink::Pale},
      {42000, "music room: track 2", 120, 100, 70, 70, Ink::Pale},
      {42000, "music room: stop", 200, 380, 100, 40, Ink::Pale},
      {48000, "scene replay: scene 1", 20, 60, 130, 60, Ink::Pale},
      {48000, "scene replay: back", 470, 390, 130, 50, Ink::Pale},
      {51000, "replayed scene 3: its text", 40, 345, 400, 30, Ink::Pale},
      {53000, "scene replay again", 20, 60, 130, 60, Ink::Pale},
      {55000, "extras page again", 240, 295, 160, 30, Ink::Pale},
      {59000, "title's load page: title", 272, 21, 96, 32, Ink::Dark},
      {59000, "title's load page: slot 1", 125, 121, 194, 30, Ink::Pale},
      {61500, "title again", 240, 215, 160, 30, Ink::Pale},
  };
  Play(events, 62000, labels, {33500, 35500});

  // A save writes its date over the slot box, which covers the old
  // "no save data" text: rows below the date line's ink and above the
  // time line held that text before the save and hold nothing after it.
  const Shot before = Read(11000), after = Read(14500);
  EXPECT_GT(InkPixels(before, 134, 149, 70, 5, Ink::Pale), 20);
  EXPECT_EQ(InkPixels(after, 134, 149, 70, 5, Ink::Pale), 0);
  // The event viewer showed variant a, then c: two different pictures.
  EXPECT_NE(Read(33500).bgr, Read(35500).bgr);

  const Json state = State();
  EXPECT_EQ(state["inUse"][1].Int(), 1);  // slot 1 holds the save
}

TEST_F(DemoScreens, TheReplayOnTheFirstVisitShowsTheLockedScenesAndPlaysTheOpenOne) {
  // Straight from the title to the extras page and its scene replay: the
  // locked scenes wear one look, scene 3 (open from the start) its own; it
  // lights under the pointer and plays.
  const std::string events =
      "1000 click 320 270\n"
      "3000 click 320 230\n"
      "5000 move 385 90\n"
      "6500 click 385 90\n";
  Play(events, 10000, {{9500, "replayed scene 3: its text", 40, 345, 400, 30, Ink::Pale}},
       {4500, 5500});
  const Shot page = Read(4500), lit = Read(5500);
  // A button's face inside its rounded corners, where the page shows.
  auto button = [](const Shot& s, int x, int y) {
    std::vector<uint8_t> out;
    for (int yy = y + 10; yy < y + 50; ++yy)
      for (int xx = x + 10; xx < x + 120; ++xx)
        out.insert(out.end(), s.At(xx, yy), s.At(xx, yy) + 3);
    return out;
  };
  const std::vector<uint8_t> locked = button(page, 20, 60);
  for (auto [x, y] : {std::pair{170, 60}, std::pair{470, 60}, std::pair{20, 170},
                      std::pair{320, 170}, std::pair{320, 280}}) {
    EXPECT_EQ(button(page, x, y), locked) << x << "," << y;
  }
  EXPECT_NE(button(page, 320, 60), locked);
  EXPECT_NE(button(lit, 320, 60), button(page, 320, 60));
  EXPECT_EQ(State()["SceneState"]["labelName"].text, "49A");
}

TEST_F(DemoScreens, TheMenuChaptersStatusMarksAndCompletionMeter) {
  // Ctrl held to the end of the scenes, then the menu chapter's click wait
  // (its registers: 35 for the first heroine, a completion of 64) and the
  // right button: the status page, then the second tab's meter.
  const std::string events =
      "1000 click 320 190\n"
      "1700 ctrl down\n"
      "4000 click 320 190\n"
      "5000 click 480 240\n"
      "8000 ctrl up\n"
      "9000 click 320 240\n"
      "19000 rclick 320 240\n"
      "22500 click 373 113\n";
  const std::vector<LabelAt> labels = {
      {22000, "status page: first name label", 158, 136, 160, 42, Ink::Pale},
      {26000, "completion page: chosen tab", 273, 92, 201, 42, Ink::Dark},
      {26000, "completion page: its number", 452, 163, 52, 18, Ink::Pale},
  };
  Play(events, 26500, labels);
  // 35 gives three of her five marks; the fourth socket stays empty.
  const Shot status = Read(22000);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const uint8_t* p = status.At(185 + 26 * k, 200);
    EXPECT_EQ(p[2] > 200 && p[1] < 120, k < 3) << int(p[2]) << "," << int(p[1]) << "," << int(p[0]);
  }
}

TEST_F(DemoScreens, ReversiAndTheSettingsScreenWithItsReturnToTheStart) {
  // Ctrl held through the story (choices still wait for a click): the road
  // up the hill, the right half of its hit map, then the offer of a game.
  // One move on the board, then the right button's settings screen, whose
  // return-to-start button leads back to the title.
  const std::string events =
      "1000 click 320 190\n"
      "1700 ctrl down\n"
      "4000 click 320 190\n"
      "5000 click 480 240\n"
      "14500 click 320 138\n"
      "16800 ctrl up\n"
      "17000 move 305 133\n"
      "17100 click 305 133\n"
      "19000 rclick 600 20\n"
      "21000 move 320 448\n"
      "21100 click 320 448\n";
  const std::vector<LabelAt> labels = {
      {16500, "Reversi: how to play", 20, 50, 150, 110, Ink::Pale},
      {16500, "Reversi: disc counts", 500, 50, 126, 110, Ink::Pale},
      {20500, "settings: return to start", 174, 432, 292, 32, Ink::Pale},
      {20500, "settings: transition row", 170, 156, 130, 32, Ink::Pale},
      {23500, "title after the return", 240, 175, 160, 30, Ink::Pale},
  };
  Play(events, 24500, labels, {18500});
  // The move was made: the board changed between the two pictures.
  EXPECT_NE(Read(16500).bgr, Read(18500).bgr);
}

TEST_F(DemoScreens, MapCuriosPriceEditorAndTheirConfirmation) {
  // Ctrl held through the story, past the game she offers, to the map: a
  // click on the courtyard; then the curios, one of them given a price and
  // picked, and the choice confirmed with a yes; the story then ends on
  // its title.
  const std::string events =
      "1000 click 320 190\n"
      "1700 ctrl down\n"
      "4000 click 320 190\n"
      "5000 click 480 240\n"
      "14500 click 320 190\n"
      "15500 click 320 138\n"
      "18000 move 320 200\n"
      "18100 click 320 200\n"
      "20500 move 100 109\n"
      "21000 click 100 109\n"
      "22500 move 260 222\n"
      "23000 click 260 222\n"
      "23500 move 321 413\n"
      "24000 click 321 413\n"
      "25500 move 288 253\n"
      "26000 click 288 253\n";
  const std::vector<LabelAt> labels = {
      {17500, "map: library", 250, 0, 196, 96, Ink::Pale},
      {17500, "map: next-page arrow", 512, 384, 32, 64, Ink::Pale},
      {20000, "items: heading", 190, 29, 254, 42, Ink::Pale},
      {20000, "items: first curio", 28, 93, 194, 32, Ink::Pale},
      {20000, "items: confirm button", 185, 397, 272, 32, Ink::Pale},
      {22000, "price editor", 182, 148, 276, 92, Ink::Pale},
      {25000, "yes/no over the curios", 239, 216, 162, 24, Ink::Pale},
      {28500, "title at the story's end", 240, 175, 160, 30, Ink::Pale},
  };
  Play(events, 29000, labels);
  const Json state = State();
  const Json& reg = state["SceneState"]["registers"];
  EXPECT_EQ(reg[62].Int(), 1);    // the courtyard
  EXPECT_EQ(reg[64].Int(), 500);  // the clock's price, read after the screen
}

}  // namespace
}  // namespace vok::test

// Stepping back through the pages read, in whole runs of vok headless on
// the simulated clock: Left (or Backspace, or Shift with the wheel up) in a
// click wait brings back the page before, Right goes on again through the
// same pages to the same picture and state, another button taken after a
// step back takes the other path and drops the later pages, and no step
// back crosses a built-in screen or a player's step-back=off.
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Page k's picture: one grey, 40 + 20k, so that a snapshot tells the page.
int Grey(int page) { return 40 + 20 * page; }

// Two pages, a choice of two, then three pages on the upper button's path
// and two on the lower's; R5 says the page, R9 the lower path.
std::string Page(int k) {
  const std::string n = std::to_string(k);
  return "GS(p" + n + ")\nGPL()\nGF()\nRIC(R5,=," + n + ")\nCP(第" + n + "页)\nCW(2)\n";
}
const std::string kStory = "&初期設定&\nSTW(1500)\nCS(24,30,1,18,4)\nCPS(20,400)\nGSPS(parts)\n" +
                           Page(1) + Page(2) +
                           "SEGS(0,100,100,0,0,200,40,128,110,108)\n"
                           "SEGS(1,100,200,0,40,200,40,128,110,208)\n"
                           "SEP(2,はい,いいえ,,,R6)\n"
                           "RICJ(R6,=,1,下)\n" +
                           Page(3) + Page(4) + Page(5) + "STW(1000000)\n%\n&下&\nRIC(R9,=,7)\n" +
                           Page(6) + Page(7) + "STW(1000000)\n%\n&Ｈシーントップ&\n";

void MakeStory(const GameDir& game) {
  game.WriteIni("INSTMODE=0\n");
  fs::create_directories(game / "pictures");
  // The parts sheet: two buttons of 200x40 one above the other.
  Picture sheet(1280, 960);
  sheet.Rect(0, 0, 200, 40, 30, 60, 90);
  sheet.Rect(0, 40, 200, 40, 90, 60, 30);
  sheet.Save(game / "pictures" / "parts.bmp");
  for (int k = 1; k <= 7; ++k) {
    const auto g = static_cast<uint8_t>(Grey(k));
    Picture(640, 480, g, g, g).Save(game / "pictures" / ("p" + std::to_string(k) + ".bmp"));
  }
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(kStory);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

struct Played : PlayedRun {
  std::vector<Bytes> shots;  // in the order asked for
};

Played Play(const GameDir& game, const std::string& events, int stopAt,
            const std::vector<int>& shots, const std::string& config = "") {
  for (const char* f : {"Save.sav", "Save.sav.bak"}) fs::remove(game / f);
  Played r{PlayAndReadState(game, events, stopAt, shots, config), {}};
  for (int t : shots) {
    Bytes px;
    int w = 0, h = 0;
    EXPECT_TRUE(formats::ReadPng((game / ("s" + std::to_string(t) + ".png")).string(), px, w, h))
        << t;
    r.shots.push_back(px);
  }
  return r;
}

int64_t Reg(const Played& r, int n) { return r.state["SceneState"]["registers"][n].Int(); }

// The page a snapshot shows, by the grey of a corner away from the text and
// the buttons; 0 for none.
int PageShown(const Bytes& px) {
  if (px.size() != 640u * 480u * 3u) return 0;
  const int grey = px[(20 * 640 + 600) * 3];
  for (int k = 1; k <= 7; ++k) {
    if (std::abs(grey - Grey(k)) <= 1) return k;
  }
  return 0;
}

// The clicks that go through the pages: pages 1 and 2 wait from about
// 2.5 and 3.5 s, the choice after page 2 is taken at 7.5 s, and pages 3, 4
// and 5 wait from about 9, 11 and 14 s.
const std::string kToPage5 =
    "3000 click 320 240\n6000 click 320 240\n7400 move 150 120\n7500 click 150 120\n"
    "10500 click 320 240\n13500 click 320 240\n";

TEST(StepBack, ThreePagesBackAndForwardAgainEndAsTheRunThatDidNot) {
  GameDir game;
  MakeStory(game);
  const std::vector<int> shots = {15000, 20000, 23000, 26000, 34000};
  const Played straight = Play(game, kToPage5, 35000, shots);
  ASSERT_EQ(straight.result.exitCode, 1) << straight.result.err;
  EXPECT_EQ(Reg(straight, 5), 5);
  // Left, Backspace, Shift+wheel up: page 4, 3 and 2, each some 2.5 s
  // later (the restore's mosaic, then the page played again); then Right
  // to the choice, the same button again, and Right through pages 4 and 5.
  const std::string back = kToPage5 +
                           "16000 key left\n19000 key backspace\n22000 wheel shift-up\n"
                           "25000 key right\n27400 move 150 120\n27500 click 150 120\n"
                           "30000 key right\n32000 key right\n";
  const Played stepped = Play(game, back, 35000, shots);
  ASSERT_EQ(stepped.result.exitCode, 1) << stepped.result.err;
  EXPECT_EQ(PageShown(straight.shots[0]), 5);
  EXPECT_EQ(PageShown(stepped.shots[0]), 5);
  EXPECT_EQ(PageShown(stepped.shots[1]), 4);
  EXPECT_EQ(PageShown(stepped.shots[2]), 3);
  EXPECT_EQ(PageShown(stepped.shots[3]), 2);
  EXPECT_EQ(PageShown(stepped.shots[4]), 5);
  EXPECT_TRUE(stepped.shots[4] == straight.shots[4]);
  EXPECT_EQ(stepped.stateText, straight.stateText);
  EXPECT_EQ(stepped.result.err, straight.result.err);
}

TEST(StepBack, TheOtherButtonAfterAStepBackTakesTheOtherPath) {
  GameDir game;
  MakeStory(game);
  // Back from page 4 to page 2, on to the choice and the lower button;
  // Right on the new path has no later page to go to.
  const std::string events =
      "3000 click 320 240\n6000 click 320 240\n7400 move 150 120\n7500 click 150 120\n"
      "10500 click 320 240\n12000 key left\n15500 key left\n18600 click 320 240\n"
      "20900 move 150 220\n21000 click 150 220\n24000 key right\n";
  const Played r = Play(game, events, 26500, {18400, 26000});
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  EXPECT_EQ(PageShown(r.shots[0]), 2);
  EXPECT_EQ(PageShown(r.shots[1]), 6);
  EXPECT_EQ(Reg(r, 5), 6);
  EXPECT_EQ(Reg(r, 6), 1);
  EXPECT_EQ(Reg(r, 9), 7);
}

TEST(StepBack, NoStepBackCrossesABuiltInScreenOrTheSwitchOff) {
  GameDir game;
  MakeStory(game);
  // At page 4's wait (from about 11 s), and one Left at 17 s.
  const std::string toPage4 =
      "3000 click 320 240\n6000 click 320 240\n7400 move 150 120\n7500 click 150 120\n"
      "10500 click 320 240\n";
  struct Case {
    const char* what;
    std::string events, config;
    int page;  // the page at the end
  };
  const Case cases[] = {
      {"stepped back", toPage4 + "17000 key left\n", "", 3},
      // The system menu opened and closed: nothing before it can be had.
      {"after the system menu",
       toPage4 + "14000 rclick 320 240\n15500 rclick 320 240\n17000 key left\n", "", 4},
      {"switched off", toPage4 + "17000 key left\n", "step-back = off\n", 4},
      // Page 2 follows the first wait of the run: page 1 has no wait before
      // it to come back to.
      {"no page before the first", "3000 click 320 240\n5500 key left\n", "", 2},
      // Pressed while the story types: nothing is latched outside a wait.
      {"pressed before any wait", toPage4 + "10600 key left\n", "", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Played r = Play(game, k.events, 21000, {20500}, k.config);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(Reg(r, 5), k.page);
    EXPECT_EQ(PageShown(r.shots[0]), k.page);
  }
}

}  // namespace
}  // namespace vok::test

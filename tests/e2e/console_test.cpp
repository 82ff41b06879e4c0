// The console (F8) on the simulated clock: lines typed by the events
// file's "type", keys by "key f8", "key tab", "key backspace", "key up";
// what they do shows in the state dump and the pictures.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A page waiting for a click, and a label further on with a line of its
// own.
const char kStory[] =
    "&初期設定&\nGS(bg)\nGPL()\nGF()\nCS(24,30,1,18,4)\nCPS(20,100)\nCP(一行目)\nCW(0)\n"
    "CPS(20,200)\nCP(二行目)\nCW(0)\nSTW(100000)\n%\n"
    "&終わり&\nCPS(20,300)\nCP(終わり)\nCW(0)\nSTW(100000)\n%\n";

void MakeStory(const GameDir& game) {
  fs::create_directories(game / "pictures");
  Bytes bg(640 * 480 * 3);
  for (size_t i = 0; i < bg.size(); i += 3) {
    bg[i] = 60;
    bg[i + 1] = 40;
    bg[i + 2] = 20;
  }
  ASSERT_TRUE(
      archive::WriteBmpFile((game / "pictures" / "bg.bmp").string(), bg.data(), 640, 480, 640 * 3));
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript(kStory).exitCode, 0);
}

struct Played {
  RunResult result;
  Bytes shot;
  Json dump;
};

Played Play(const GameDir& game, const std::string& options, const std::string& events,
            int shotMs = 5000) {
  WriteFileText(game / "events.txt", events);
  const fs::path shot = game / "shot.png", dump = game / "state.json";
  Played p;
  p.result = game.RunVok(options + " --events " + Quote((game / "events.txt").string()) +
                         " --snapshot " + std::to_string(shotMs) + "=" + Quote(shot.string()) +
                         " --stop-at 6000 --dump-state " + Quote(dump.string()));
  EXPECT_EQ(p.result.exitCode, 1) << p.result.err;
  int w = 0, h = 0;
  EXPECT_TRUE(formats::ReadPng(shot.string(), p.shot, w, h));
  p.dump = Json::Parse(ReadFileText(dump));
  return p;
}

int64_t Register(const Played& p, int n) {
  return p.dump["SceneState"]["registers"][static_cast<size_t>(n)].Int();
}

// The console opened at 2 s (the first page waits for a click), the lines
// typed, closed, then a click.
std::string Session(const std::string& typing) {
  return "2000 key f8\n" + typing + "2900 key escape\n3000 click 300 300\n";
}

TEST(Console, LinesTypedSetRegistersAndJump) {
  struct Case {
    const char* what;
    const char* typing;
    int reg5;
    const char* label;
  };
  const Case cases[] = {
      {"a register set", "2100 type reg 5 = 7\n2110 key enter\n", 7, "初期設定"},
      {"R written before the number", "2100 type reg R5 = -3\n2110 key enter\n", -3, "初期設定"},
      {"Backspace takes back a character",
       "2100 type reg 5 = 78\n2110 key backspace\n2120 key enter\n", 7, "初期設定"},
      {"Up brings back an earlier line",
       "2100 type reg 5 = 7\n2110 key enter\n2120 type reg 5 = 1\n2130 key enter\n"
       "2140 key up\n2150 key up\n2160 key enter\n",
       7, "初期設定"},
      {"Tab completes the command", "2100 type re\n2110 key tab\n2120 type 5 = 4\n2130 key enter\n",
       4, "初期設定"},
      // 2^32 + 7: a value cut to 32 bits would set 7.
      {"a value out of range sets nothing", "2100 type reg 5 = 4294967303\n2110 key enter\n", 0,
       "初期設定"},
      {"a jump, the label completed by Tab", "2100 type jump 終\n2110 key tab\n2120 key enter\n", 0,
       "終わり"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    MakeStory(game);
    const Played p = Play(game, "--console", Session(c.typing));
    EXPECT_EQ(Register(p, 5), c.reg5);
    EXPECT_EQ(p.dump["SceneState"]["labelName"].text, c.label);
  }
}

// The jump is taken before the next statement: once the page's click wait
// is over, the other label's line is shown where the next page's would be.
TEST(Console, AJumpShowsTheOtherLabelsPage) {
  GameDir game;
  MakeStory(game);
  const Played plain = Play(game, "", "3000 click 300 300\n");
  const Played jumped = Play(game, "--console", Session("2100 type jump 終わり\n2110 key enter\n"));
  EXPECT_FALSE(jumped.shot == plain.shot);
  // "終わり" is drawn at y 300, and nothing at the second page's y 200.
  auto inked = [](const Bytes& px, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 20; x < 120; ++x)
        if (px[(static_cast<size_t>(479 - y) * 640 + x) * 3] > 200) return true;
    return false;
  };
  EXPECT_TRUE(inked(plain.shot, 200, 230));
  EXPECT_FALSE(inked(jumped.shot, 200, 230));
  EXPECT_TRUE(inked(jumped.shot, 300, 330));
}

// A watched register is shown in the window's top right corner while the
// console is closed, and follows the register.
TEST(Console, AWatchedRegisterIsShownInTheCorner) {
  GameDir game;
  MakeStory(game);
  const Played plain = Play(game, "", "3000 click 300 300\n");
  const Played watched = Play(game, "--console", Session("2100 type watch 5\n2110 key enter\n"));
  auto corner = [](const Bytes& px) {
    Bytes c;
    for (int y = 0; y < 20; ++y)
      for (int x = 440; x < 640; ++x)
        for (int k = 0; k < 3; ++k)
          c.push_back(px[(static_cast<size_t>(479 - y) * 640 + x) * 3 + k]);
    return c;
  };
  EXPECT_FALSE(corner(watched.shot) == corner(plain.shot));
  // Below the corner the picture is the game's own.
  EXPECT_TRUE(Bytes(watched.shot.begin(), watched.shot.begin() + 640 * 3 * 400) ==
              Bytes(plain.shot.begin(), plain.shot.begin() + 640 * 3 * 400));
  const Played unwatched =
      Play(game, "--console",
           Session("2100 type watch 5\n2110 key enter\n2120 type unwatch 5\n2130 key enter\n"));
  EXPECT_TRUE(unwatched.shot == plain.shot);
}

// Without console=on or --console, F8 and typing do nothing at all; with
// console=on in the player's settings it opens.
TEST(Console, OffUnlessTheSettingsOrTheOptionTurnItOn) {
  GameDir game;
  MakeStory(game);
  const std::string typing = "2100 type reg 5 = 7\n2110 key f8\n2120 type reg 6 = 1\n";
  const Played plain = Play(game, "", "3000 click 300 300\n", 2500);
  const Played off = Play(game, "", "2000 key f8\n" + typing + "3000 click 300 300\n", 2500);
  EXPECT_TRUE(off.shot == plain.shot);
  EXPECT_EQ(Register(off, 5), 0);
  fs::create_directories(game.ConfigHome() / "vok");
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nconsole=on\n");
  const Played on = Play(game, "", Session("2100 type reg 5 = 7\n2110 key enter\n"), 2500);
  EXPECT_FALSE(on.shot == plain.shot) << "the console is up at 2.5 s";
  EXPECT_EQ(Register(on, 5), 7);
  EXPECT_EQ(on.result.err.find("unknown key"), std::string::npos) << on.result.err;
}

}  // namespace
}  // namespace vok::test

// vok --warp: the story played unseen to a statement after a label, then
// played on from there. The picture, the registers and the script position
// that the warp hands over are compared with those of a run that clicked
// its way to the same statement on the simulated clock.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "wav_support.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(int seed) {
  Bytes p(640 * 480 * 3);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 / 3 + seed * 50);
  return p;
}

void AddPicture(const GameDir& game, const std::string& name, const Bytes& p, int w = 640,
                int h = 480) {
  fs::create_directories(game / "pictures");
  ASSERT_TRUE(
      archive::WriteBmpFile((game / "pictures" / (name + ".bmp")).string(), p.data(), w, h, w * 3));
}

// The parts sheet: two buttons of 200x40 one above the other.
Bytes Sheet() {
  Bytes s(1280 * 960 * 3, 0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* q = &s[(static_cast<size_t>(959 - y) * 1280 + x) * 3];
      q[0] = y < 40 ? 30 : 90;
      q[1] = 60;
      q[2] = y < 40 ? 90 : 30;
    }
  return s;
}

// A title-less story: a choice of two, each branch its own picture, text
// and click waits; the second branch sets registers on its way.
const std::string kScript =
    "&初期設定&\nSTW(1500)\nCS(24,30,1,18,4)\nCPS(20,100)\n"
    "GSPS(parts)\nGS(bg)\nGPL()\nGF()\n"
    "SEGS(0,100,100,0,0,200,40,128,110,108)\n"
    "SEGS(1,100,200,0,40,200,40,128,110,208)\n"
    "SEP(2,はい,いいえ,,,R5)\n"
    "RICJ(R5,=,1,右)\n"
    "&左&\nGS(left)\nGPL()\nGF()\nCP(左の道)\nCW(0)\nSTW(100000)\n%\n"
    "&右&\nGS(right)\nGPL()\nGF()\nRIC(R9,=,7)\nCP(右の道)\nCW(0)\n"
    "CPS(20,200)\nCP(雨停了)\nCW(0)\nGS(left)\nGPL()\nGF()\nSTW(100000)\n%\n";

void MakeStory(const GameDir& game) {
  AddPicture(game, "parts", Sheet(), 1280, 960);
  AddPicture(game, "bg", Pattern(1));
  AddPicture(game, "left", Pattern(2));
  AddPicture(game, "right", Pattern(3));
  game.WriteIni("INSTMODE=0\n");
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(kScript);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

Bytes ReadShot(const fs::path& path) {
  Bytes px;
  int w = 0, h = 0;
  EXPECT_TRUE(formats::ReadPng(path.string(), px, w, h)) << path;
  return px;
}

struct Played {
  Bytes picture;
  Json dump;
};

// A run with extra options, its picture at `shotMs` and its state at the
// stop 100 ms later.
Played Play(const GameDir& game, const std::string& options, int shotMs, const std::string& tag) {
  const fs::path shot = game / (tag + ".png"), dump = game / (tag + ".json");
  RunResult r = game.RunVok(
      options + " --snapshot " + std::to_string(shotMs) + "=" + Quote(shot.string()) +
          " --stop-at " + std::to_string(shotMs + 100) + " --dump-state " + Quote(dump.string()),
      tag);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  return {ReadShot(shot), Json::Parse(ReadFileText(dump))};
}

// Where a run that clicks stands: at the click wait after "右の道" once the
// second button was taken, or at the one of the second page.
struct Case {
  const char* target;
  const char* choose;
  const char* events;  // the clicks that bring a run to the same statement
  int branchSeed;      // the picture of the branch taken
};

std::vector<long long> Registers(const Json& dump) {
  std::vector<long long> out;
  for (const Json& r : dump["SceneState"]["registers"].items) out.push_back(r.Int());
  return out;
}

TEST(Warp, WarpedSceneEqualsTheSceneClickedTo) {
  const Case cases[] = {
      {"右:5", "--choose 2", "2600 move 150 220\n2700 click 150 220\n", 3},
      {"右:8", "--choose 2,1", "2600 move 150 220\n2700 click 150 220\n5000 click 300 300\n", 3},
      {"左:4", "", "2600 move 150 120\n2700 click 150 120\n", 2},
      // The warped run types the second page's text itself.
      {"右:6", "--choose 2", "2600 move 150 220\n2700 click 150 220\n5000 click 300 300\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    GameDir game;
    MakeStory(game);
    WriteFileText(game / "events.txt", c.events);
    const Played clicked =
        Play(game, "--events " + Quote((game / "events.txt").string()), 8000, "clicked");
    const Played warped =
        Play(game, std::string("--warp ") + c.target + " " + c.choose, 2000, "warped");
    ASSERT_FALSE(clicked.picture.empty());
    EXPECT_TRUE(warped.picture == clicked.picture);
    // The branch's own picture, not the one before the choice.
    EXPECT_EQ(warped.picture[0], Pattern(c.branchSeed)[0]);
    const Json& w = warped.dump["SceneState"];
    const Json& k = clicked.dump["SceneState"];
    EXPECT_EQ(w["position"].Int(), k["position"].Int());
    EXPECT_EQ(w["labelName"].text, k["labelName"].text);
    EXPECT_EQ(Registers(warped.dump), Registers(clicked.dump));
  }
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// What a warp cannot reach ends the run with exit code 2 and a line that
// says why; a target the command line gets wrong is a usage error.
TEST(Warp, UnreachableTargetsEndWithExitCode2AndSayWhy) {
  struct Unreachable {
    const char* script;
    const char* options;
    const char* says;
  };
  const Unreachable cases[] = {
      // No such label in the script.
      {"&初期設定&\nCW(0)\n%\n", "--warp 無い", "no label"},
      // The label is reached only through a click on a hit map.
      {"&初期設定&\nMI(hits,R7)\nRICJ(R7,=,3,奥)\nSTW(100)\n%\n&奥&\nCW(0)\n%\n",
       "--warp 奥 --warp-limit 1", "was not reached"},
      // The story ends before the statement.
      {"&初期設定&\nSTW(100)\n&奥&\nSTW(10)\n%\n", "--warp 奥:5 --warp-limit 1", "was not reached"},
      {"&初期設定&\nCW(0)\n%\n", "--warp 初期設定 --choose 5", "--choose needs"},
      {"&初期設定&\nCW(0)\n%\n", "--choose 1", "go with --warp"},
      {"&初期設定&\nCW(0)\n%\n", "--warp :3", "needs a label"},
  };
  for (const Unreachable& c : cases) {
    SCOPED_TRACE(c.options);
    GameDir game;
    AddPicture(game, "hits", Bytes(640 * 480 * 3, 3));
    game.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game.BuildPack().exitCode, 0);
    ASSERT_EQ(game.CompileScript(c.script).exitCode, 0);
    const fs::path shot = game / "shot.png";
    RunResult r = game.RunVok(std::string(c.options) + " --snapshot " + Quote(shot.string()));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot)) << "no game is played after a warp that failed";
  }
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// Looping music started on the way plays on in the run after the warp.
TEST(Warp, TheScenesLoopingMusicPlaysOnAfterTheWarp) {
  GameDir game;
  std::vector<int16_t> tone;
  for (int i = 0; i < 22050; ++i) tone.push_back(static_cast<int16_t>(4000 + (i * 37) % 9000));
  WriteFileText(game / "B01.wav", Wav(22050, 1, tone));
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nPWB(0,B01.wav,1,0,50,2,0)\nSTW(500)\n"
                               "&奥&\nSTW(10)\nCW(0)\n%\n")
                .exitCode,
            0);
  const fs::path wav = game / "out.wav", dump = game / "state.json";
  RunResult r = game.RunVok("--warp 奥:1 --stop-at 4000 --record-audio " + Quote(wav.string()) +
                            " --dump-state " + Quote(dump.string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Json channel = Json::Parse(ReadFileText(dump))["channels"][0];
  EXPECT_EQ(channel["active"].Int(), 1);
  EXPECT_EQ(channel["name"].text, "B01.wav");
  const std::vector<int16_t> out = Samples(ReadFileText(wav));
  EXPECT_LT(FirstNonZero(out), out.size()) << "the music is heard";
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// The title screen waits for the player; a warp passes it as New game.
TEST(Warp, PassesTheTitleScreenAsANewGame) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(
      game.CompileScript("&初期設定&\nRIC(R4,=,9)\nZTIT()\nRIC(R3,=,4)\n&奥&\nCW(0)\n%\n").exitCode,
      0);
  const fs::path dump = game / "state.json";
  RunResult r = game.RunVok("--warp 奥 --stop-at 2000 --dump-state " + Quote(dump.string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Json scene = Json::Parse(ReadFileText(dump))["SceneState"];
  EXPECT_EQ(scene["registers"][3].Int(), 4);
  EXPECT_EQ(scene["registers"][4].Int(), 0) << "a new game starts with cleared registers";
}

}  // namespace
}  // namespace vok::test

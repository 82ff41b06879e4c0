// vok --watch: a game built from its sources by voktool build, reloaded
// while it plays. The events file's "reload" (and Shift+R) does what a
// change of the sources seen does, at a time of the simulated clock; the
// tests write the edited sources before the run.
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A page of two lines, each after a click wait; R5 set before it, R6
// counted up at the label's start.
const std::string kStory =
    "&初期設定&\nRIC(R6,+,1)\nGS(bg)\nGPL()\nGF()\nRIC(R5,=,3)\nCS(24,30,1,18,4)\n"
    "CPS(20,100)\nCP(一行目)\nCW(0)\nCPS(20,200)\nCP(二行目)\nCW(0)\nSTW(100000)\n%\n";

std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A game of one picture and one chapter, built by voktool build in its own
// folder of the test's directory.
const char kPictures[] = "picture bg 640 480\nfill 20 40 60\nend\n";

fs::path MakeGame(const GameDir& game, const std::string& name, const std::string& script) {
  const fs::path dir = game / name;
  fs::create_directories(dir / "source" / "script");
  WriteFileText(dir / "source" / "pictures.txt", kPictures);
  WriteFileText(dir / "source" / "sounds.txt", "");
  WriteFileText(dir / "source" / "script" / "00-story.txt", script);
  RunResult b =
      RunCommand(Quote(VoktoolPath()) + " build " + Quote(dir.string()), dir / "build.err");
  EXPECT_EQ(b.exitCode, 0) << b.err;
  WriteFileText(dir / "RUMO.INI",
                "[INST_DAT]\nTITLE=" + game.Title() + "\nINSTMODE=0\nEXEFILE=.\nREPLAYLOCKED=1\n");
  return dir;
}

struct Played {
  RunResult result;
  std::vector<Bytes> shots;
  Json dump;
};

// vok on the game with the events, pictures at the times, the state at 6 s.
Played Play(const GameDir& game, const fs::path& dir, const std::string& options,
            const std::string& events, const std::vector<int>& shotTimes) {
  WriteFileText(dir / "events.txt", events);
  std::string cmd = game.Environment() + Quote(VokPath()) + " --headless --simulated-time " +
                    options + " --events " + Quote((dir / "events.txt").string()) +
                    " --stop-at 6000 --dump-state " + Quote((dir / "state.json").string());
  for (int t : shotTimes) {
    cmd += " --snapshot " + std::to_string(t) + "=" +
           Quote((dir / ("shot" + std::to_string(t) + ".png")).string());
  }
  Played run;
  run.result = RunCommand(cmd + " " + Quote(dir.string()), dir / "run.err");
  EXPECT_EQ(run.result.exitCode, 1) << run.result.err;
  for (int t : shotTimes) {
    Bytes px;
    int w = 0, h = 0;
    EXPECT_TRUE(formats::ReadPng((dir / ("shot" + std::to_string(t) + ".png")).string(), px, w, h));
    run.shots.push_back(px);
  }
  run.dump = Json::Parse(ReadFileText(dir / "state.json"));
  return run;
}

int64_t Register(const Played& run, int n) {
  return run.dump["SceneState"]["registers"][static_cast<size_t>(n)].Int();
}

bool Has(const Played& run, const std::string& text) {
  return run.result.err.find(text) != std::string::npos;
}

// Reloaded in the middle of the page: the later line comes from the new
// script; the registers set before stay (R5 is 3, not the new script's 9),
// and the picture is that of the new script played from the start.
TEST(Reload, MidPageTheEditedLaterLineIsTaken) {
  const std::string edited =
      Edited(Edited(kStory, "RIC(R5,=,3)", "RIC(R5,=,9)"), "二行目", "三行目");
  const std::string clicks = "3000 click 300 300\n";
  for (const char* trigger : {"reload", "key shift+r"}) {
    SCOPED_TRACE(trigger);
    GameDir game;
    const fs::path fresh = MakeGame(game, "fresh", edited);
    const Played want = Play(game, fresh, "", clicks, {5000});
    const fs::path played = MakeGame(game, "played", kStory);
    WriteFileText(played / "source" / "script" / "00-story.txt", edited);
    const Played got =
        Play(game, played, "--watch", std::string("2500 ") + trigger + "\n" + clicks, {5000});
    EXPECT_TRUE(got.shots[0] == want.shots[0]);
    EXPECT_EQ(Register(got, 5), 3);
    EXPECT_EQ(Register(got, 6), 1) << "the label's start did not run again";
    EXPECT_TRUE(Has(got, "vok: reload: the script is reloaded; it goes on at &初期設定&/10"))
        << got.result.err;
  }
}

// A script that does not compile: the window says where, standard error
// too, and the old script plays on once the message is clicked away.
TEST(Reload, ACompileErrorKeepsTheOldScriptAndShowsWhere) {
  GameDir game;
  const fs::path dir = MakeGame(game, "game", kStory);
  const Played plain = Play(game, dir, "", "3000 click 300 300\n", {2800, 5000});
  WriteFileText(dir / "source" / "script" / "00-story.txt",
                Edited(kStory, "二行目", "二\xF0\x9F\x98\x80目"));
  const Played got = Play(game, dir, "--watch",
                          "2500 reload\n3000 click 300 300\n3500 click 300 300\n", {2800, 5000});
  EXPECT_TRUE(Has(got, "vok: reload: source/script/00-story.txt:12:5: ")) << got.result.err;
  EXPECT_TRUE(Has(got, "the old one goes on")) << got.result.err;
  EXPECT_FALSE(got.shots[0] == plain.shots[0]) << "the message is shown over the game";
  // The first click closed the message; the second took the old next line.
  EXPECT_TRUE(got.shots[1] == plain.shots[1]);
  EXPECT_FALSE(Has(got, "reloaded"));
}

// The statement the script was about to run changed: it goes on at the
// label's start (R6 counted up twice), registers kept.
TEST(Reload, AChangedStatementGoesOnAtTheLabelsStart) {
  GameDir game;
  const std::string edited = Edited(kStory, "CPS(20,200)", "CPS(20,250)");
  const fs::path fresh = MakeGame(game, "fresh", edited);
  const Played want = Play(game, fresh, "", "3000 click 300 300\n5300 click 300 300\n", {5800});
  const fs::path dir = MakeGame(game, "game", kStory);
  WriteFileText(dir / "source" / "script" / "00-story.txt", edited);
  const Played got =
      Play(game, dir, "--watch", "2500 reload\n3000 click 300 300\n5300 click 300 300\n", {5800});
  EXPECT_TRUE(Has(got, "it goes on at the start of &初期設定&")) << got.result.err;
  EXPECT_EQ(Register(got, 6), 2);
  EXPECT_EQ(Register(got, 5), 3);
  EXPECT_TRUE(got.shots[0] == want.shots[0]) << "the new line in its new place";
}

// A changed picture recipe: the build makes the pack again, and the
// picture loaded after the reload is the new one.
TEST(Reload, AChangedPictureIsShownWhenNextLoaded) {
  GameDir game;
  const std::string story =
      "&初期設定&\nGS(bg)\nGPL()\nGF()\nCW(0)\nGS(bg)\nGPL()\nGF()\nSTW(100000)\n%\n";
  const fs::path dir = MakeGame(game, "game", story);
  WriteFileText(dir / "source" / "pictures.txt",
                Edited(kPictures, "fill 20 40 60", "fill 200 10 30"));
  const Played got = Play(game, dir, "--watch", "1500 reload\n2500 click 300 300\n", {2000, 4000});
  // Blue, green, red, bottom-up.
  ASSERT_FALSE(got.shots[1].empty());
  EXPECT_EQ(got.shots[0][2], 20) << "the picture on show stays until loaded again";
  EXPECT_EQ(got.shots[1][0], 30);
  EXPECT_EQ(got.shots[1][1], 10);
  EXPECT_EQ(got.shots[1][2], 200);
}

// Without --watch the events' reload does nothing, and Shift+R is the
// letter: the run is that of no events at all.
TEST(Reload, WithoutWatchNothingIsReloaded) {
  GameDir game;
  const fs::path dir = MakeGame(game, "game", kStory);
  const Played plain = Play(game, dir, "", "3000 click 300 300\n", {5000});
  WriteFileText(dir / "source" / "script" / "00-story.txt", Edited(kStory, "二行目", "三行目"));
  for (const char* trigger : {"reload", "key shift+r"}) {
    SCOPED_TRACE(trigger);
    const Played got =
        Play(game, dir, "", std::string("2500 ") + trigger + "\n3000 click 300 300\n", {5000});
    EXPECT_TRUE(got.shots[0] == plain.shots[0]);
    EXPECT_FALSE(Has(got, "reload"));
  }
}

}  // namespace
}  // namespace vok::test

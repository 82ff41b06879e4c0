// The quick save and the automatic saves in whole runs of vok, headless on
// the simulated clock: F5 writes quick.sav and nothing else, F9 (after the
// yes/no dialog) brings its scene back on the window and in the state dump,
// the player's settings switch both off, and the automatic saves rotate
// through their three files. Every file is read back with voktool save dump.
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Solid(uint8_t b, uint8_t g, uint8_t r) {
  Bytes p(640 * 480 * 3);
  for (size_t i = 0; i < p.size(); i += 3) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
  }
  return p;
}
const Bytes kFirst = Solid(200, 40, 10), kSecond = Solid(10, 90, 220);

// Two scenes: the first held for three seconds after its click wait, so
// that a load of a save made in that wait shows it for a while; the second
// in a click wait of its own.
const std::string kTwoScenes =
    "&初期設定&\nSTW(1500)\n"
    "GS(first)\nGPL()\nGF()\nRIC(R5,=,1)\nCW(0)\nSTW(3000)\n"
    "GS(second)\nGPL()\nGF()\nRIC(R5,=,2)\nCW(0)\nSTW(1000000)\n%\n&Ｈシーントップ&\n";

void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\n");
  fs::create_directories(game / "pictures");
  ASSERT_TRUE(archive::WriteBmpFile((game / "pictures" / "first.bmp").string(), kFirst.data(), 640,
                                    480, 1920));
  ASSERT_TRUE(archive::WriteBmpFile((game / "pictures" / "second.bmp").string(), kSecond.data(),
                                    640, 480, 1920));
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(script);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

using Played = PlayedRun;

// A fresh run (no Save.sav, no saves of its own) unless `keep`.
Played Play(const GameDir& game, const std::string& events, int stopAt,
            const std::vector<int>& shots = {}, const std::string& config = "", bool keep = false) {
  if (!keep) {
    for (const char* f :
         {"Save.sav", "Save.sav.bak", "quick.sav", "auto-1.sav", "auto-2.sav", "auto-3.sav"}) {
      fs::remove(game / f);
    }
  }
  return PlayAndReadState(game, events, stopAt, shots, config);
}

int64_t R5(const Played& r) { return r.state["SceneState"]["registers"][5].Int(); }

std::string Shot(const GameDir& game, int t) {
  return ReadFileText(game / ("s" + std::to_string(t) + ".png"));
}

// Which of the two scenes the snapshot shows: 1, 2, or 0 for neither. The
// restore darkens by the scene's tone, which may take a step off a byte.
int SceneShown(const GameDir& game, int t) {
  Bytes px;
  int w = 0, h = 0;
  if (!formats::ReadPng((game / ("s" + std::to_string(t) + ".png")).string(), px, w, h) ||
      w != 640 || h != 480) {
    return 0;
  }
  auto near = [&](const Bytes& want) {
    for (size_t i = 0; i < px.size(); ++i) {
      if (std::abs(int(px[i]) - int(want[i])) > 1) return false;
    }
    return true;
  };
  return near(kFirst) ? 1 : near(kSecond) ? 2 : 0;
}

// voktool save dump --json of a file of the game directory.
Json Dump(const GameDir& game, const std::string& name) {
  RunResult d =
      RunCommand(Quote(VoktoolPath()) + " save dump --json " + Quote((game / name).string()),
                 game / "dump.err", game / "dump.json");
  EXPECT_EQ(d.exitCode, 0) << name << ": " << d.err;
  return Json::Parse(ReadFileText(game / "dump.json"));
}

// The one save of a one-slot file is in slot 1; every other slot is empty.
void ExpectOneSlot(const Json& dump, const std::string& name) {
  for (int s = 0; s < 20; ++s) {
    EXPECT_EQ(dump["slots"][s]["inUse"].Int(), s == 1 ? 1 : 0) << name << " slot " << s;
  }
}

TEST(QuickSave, F5SavesTheWaitAndF9LoadsItBackAfterTheDialog) {
  GameDir game;
  MakeGame(game, kTwoScenes);
  // The first wait from about 2.1 s, the second from about 7.1 s on; a
  // load at 9 s shows the first scene from about 11.5 s.
  const std::string save = "3000 key f5\n3500 click 320 240\n";
  struct Case {
    const char* what;
    std::string config, events;
    bool quickFile;  // quick.sav written
    int64_t r5;      // where the story is at the end
    int shownAtEnd;  // the scene on the window at 12.5 s
  };
  const Case cases[] = {
      {"saved and loaded", "", save + "8990 answer yes\n9000 key f9\n", true, 1, 1},
      {"load declined", "", save + "8990 answer no\n9000 key f9\n", true, 2, 2},
      {"switched off", "quick-save = off\n", save + "8990 answer yes\n9000 key f9\n", false, 2, 2},
      {"nothing to load", "", "3500 click 320 240\n8990 answer yes\n9000 key f9\n", false, 2, 2},
      // Held down on the title: nothing is latched outside the waits.
      {"pressed before any wait", "", "500 key f5\n3500 click 320 240\n", false, 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Played r = Play(game, k.events, 13000, {2800, 8500, 12500}, k.config);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(R5(r), k.r5);
    EXPECT_EQ(fs::exists(game / "quick.sav"), k.quickFile);
    EXPECT_EQ(SceneShown(game, 2800), 1);
    EXPECT_EQ(SceneShown(game, 8500), 2);
    EXPECT_EQ(SceneShown(game, 12500), k.shownAtEnd);
    if (k.quickFile) {
      const Json dump = Dump(game, "quick.sav");
      ExpectOneSlot(dump, "quick.sav");
      const Json& slot = dump["slots"][1];
      EXPECT_EQ(slot["registers"][5].Int(), 1);
      EXPECT_EQ(slot["backgroundName"].text, "first");
      // Stamped with the simulated clock's local time: 2000-01-01 00:00:03.
      EXPECT_EQ(slot["saveTime"]["year"].Int(), 2000);
      EXPECT_EQ(slot["saveTime"]["second"].Int(), 3);
    }
    // The player's ten slots are never touched.
    const Json saveFile = Dump(game, "Save.sav");
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(saveFile["slots"][s]["inUse"].Int(), 0) << s;
  }
}

TEST(QuickSave, AQuickSaveChangesNothingButItsOwnFile) {
  GameDir game;
  MakeGame(game, kTwoScenes);
  const Played plain = Play(game, "3500 click 320 240\n", 9000, {2800, 8500});
  const std::string plainSave = ReadFileText(game / "Save.sav");
  const std::string plainShots = Shot(game, 2800) + Shot(game, 8500);
  const Played saved = Play(game, "3000 key f5\n3500 click 320 240\n", 9000, {2800, 8500});
  ASSERT_TRUE(fs::exists(game / "quick.sav"));
  EXPECT_EQ(ReadFileText(game / "quick.sav").size(), 264749u);
  EXPECT_EQ(saved.stateText, plain.stateText);
  EXPECT_EQ(ReadFileText(game / "Save.sav"), plainSave);
  EXPECT_TRUE(Shot(game, 2800) + Shot(game, 8500) == plainShots);
  EXPECT_FALSE(fs::exists(game / "quick.sav.tmp"));
}

TEST(QuickSave, AQuickSaveInPlaceOfALinkIsRefusedAndTheLinkLeftAlone) {
  GameDir game;
  MakeGame(game, kTwoScenes);
  WriteFileText(game / "elsewhere", "not a save");
  fs::remove(game / "quick.sav");
  // Play() would remove quick.sav: keep the link by running with `keep`.
  fs::remove(game / "Save.sav");
  fs::create_symlink(game / "elsewhere", game / "quick.sav");
  const Played r = Play(game, "3000 key f5\n3500 click 320 240\n", 4000, {}, "", true);
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  EXPECT_TRUE(fs::is_symlink(game / "quick.sav"));
  EXPECT_EQ(ReadFileText(game / "elsewhere"), "not a save");
  EXPECT_NE(r.result.err.find("quick.sav"), std::string::npos) << r.result.err;
}

TEST(QuickSave, F9LeavesTheStoryAloneWhenQuickSavIsNoSaveToLoad) {
  GameDir game;
  MakeGame(game, kTwoScenes);
  // A Save.sav of this game whose slot 1 is empty, made by a first run.
  ASSERT_EQ(Play(game, "", 3000).result.exitCode, 1);
  const std::string emptySlots = ReadFileText(game / "Save.sav");
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"cut short", emptySlots.substr(0, 1000), "quick.sav"},
      {"no save in slot 1", emptySlots, "holds no save"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(game / "Save.sav");
    WriteFileText(game / "quick.sav", k.bytes);
    const Played r =
        Play(game, "3500 click 320 240\n8990 answer yes\n9000 key f9\n", 13000, {12500}, "", true);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(R5(r), 2);
    EXPECT_EQ(SceneShown(game, 12500), 2);
    EXPECT_NE(r.result.err.find(k.why), std::string::npos) << r.result.err;
    EXPECT_EQ(ReadFileText(game / "quick.sav"), k.bytes);
  }
}

// A click wait that lasts; every minute of it an automatic save.
const std::string kLongWait =
    "&初期設定&\nSTW(1500)\nGS(first)\nGPL()\nGF()\nRIC(R5,=,7)\nCW(0)\nSTW(1000000)\n%\n"
    "&Ｈシーントップ&\n";

TEST(AutoSave, EveryPeriodOfPlayTheNextOfThreeFilesInTurn) {
  GameDir game;
  MakeGame(game, kLongWait);
  // Saves at about 1:01.5, 2:01.5, 3:01.5 and 4:01.5 of play: the fourth
  // replaces the first.
  const Played r = Play(game, "", 250000, {}, "autosave-minutes = 1\n");
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  const int minuteOf[] = {0, 4, 2, 3};
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "auto-" + std::to_string(k) + ".sav";
    ASSERT_TRUE(fs::exists(game / name)) << name;
    const Json dump = Dump(game, name);
    ExpectOneSlot(dump, name);
    EXPECT_EQ(dump["slots"][1]["registers"][5].Int(), 7) << name;
    EXPECT_EQ(dump["slots"][1]["saveTime"]["minute"].Int(), minuteOf[k]) << name;
  }
  EXPECT_FALSE(fs::exists(game / "quick.sav"));
  const Json saveFile = Dump(game, "Save.sav");
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(saveFile["slots"][s]["inUse"].Int(), 0) << s;

  // The next run goes on with the file of the oldest save.
  const Played again = Play(game, "", 70000, {}, "autosave-minutes = 1\n", true);
  ASSERT_EQ(again.result.exitCode, 1) << again.result.err;
  EXPECT_EQ(Dump(game, "auto-2.sav")["slots"][1]["saveTime"]["minute"].Int(), 1);
  EXPECT_EQ(Dump(game, "auto-3.sav")["slots"][1]["saveTime"]["minute"].Int(), 3);
}

TEST(AutoSave, AChoiceIsSavedBeforeItIsShownUnlessSwitchedOff) {
  GameDir game;
  MakeGame(game,
           "&初期設定&\nSTW(1500)\nGS(first)\nGPL()\nGF()\nRIC(R5,=,3)\nCW(0)\n"
           "RIC(R5,=,4)\nSEP(2,はい,いいえ,,,R6)\nSTW(1000000)\n%\n&Ｈシーントップ&\n");
  struct Case {
    const char* config;
    bool written;
  };
  for (const Case& k : {Case{"", true}, Case{"autosave-minutes = 0\n", false}}) {
    SCOPED_TRACE(k.config);
    const Played r = Play(game, "3500 click 320 240\n", 5000, {}, k.config);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(fs::exists(game / "auto-1.sav"), k.written);
    EXPECT_FALSE(fs::exists(game / "auto-2.sav"));
    if (k.written) {
      const Json dump = Dump(game, "auto-1.sav");
      ExpectOneSlot(dump, "auto-1.sav");
      // What a save made then would hold: the last click wait's checkpoint.
      EXPECT_EQ(dump["slots"][1]["registers"][5].Int(), 3);
    }
  }
}

TEST(AutoSave, ASettingThatIsNoNumberOfMinutesKeepsTheDefault) {
  GameDir game;
  MakeGame(game, kLongWait);
  for (const char* bad : {"autosave-minutes = soon\n", "autosave-minutes = 99999999999\n"}) {
    const Played r = Play(game, "", 10000, {}, bad);
    EXPECT_NE(r.result.err.find("autosave-minutes"), std::string::npos) << r.result.err;
    EXPECT_EQ(r.result.err.find("unknown key"), std::string::npos) << r.result.err;
  }
}

}  // namespace
}  // namespace vok::test

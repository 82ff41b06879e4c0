// The command line as a new user meets it: the version, a game directory
// that is not one, and paths given relative to where vok was started.
#include <algorithm>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

// The expected name is taken from the program's own file name, so one comparison serves both
// programs. The match is exact: one line on standard output and nothing more.
TEST(CommandLine, VersionOfBothProgramsExitsWithZero) {
  GameDir game;
  for (const std::string& program : {VokPath(), VoktoolPath()}) {
    RunResult r =
        RunCommand(Quote(program) + " --version", game / "version.err", game / "version.out");
    EXPECT_EQ(r.exitCode, 0) << program;
    std::string out = ReadFileText(game / "version.out");
    const std::string name = fs::path(program).filename().string();
    EXPECT_EQ(out, name + " " + VOK_VERSION + "\n");
  }
}

// The three cases are a path that does not exist, a plain file, and a real directory without
// RUMO.INI. The first two share a message, the third has its own. All must end with exit code 2
// and without a script-style report.
TEST(CommandLine, AGameDirThatHoldsNoGameIsAnErrorNamingIt) {
  GameDir game;
  WriteFileText(game / "a-file", "x");
  fs::create_directories(game / "empty");
  struct Case {
    std::string arg;
    std::string says;
  } cases[] = {
      {(game / "no-such-dir").string(), (game / "no-such-dir").string() + ": not a directory"},
      {(game / "a-file").string(), (game / "a-file").string() + ": not a directory"},
      {(game / "empty").string(), "no RUMO.INI in " + (game / "empty").string()},
  };
  for (const Case& c : cases) {
    // The command is put together by hand because the game directory has to be the case's own
    // argument.
    RunResult r = RunCommand(game.Environment() + Quote(VokPath()) +
                                 " --headless --simulated-time --stop-at 100 " + Quote(c.arg),
                             game / "run.err");
    EXPECT_EQ(r.exitCode, 2) << c.arg << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.reports.empty()) << r.err;
  }
  // Nothing was built or played in its place.
  EXPECT_FALSE(fs::exists(game / "cache-home" / "vok" / "demo"));
}

// Every path option and the game itself, given relative: they are taken
// from the directory vok was started in, not the game's data directory.
TEST(CommandLine, RelativePathsAreTakenFromWhereVokStarted) {
  GameDir game;
  // EXEFILE moves the game's data into a subdirectory, so that the starting directory (work), the
  // game (..) and the data directory are three different places. A path resolved against the wrong
  // one then shows up as a missing or misplaced file.
  game.WriteIni("INSTMODE=0\nEXEFILE=data\n");
  fs::create_directories(game / "data");
  fs::create_directories(game / "work");
  fs::create_directories(game / "pictures");
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(500)\nRIC(R7,=,7)\nMW()\nRIC(R8,=,8)\n%").exitCode,
            0);
  // The script is compiled into the game's root and has to be moved to where EXEFILE points. The
  // pack, made from an empty picture directory, is built there directly.
  fs::rename(game / "script.chs", game / "data" / "script.chs");
  ASSERT_EQ(RunCommand(Quote(VoktoolPath()) + " pack build " + Quote((game / "pictures").string()) +
                           " -o " + Quote((game / "data").string()),
                       game / "pack.err")
                .exitCode,
            0)
      << ReadFileText(game / "pack.err");
  // At 1000 ms the script is past STW(500) and waiting in MW(), so this click is what lets R8 be
  // set before the stop at 2000. An events file that was not found would leave R8 unset.
  WriteFileText(game / "work" / "in" / "events.txt", "1000 click 320 240\n");
  std::string cmd = "cd " + Quote((game / "work").string()) + " && " + game.Environment() +
                    Quote(VokPath()) +
                    " --headless --simulated-time --stop-at 2000 --events in/events.txt"
                    " --snapshot 800=out/shot.png --dump-state out/state.json"
                    " --record-audio out/sound.wav ..";
  fs::create_directories(game / "work" / "out");
  RunResult r = RunCommand(cmd, game / "run.err");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Both halves matter: the output must be in work/out, and must not also turn up under the data
  // directory.
  for (const char* f : {"shot.png", "state.json", "sound.wav"}) {
    EXPECT_TRUE(fs::exists(game / "work" / "out" / f)) << f << "\n" << r.err;
    EXPECT_FALSE(fs::exists(game / "data" / "out" / f)) << f;
  }
  // The events file was read: the click went past MW().
  Json state = Json::Parse(ReadFileText(game / "work" / "out" / "state.json"));
  EXPECT_EQ(state["SceneState"]["registers"][7].Int(), 7);
  EXPECT_EQ(state["SceneState"]["registers"][8].Int(), 8);
  // The game's own save file, unlike the paths from the command line, does belong in the data
  // directory.
  EXPECT_TRUE(fs::exists(game / "data" / "Save.sav"));
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// Only vok without a GAME_DIR plays the demo, built on demand into the
// player's cache directory, never into a directory of the build tree.
TEST(CommandLine, WithoutAGameTheDemoIsBuiltIntoTheCacheAndPlayed) {
  GameDir game;
  // An empty starting directory, so that any file the run drops there is noticed by the is_empty
  // check below. The stderr files are kept outside it for the same reason.
  fs::create_directories(game / "nowhere");
  std::string cmd = "cd " + Quote((game / "nowhere").string()) + " && " + game.Environment() +
                    Quote(VokPath()) + " --headless --simulated-time --stop-at 3000";
  RunResult r = RunCommand(cmd, game / "first.err");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const fs::path demo = game / "cache-home" / "vok" / "demo";
  EXPECT_NE(r.err.find("building the demo game in " + demo.string()), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(demo / "RUMO.INI"));
  EXPECT_TRUE(fs::exists(demo / "Save.sav"));
  EXPECT_TRUE(fs::is_empty(game / "nowhere"));
  // The same command again: the demo now lies in the cache, so it must be played without the
  // building message.
  r = RunCommand(cmd, game / "second.err");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("building the demo game"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// --font, and the font key of the player's config, which the option beats.
TEST(CommandLine, TheFontFileNamedForTheFaceAndWhatALackingOneSays) {
  // One font with Chinese characters and one without, at fixed system paths. Where either is not
  // installed the test is skipped rather than failed.
  const std::string zenhei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(zenhei) || !fs::exists(latin)) GTEST_SKIP() << "the test fonts are missing";
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);

  // A font that exists but lacks the needed character gives exit code 0 with the script-style
  // report about the font, plus a plain message naming the file and a package to install. A run
  // that plays ends with 1 instead, and a missing font file with 2.
  RunResult r = game.RunVok("--font " + Quote(latin) + " --stop-at 1000", "latin");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(std::find(r.reports.begin(), r.reports.end(), "无法创建字体１　将异常终止"),
            r.reports.end())
      << r.err;
  EXPECT_NE(r.err.find("the font " + latin + " lacks U+4E00"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("fonts-wqy-zenhei"), std::string::npos) << r.err;

  // This config file stays in place for the remaining runs. The next one passes no --font, so the
  // complaint about the Latin font can come only from the config.
  WriteFileText(game / "config-home" / "vok" / "vok.ini", "[vok]\nfont=" + latin + "\n");
  r = game.RunVok("--stop-at 1000", "config");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("the font " + latin + " lacks"), std::string::npos) << r.err;
  // The config still names the unsuitable font, so a run without any "lacks" message proves that
  // the option won.
  r = game.RunVok("--font " + Quote(zenhei) + " --stop-at 1000", "option");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("lacks"), std::string::npos) << r.err;

  // A missing file named by the option is an error of its own; vok does not fall back to the font
  // in the config.
  r = game.RunVok("--font " + Quote((game / "no-such.ttf").string()) + " --stop-at 1000", "none");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find((game / "no-such.ttf").string() + ": no such font file"), std::string::npos)
      << r.err;
}

// A key of the player's settings file that vok does not know is named once,
// with its file and line, and the known ones still act; the run never
// writes the file.
TEST(CommandLine, AnUnknownKeyOfThePlayersSettingsIsNamedOnceWithItsLine) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
  const fs::path ini = game.ConfigHome() / "vok" / "vok.ini";
  const std::string text = "[vok]\nmessages=en\nmesages=own\n[other]\nanything=1\n";
  WriteFileText(ini, text);
  RunResult r = game.RunVok("--stop-at 1000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string line = "vok: " + ini.string() + ":3: unknown key mesages (ignored)\n";
  const size_t at = r.err.find(line);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("anything"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("message box: create save file: creating the save file"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileText(ini), text);
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// --snapshot FILE without a time: at the stop time wherever --stop-at
// stands on the line, and without a stop time when the program ends.
TEST(CommandLine, ASnapshotWithoutATimeIsTakenAtTheStopOrAtExit) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  fs::create_directories(game / "pictures");
  Picture first(640, 480, 200, 30, 10), later(640, 480, 20, 180, 90);
  first.Save(game / "pictures" / "first.bmp");
  later.Save(game / "pictures" / "later.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nGS(first)\nGPL()\nGE(0,0,0)\nSTW(1500)\n"
                               "GS(later)\nGPL()\nGE(0,0,0)\nSTW(60000)\n%")
                .exitCode,
            0);
  WriteFileText(game / "close.txt", "4000 close\n");
  auto shot = [&](const std::string& name) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(formats::ReadPng((game / name).string(), pixels, w, h)) << name;
    return pixels;
  };
  auto path = [&](const std::string& name) { return Quote((game / name).string()); };
  const struct {
    std::string options;
    std::string bare;   // the snapshot without a time
    std::string timed;  // one taken at the same time with a time
  } cases[] = {
      {"--stop-at 4000 --snapshot " + path("a.png") + " --snapshot 4000=" + path("a-ref.png"),
       "a.png", "a-ref.png"},
      {"--snapshot " + path("b.png") + " --snapshot 4000=" + path("b-ref.png") + " --stop-at 4000",
       "b.png", "b-ref.png"},
      {"--events " + path("close.txt") + " --snapshot " + path("c.png") +
           " --snapshot 3900=" + path("c-ref.png"),
       "c.png", "c-ref.png"},
  };
  for (const auto& c : cases) {
    RunResult r = game.RunVok(c.options, c.bare);
    EXPECT_EQ(r.exitCode, 1) << c.options << "\n" << r.err;
    EXPECT_EQ(shot(c.bare), later.bytes) << c.options;
    EXPECT_EQ(shot(c.bare), shot(c.timed)) << c.options;
  }
  // A stop before the picture changes: the stop's time, not the start's.
  RunResult r = game.RunVok("--stop-at 1000 --snapshot " + path("d.png"), "d");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(shot("d.png"), first.bytes);
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// --backend NAME picks an entry of the backend table: --backend headless
// is --headless to the byte, and a name the table lacks is a one-line
// usage error that lists the names it has.
TEST(CommandLine, BackendByNameIsTheBackendTable) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  fs::create_directories(game / "pictures");
  Picture(640, 480, 40, 120, 200).Save(game / "pictures" / "sky.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nGS(sky)\nGPL()\nGE(0,0,0)\nRIC(R5,=,5)\nSTW(60000)\n%")
                .exitCode,
            0);
  auto run = [&](const std::string& backend, const std::string& tag) {
    fs::create_directories(game / tag);
    const std::string out = (game / tag).string();
    return RunCommand(
        game.Environment() + Quote(VokPath()) + " " + backend +
            " --simulated-time --stop-at 1500 --snapshot 1000=" + Quote(out + "/shot.png") +
            " --dump-state " + Quote(out + "/state.json") + " --record-audio " +
            Quote(out + "/sound.wav") + " " + Quote(game.Path().string()),
        game / (tag + ".err"));
  };
  RunResult flag = run("--headless", "flag");
  RunResult named = run("--backend headless", "named");
  ASSERT_EQ(flag.exitCode, 1) << flag.err;
  ASSERT_EQ(named.exitCode, 1) << named.err;
  for (const char* f : {"shot.png", "state.json", "sound.wav"}) {
    EXPECT_EQ(ReadFileText(game / "named" / f), ReadFileText(game / "flag" / f)) << f;
  }
  Json state = Json::Parse(ReadFileText(game / "named" / "state.json"));
  EXPECT_EQ(state["SceneState"]["registers"][5].Int(), 5);

  const struct {
    std::string options;
    std::string says;
  } bad[] = {
      {"--backend no-such", "vok: unknown backend no-such (this vok has headless"},
      {"--backend", "vok: --backend needs a name (headless"},
      {"--backend ''", "vok: --backend needs a name (headless"},
  };
  for (const auto& c : bad) {
    RunResult r = RunCommand(game.Environment() + Quote(VokPath()) + " --simulated-time " +
                                 "--stop-at 100 " + Quote(game.Path().string()) + " " + c.options,
                             game / "bad.err");
    EXPECT_EQ(r.exitCode, 2) << c.options << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << c.options << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace vok::test

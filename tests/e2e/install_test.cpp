// `cmake --install` into a prefix of the test's own: the installed programs,
// the demo game beside them, the manual pages, the desktop entry, the icons
// and the AppStream metadata, each checked by its own tools.
#include <cstdlib>
#include <set>

#include "e2e_support.h"
#include "formats/image_io.h"

namespace vok::test {
namespace {

class Install : public ::testing::Test {
 protected:
  // A prefix of each test's own: the tests run at once.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    prefix_ = fs::path(VOK_BINARY_DIR) / "install-tests" / info->name();
    fs::remove_all(prefix_);
    fs::create_directories(prefix_);
    RunResult r = RunCommand(
        "cmake --install " + Quote(VOK_BINARY_DIR) + " --prefix " + Quote(prefix_.string()),
        prefix_.string() + ".err");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // A manual page as a reader sees it, in plain ASCII.
  std::string Rendered(const fs::path& page) const {
    const fs::path out = prefix_.string() + ".txt";
    RunCommand("groff -man -Tascii -P-cbou " + Quote(page.string()), out.string() + ".err", out);
    // Runs of spaces as one, as a reader takes them.
    std::string text;
    for (char c : ReadFileText(out)) {
      if (c == ' ' && !text.empty() && text.back() == ' ') continue;
      text += c;
    }
    return text;
  }
  fs::path prefix_;
};

TEST_F(Install, EveryFileIsInItsPlace) {
  for (const char* f :
       {"bin/vok", "bin/voktool", "share/vok/demo/RUMO.INI", "share/vok/demo/script.chs",
        "share/vok/demo/index.idx", "share/vok/demo/pack.dat", "share/man/man6/vok.6",
        "share/man/man1/voktool.1", "share/applications/vok.desktop",
        "share/metainfo/vok.metainfo.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ / f)) << f;
  }
  for (int size : {32, 48, 128}) {
    const std::string s = std::to_string(size);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(formats::ReadPng(
        (prefix_ / "share/icons/hicolor" / (s + "x" + s) / "apps/vok.png").string(), pixels, w, h))
        << size;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
}

TEST_F(Install, TheInstalledProgramsTellTheirVersion) {
  for (const char* program : {"vok", "voktool"}) {
    const fs::path out = prefix_ / "version.out";
    RunResult r = RunCommand(Quote((prefix_ / "bin" / program).string()) + " --version",
                             prefix_ / "version.err", out);
    EXPECT_EQ(r.exitCode, 0) << program;
    EXPECT_EQ(ReadFileText(out), std::string(program) + " " + VOK_VERSION + "\n");
  }
}

// The installed vok finds its window backend in PREFIX/lib/vok: with a
// display it plays in a window; without one it gets as far as SDL's own
// refusal, never to a missing backend.
TEST_F(Install, TheInstalledProgramLoadsItsWindowBackend) {
  if (!fs::exists(fs::path(VOK_BINARY_DIR) / "src" / "vok-sdl.so")) {
    GTEST_SKIP() << "this build links its backends in";
  }
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "lib/vok/vok-sdl.so"));
  GameDir player;
  const char* display = std::getenv("DISPLAY");
  const bool hasDisplay = display != nullptr && *display != 0;
  RunResult r = RunCommand(player.Environment() + (hasDisplay ? "" : "SDL_VIDEODRIVER= ") +
                               Quote((prefix_ / "bin/vok").string()) +
                               " --backend sdl --simulated-time --stop-at 2000",
                           player / "window.err");
  EXPECT_EQ(r.err.find("backend is missing"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("does not load"), std::string::npos) << r.err;
  if (hasDisplay) {
    EXPECT_EQ(r.exitCode, 1) << r.err;
  } else {
    EXPECT_NE(r.err.find("cannot open the display"), std::string::npos) << r.err;
  }
}

// The installed vok without a game plays the installed demo; the prefix is
// read-only for the player, so the saves go to the player's own directory.
TEST_F(Install, TheInstalledDemoPlaysHeadlessFromAReadOnlyPrefix) {
  GameDir player;
  const fs::path demo = prefix_ / "share/vok/demo";
  fs::permissions(demo, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directories(player / "somewhere");
  RunResult r = RunCommand("cd " + Quote((player / "somewhere").string()) + " && " +
                               player.Environment() + Quote((prefix_ / "bin/vok").string()) +
                               " --headless --simulated-time --stop-at 8000 --dump-state " +
                               Quote((player / "state.json").string()),
                           player / "demo.err");
  fs::permissions(demo, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("building the demo"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(player / "cache-home" / "vok" / "demo"));
  EXPECT_FALSE(fs::exists(demo / "Save.sav"));
  const std::string state = ReadFileText(player / "state.json");
  EXPECT_NE(state.find((player / "data-home" / "vok").string()), std::string::npos) << state;
  for (const std::string& rep : r.reports) {
    EXPECT_EQ(rep.find("存档"), std::string::npos) << rep;
    EXPECT_EQ(rep.find("失败"), std::string::npos) << rep;
  }
}

// The installed voktool makes a new game from the demo sources installed
// beside it, not from the tree it was built in (which a player lacks).
TEST_F(Install, TheInstalledToolMakesANewGameFromTheInstalledSources) {
  const fs::path parts = prefix_ / "share/vok/demo-source/pictures.d/00-parts.txt";
  ASSERT_TRUE(fs::exists(parts));
  std::ofstream(parts, std::ios::app) << "# the installed copy\n";
  const fs::path game = prefix_ / "newgame";
  RunResult r =
      RunCommand(Quote((prefix_ / "bin/voktool").string()) + " new " + Quote(game.string()),
                 prefix_ / "new.err", prefix_ / "new.out");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFileText(game / "source/pictures.d/00-parts.txt").find("# the installed copy"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(game / "script.chs"));
  EXPECT_TRUE(fs::exists(game / "RUMO.INI"));
}

TEST_F(Install, TheDesktopEntryAndTheMetadataPassTheirValidators) {
  RunResult r = RunCommand(
      "desktop-file-validate " + Quote((prefix_ / "share/applications/vok.desktop").string()),
      prefix_ / "desktop.err", prefix_ / "desktop.out");
  EXPECT_EQ(r.exitCode, 0) << r.err << ReadFileText(prefix_ / "desktop.out");
  r = RunCommand("appstreamcli validate --no-net " +
                     Quote((prefix_ / "share/metainfo/vok.metainfo.xml").string()),
                 prefix_ / "appstream.err", prefix_ / "appstream.out");
  EXPECT_EQ(r.exitCode, 0) << r.err << ReadFileText(prefix_ / "appstream.out");
  const std::string entry = ReadFileText(prefix_ / "share/applications/vok.desktop");
  EXPECT_NE(entry.find("\nExec=vok %f\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=vok\n"), std::string::npos);
  EXPECT_NE(ReadFileText(prefix_ / "share/metainfo/vok.metainfo.xml")
                .find(std::string("<release version=\"") + VOK_VERSION + "\""),
            std::string::npos);
}

// The manual pages name every option that --help names, and every command.
TEST_F(Install, TheManualPagesListEveryOptionAndCommand) {
  const fs::path out = prefix_ / "help.out";
  RunCommand(Quote((prefix_ / "bin/vok").string()) + " --help", prefix_ / "help.err", out);
  const std::string help = ReadFileText(out);
  const std::string page = Rendered(prefix_ / "share/man/man6/vok.6");
  std::set<std::string> options;
  for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
    size_t end = help.find_first_of(" \n", at + 3);
    options.insert(help.substr(at + 3, end - at - 3));
  }
  EXPECT_GE(options.size(), 10u) << help;
  for (const std::string& o : options) EXPECT_NE(page.find(o), std::string::npos) << o;
  for (const char* part : {"EXIT STATUS", "FILES", "KEYS", "Save.sav.bak", "Save.sav.damaged",
                           "vok.ini", "RUMO.INI"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }

  RunCommand(Quote((prefix_ / "bin/voktool").string()) + " --help", prefix_ / "help.err", out);
  const std::string toolHelp = ReadFileText(out);
  const std::string toolPage = Rendered(prefix_ / "share/man/man1/voktool.1");
  std::istringstream lines(toolHelp);
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  voktool ", 0) != 0) continue;
    std::istringstream words(line.substr(2));
    std::string word, command;
    std::vector<std::string> all;
    while (words >> word) all.push_back(word);
    // "voktool GROUP" or "voktool GROUP VERB" (a verb is lower-case).
    command = all[0] + " " + all[1];
    if (all.size() > 2 &&
        all[2].find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
      command += " " + all[2];
    }
    ++commands;
    EXPECT_NE(toolPage.find(command), std::string::npos) << command;
    for (const std::string& w : all) {
      std::string flag = w;
      flag.erase(0, flag.find_first_not_of("["));
      flag = flag.substr(0, flag.find_first_of("] "));
      if (flag.rfind("-", 0) == 0) {
        EXPECT_NE(toolPage.find(flag), std::string::npos) << flag;
      }
    }
  }
  EXPECT_GE(commands, 10) << toolHelp;
}

}  // namespace
}  // namespace vok::test

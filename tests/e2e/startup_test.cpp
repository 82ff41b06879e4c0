#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "e2e_support.h"
#include "platform/instance.h"

namespace vok::test {
namespace {

// A second copy ends at once with code 0, saying only which lock file the
// first one holds.
TEST(Startup, SecondCopyEndsAtOnceNamingTheLock) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  // This process holds the game's lock, as a first copy would.
  game.SetEnvironment();
  ASSERT_TRUE(platform::AcquireInstanceLock(game.Title()));
  RunResult r = game.RunVok("--stop-at 100");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "vok: another copy of the game runs: it holds the lock file " +
                       platform::InstanceLockPath(game.Title()) + "\n");
  EXPECT_FALSE(fs::exists(game / "Save.sav"));
}

// Another user's lock file in a shared runtime directory, held open, does
// not keep the player's game from playing.
TEST(Startup, AnotherUsersLockFileIsSaidAndTheGamePlaysWithoutIt) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
  game.SetEnvironment();
  const std::string lock = platform::InstanceLockPath(game.Title());
  fs::create_directories(fs::path(lock).parent_path());
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  ASSERT_EQ(fchown(fd, 65534, 65534), 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  RunResult r = game.RunVok("--stop-at 1000");
  close(fd);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("vok: cannot open the lock file " + lock +
                       ": it belongs to another user (uid 65534); going on without the check"),
            std::string::npos)
      << r.err;
  EXPECT_NE(std::find(r.reports.begin(), r.reports.end(), "剧本结束"), r.reports.end()) << r.err;
}

// The lock's directory is a file: the game says so and plays all the same.
TEST(Startup, ALockThatCannotBeHadIsSaidAndTheGamePlaysWithoutIt) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
  WriteFileText(game / "runtime" / "vok", "not a directory");
  RunResult r = game.RunVok("--stop-at 1000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("vok: cannot open the lock file " + (game / "runtime" / "vok").string()),
            std::string::npos)
      << r.err;
  EXPECT_NE(std::find(r.reports.begin(), r.reports.end(), "剧本结束"), r.reports.end()) << r.err;
}

TEST(Startup, FailuresReportAndEndWithCodeZero) {
  struct Case {
    const char* ini;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"INSTMODE=2\n", {"游戏未安装\n或文件已损坏\n请重新安装"}},
      {"INSTMODE=x1\n", {}},  // atoi gives 0: runs until the missing script
      {"", {}},
  };
  for (const Case& c : cases) {
    GameDir game;
    game.WriteIni(c.ini);
    ASSERT_EQ(game.BuildPack().exitCode, 0);
    RunResult r = game.RunVok("--stop-at 100");
    EXPECT_EQ(r.exitCode, 0) << c.ini;
    std::vector<std::string> want = c.reports;
    for (std::string& s : want) {
      size_t p;
      while ((p = s.find('\n')) != std::string::npos) s.replace(p, 1, "\\n");
    }
    if (want.empty()) want = {"无法打开剧本文件\\n请重新安装", "脚本初始化失败"};
    // Only the failure's own messages: the missing loading picture is
    // reported before them, so compare the tail.
    ASSERT_GE(r.reports.size(), want.size()) << r.err;
    std::vector<std::string> tail(r.reports.end() - want.size(), r.reports.end());
    EXPECT_EQ(tail, want) << c.ini << "\n" << r.err;
  }
}

TEST(Startup, MissingPackEndsStartUp) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  RunResult r = game.RunVok("--stop-at 100");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.reports.empty()) << r.err;
  EXPECT_EQ(r.reports.back(), "无法初始化文件包控制");
}

// Started from another game's folder, a game whose data directory cannot be
// entered must end before it opens anything there: that game's save file
// stays as it was.
TEST(Startup, DataDirectoryThatCannotBeEnteredEndsStartUp) {
  const std::string longName(10000, 'x');
  const struct {
    std::string exeFile;
    std::string named;  // the directory the message names, from its end
  } cases[] = {
      {"no-such-dir", "/no-such-dir"},
      {"/nowhere/at/all", "/nowhere/at/all"},
      {longName, "/" + longName.substr(0, 99)},  // the 100-byte buffer's cut
  };
  for (const auto& c : cases) {
    GameDir game;
    game.WriteIni("INSTMODE=0\nEXEFILE=" + c.exeFile + "\n");
    const fs::path other = game / "other-game";
    WriteFileText(other / "Save.sav", "another game's save");
    WriteFileText(other / "script.chs", "");
    RunResult r =
        RunCommand("cd " + Quote(other.string()) + " && " + game.Environment() + Quote(VokPath()) +
                       " --headless --simulated-time --stop-at 100 " + Quote(game.Path().string()),
                   game / "run.err");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.reports.size(), 1u) << r.err;
    const std::string& report = r.reports[0];
    EXPECT_EQ(report.rfind("无法进入数据目录\\n", 0), 0u) << report;
    EXPECT_TRUE(report.ends_with(c.named)) << report;
    EXPECT_EQ(ReadFileText(other / "Save.sav"), "another game's save");
    EXPECT_FALSE(fs::exists(other / "Save.sav.tmp"));
  }
}

// EXEFILE=.. from a folder beside another game's files: when that data
// directory holds no pack or no script, start-up ends before any save file
// there is read, created, moved aside or backed up.
TEST(Startup, ADataDirectoryWithoutAGameLeavesEveryFileAsItWas) {
  const struct {
    bool pack, script, save;
    std::vector<std::string> tail;  // the last reports
  } cases[] = {
      {false, false, true, {"无法初始化文件包控制"}},
      {false, true, false, {"无法初始化文件包控制"}},
      {true, false, true, {"无法打开剧本文件\\n请重新安装", "脚本初始化失败"}},
      {true, false, false, {"无法打开剧本文件\\n请重新安装", "脚本初始化失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pack) + std::to_string(c.script) + std::to_string(c.save));
    GameDir game;
    const fs::path sub = game / "sub";
    WriteFileText(sub / "RUMO.INI",
                  "[INST_DAT]\nTITLE=" + game.Title() + "\nINSTMODE=0\nEXEFILE=..\n");
    if (c.pack) {
      ASSERT_EQ(game.BuildPack().exitCode, 0);
    }
    if (c.script) {
      ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
    }
    // Not a save file of this game: it would count as damaged.
    if (c.save) WriteFileText(game / "Save.sav", "the parent folder's own file");
    auto listing = [&] {
      std::map<std::string, std::string> files;
      for (const auto& e : fs::directory_iterator(game.Path())) {
        if (e.is_regular_file()) files[e.path().filename()] = ReadFileText(e.path());
      }
      return files;
    };
    const auto before = listing();
    RunResult r =
        RunCommand(game.Environment() + Quote(VokPath()) +
                       " --headless --simulated-time --stop-at 1000 " + Quote(sub.string()),
                   sub / "run.err");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GE(r.reports.size(), c.tail.size()) << r.err;
    EXPECT_EQ(std::vector<std::string>(r.reports.end() - c.tail.size(), r.reports.end()), c.tail)
        << r.err;
    for (const std::string& rep : r.reports) EXPECT_EQ(rep.find("存档"), std::string::npos) << rep;
    EXPECT_EQ(r.err.find("message box: "), std::string::npos) << r.err;
    EXPECT_EQ(listing(), before);
  }
}

// A settings file that is there but cannot be read ends start-up, naming the
// file and the reason, before the game's own save file (scrambled with the
// game's own key, which that file holds) is touched.
TEST(Startup, ASettingsFileThatCannotBeReadEndsStartUpBeforeTheSaveFile) {
  const struct {
    const char* what;
    bool asRoot;  // root reads a file whatever its mode
    std::function<void(const fs::path&)> spoil;
    const char* reason;
  } cases[] = {
      {"a link to a file whose reading fails", true,
       [](const fs::path& ini) {
         fs::remove(ini);
         fs::create_symlink("/proc/self/mem", ini);  // a regular file; read() gives EIO
       },
       "Input/output error"},
      {"no read permission", false,
       [](const fs::path& ini) { fs::permissions(ini, fs::perms::none); }, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.asRoot && geteuid() == 0) continue;
    GameDir game;
    game.WriteIni("INSTMODE=0\nSAVEKEY=" + std::string(46, 'k') + "\n");
    ASSERT_EQ(game.BuildPack().exitCode, 0);
    ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
    // A sound save file of the game's own key; with the default key it reads as damaged.
    RunResult first = game.RunVok("--stop-at 500", "first");
    ASSERT_EQ(first.exitCode, 1) << first.err;
    const std::string save = ReadFileText(game / "Save.sav");
    ASSERT_EQ(save.size(), 264749u);
    fs::remove(game / "Save.sav.bak");
    c.spoil(game / "RUMO.INI");
    RunResult r = game.RunVok("--stop-at 500");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string want =
        "无法读取设置文件\\n" + (game / "RUMO.INI").string() + "\\n" + c.reason;
    EXPECT_EQ(r.reports, std::vector<std::string>{want}) << r.err;
    EXPECT_NE(r.err.find("(en) cannot read the settings file " + (game / "RUMO.INI").string() +
                         ": " + c.reason),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(ReadFileText(game / "Save.sav") == save);
    for (const char* f : {"Save.sav.damaged", "Save.sav.bak", "Save.sav.tmp"}) {
      EXPECT_FALSE(fs::exists(game / f)) << f;
    }
    if (!fs::is_symlink(game / "RUMO.INI")) {
      fs::permissions(game / "RUMO.INI", fs::perms::owner_all, fs::perm_options::add);
    }
  }
}

// A bad command line gets one line that names what is wrong and points to
// --help, which gives the whole text.
TEST(Startup, UsageErrorsExitWithTwoAndOneLine) {
  GameDir game;
  const struct {
    const char* options;
    const char* names;
  } cases[] = {
      {"--stop-at", "--stop-at"},         {"--stop-at x", "--stop-at"},
      {"--snapshot 5", "--snapshot 5"},  // a time without its file
      {"--snapshot 5=", "--snapshot 5="}, {"--snapshot x=a.png", "--snapshot x=a.png"},
      {"--frobnicate", "--frobnicate"},   {"--clock-start 4294967296", "--clock-start"},
  };
  for (const auto& c : cases) {
    RunResult r = game.RunVok(c.options);
    EXPECT_EQ(r.exitCode, 2) << c.options;
    EXPECT_EQ(r.err.find("usage: vok"), std::string::npos) << c.options << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("vok: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.ends_with("; try 'vok --help'\n")) << r.err;
  }
  RunResult help = RunCommand(Quote(VokPath()) + " --help", game / "help.err", game / "help.out");
  EXPECT_EQ(help.exitCode, 0);
  const std::string out = ReadFileText(game / "help.out");
  EXPECT_EQ(out.rfind("usage: vok [OPTIONS] [GAME_DIR]\n", 0), 0u) << out;
  EXPECT_NE(out.find("--snapshot FILE.png"), std::string::npos) << out;
}

}  // namespace
}  // namespace vok::test

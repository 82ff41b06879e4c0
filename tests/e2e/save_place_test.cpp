// Where the save file lives and what becomes of a damaged one, as a player
// meets it: whole runs of vok, their state dumps and the files they leave.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "e2e_support.h"
#include "json_lite.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "state/store.h"

namespace vok::test {
namespace {

// A save file with the given text delay (a setting the state dump shows)
// and CG flag 5 set.
std::string SaveImage(int32_t textDelay) {
  auto d = std::make_unique<state::SystemData>();
  auto slots = std::make_unique<state::SceneState[]>(state::kSlotCount);
  d->Windowed = 1;
  d->TextDelay = textDelay;
  d->MasterVolume = 16384;
  d->MusicOn = d->VoiceOn = d->EffectsOn = 1;
  d->CgFlagTable[5] = 1;
  return save::BuildSaveImage(*d, slots.get(), 17, std::string(resources::kDefaultSaveKey));
}

void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(script);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

Json Dump(const GameDir& game, const std::string& options, RunResult& r,
          const std::string& tag = "run") {
  const fs::path json = game / (tag + ".json");
  fs::remove(json);
  r = game.RunVok(options + " --stop-at 1000 --dump-state " + Quote(json.string()), tag);
  return Json::Parse(ReadFileText(json));
}

TEST(SavePlace, AReadOnlyGameSavesInThePlayersDirectoryAndContinuesFromIt) {
  GameDir game;
  MakeGame(game, "&初期設定&\nZHSF(7)\nSS()\nSTW(100)\n%");
  const std::string theirs = SaveImage(55);
  WriteFileText(game / "Save.sav", theirs);
  fs::permissions(game.Path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunResult r;
  Json a = Dump(game, "", r, "first");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const fs::path mine = game / "data-home" / "vok" / game.Title() / "Save.sav";
  EXPECT_EQ(a["saveFile"].text, mine.string());
  // Nothing failed, and the game directory is as it was.
  for (const std::string& rep : r.reports) EXPECT_EQ(rep.find("存档"), std::string::npos) << rep;
  EXPECT_TRUE(ReadFileText(game / "Save.sav") == theirs);
  EXPECT_FALSE(fs::exists(game / "Save.sav.tmp"));
  EXPECT_FALSE(fs::exists(game / "Save.sav.bak"));
  // The game's file was where the player went on from.
  EXPECT_EQ(a["SystemData"]["TextDelay"].Int(), 55);
  EXPECT_EQ(a["SystemData"]["SceneFlagTable"][7].Int(), 1);

  // The next run, with a script that sets nothing, finds the flag of the
  // first in the player's file.
  fs::permissions(game.Path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n%").exitCode, 0);
  fs::permissions(game.Path(), fs::perms::owner_write, fs::perm_options::remove);
  Json b = Dump(game, "", r, "second");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(b["SystemData"]["SceneFlagTable"][7].Int(), 1);
  EXPECT_EQ(b["SystemData"]["CgFlagTable"][5].Int(), 1);
  EXPECT_TRUE(ReadFileText(game / "Save.sav") == theirs);
  fs::permissions(game.Path(), fs::perms::owner_all, fs::perm_options::add);
}

TEST(SavePlace, TheOptionWinsOverThePlayersConfigWhichWinsOverTheDataDirectory) {
  struct Case {
    const char* config;  // save-dir= in vok.ini, or nullptr
    const char* option;  // --save-dir, or nullptr
    const char* where;   // under the game directory; "" for the game directory itself
  } cases[] = {
      {nullptr, nullptr, ""},
      {"from-config", nullptr, "from-config"},
      {nullptr, "from-option", "from-option"},
      {"from-config", "from-option", "from-option"},
  };
  for (const Case& c : cases) {
    GameDir game;
    MakeGame(game, "&初期設定&\nSTW(100)\n%");
    if (c.config) {
      WriteFileText(game / "config-home" / "vok" / "vok.ini",
                    "[vok]\nsave-dir=" + (game / c.config).string() + "\n");
    }
    RunResult r;
    Json j = Dump(game, c.option ? "--save-dir " + Quote((game / c.option).string()) : "", r);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const fs::path want = (*c.where ? game / c.where : game.Path()) / "Save.sav";
    EXPECT_EQ(j["saveFile"].text, want.string());
    EXPECT_TRUE(fs::exists(want)) << want;
    if (*c.where) {
      EXPECT_FALSE(fs::exists(game / "Save.sav"));
    }
  }
}

TEST(SavePlace, ADamagedFileWithASoundBackupStartsFromTheBackup) {
  GameDir game;
  MakeGame(game, "&初期設定&\nSTW(100)\n%");
  const std::string damaged(save::kSaveFileSize, '\x5a');
  WriteFileText(game / "Save.sav", damaged);
  WriteFileText(game / "Save.sav.bak", SaveImage(44));
  RunResult r;
  Json j = Dump(game, "", r);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "存档文件已损坏\\n将从备份继续"), 1)
      << r.err;
  EXPECT_NE(r.err.find("going on from the backup"), std::string::npos) << r.err;
  EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 44);
  EXPECT_EQ(j["SystemData"]["CgFlagTable"][5].Int(), 1);
  EXPECT_TRUE(ReadFileText(game / "Save.sav.damaged") == damaged);
}

TEST(SavePlace, ADamagedFileWithoutABackupStartsANewGameAndStaysOnDisk) {
  GameDir game;
  MakeGame(game, "&初期設定&\nSTW(100)\n%");
  // What the program used to take as it was: random bytes of the right size.
  std::string damaged(save::kSaveFileSize, '\0');
  uint32_t x = 12345;
  for (char& c : damaged) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  WriteFileText(game / "Save.sav", damaged);
  RunResult r;
  Json j = Dump(game, "", r);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "存档文件已损坏\\n将作为新游戏开始"), 1)
      << r.err;
  EXPECT_NE(r.err.find("message box: 创建存档文件: 正在创建存档文件"), std::string::npos);
  EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 30);
  EXPECT_TRUE(ReadFileText(game / "Save.sav.damaged") == damaged);
  // The exit wrote the new game's file, never over the damaged bytes.
  EXPECT_EQ(save::SaveImageProblem(ReadFileText(game / "Save.sav"),
                                   std::string(resources::kDefaultSaveKey)),
            "");
}

// Both files damaged (the backup by a text delay of 101, with five slots in
// use): each is set aside, the box says the game starts as a new one, and
// no later write of this run or the next puts anything in their place.
TEST(SavePlace, ADamagedSaveWithADamagedBackupKeepsBothAndSaysTheGameStartsAsNew) {
  GameDir game;
  MakeGame(game, "&初期設定&\nSS()\nSTW(100)\n%");
  const std::string damaged(save::kSaveFileSize, '\x5a');
  auto d = std::make_unique<state::SystemData>();
  auto slots = std::make_unique<state::SceneState[]>(state::kSlotCount);
  d->Windowed = 1;
  d->TextDelay = 101;
  d->MasterVolume = 16384;
  for (int n = 1; n <= 5; ++n) slots[n].inUse = 1;
  const std::string backup =
      save::BuildSaveImage(*d, slots.get(), 17, std::string(resources::kDefaultSaveKey));
  WriteFileText(game / "Save.sav", damaged);
  WriteFileText(game / "Save.sav.bak", backup);
  for (const char* run : {"first", "second"}) {
    SCOPED_TRACE(run);
    RunResult r;
    Json j = Dump(game, "", r, run);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 30);
    EXPECT_TRUE(ReadFileText(game / "Save.sav.damaged") == damaged);
    EXPECT_TRUE(ReadFileText(game / "Save.sav.bak.damaged") == backup);
    EXPECT_FALSE(fs::exists(game / "Save.sav.bak.damaged.1"));
    EXPECT_EQ(save::SaveImageProblem(ReadFileText(game / "Save.sav.bak"),
                                     std::string(resources::kDefaultSaveKey)),
              "");
    if (std::string(run) == "first") {
      EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(),
                           "存档文件及其备份均已损坏\\n将作为新游戏开始"),
                1)
          << r.err;
      EXPECT_NE(r.err.find("  (en) the save file and its backup are damaged; the game starts as "
                           "a new one\n"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("TextDelay is 101"), std::string::npos) << r.err;
    } else {
      for (const std::string& rep : r.reports)
        EXPECT_EQ(rep.find("存档"), std::string::npos) << rep;
    }
  }
}

// A Save.sav that is a link (saves kept in another folder) or a FIFO stops
// start-up, and standard error says what it is; the link stays a link and
// its target is neither read nor replaced.
TEST(SavePlace, ASaveFileThatIsALinkOrAFifoStopsStartUpSayingWhatItIs) {
  const struct {
    const char* what;
    const char* says;
  } cases[] = {
      {"link",
       "Save.sav is a symbolic link to saves/real.sav; a save file is never read or "
       "written through a link"},
      {"fifo", "Save.sav: it is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    MakeGame(game, "&初期設定&\nSS()\nSTW(100)\n%");
    const std::string real = SaveImage(44);
    WriteFileText(game / "saves" / "real.sav", real);
    if (std::string(c.what) == "link") {
      fs::create_symlink("saves/real.sav", game / "Save.sav");
    } else {
      ASSERT_EQ(mkfifo((game / "Save.sav").c_str(), 0644), 0);
    }
    RunResult r = game.RunVok("--stop-at 1000");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GE(r.reports.size(), 2u) << r.err;
    EXPECT_EQ(std::vector<std::string>(r.reports.end() - 2, r.reports.end()),
              (std::vector<std::string>{"无法读取存档文件", "无法控制存档数据"}))
        << r.err;
    EXPECT_NE(r.err.find((game / c.says).string()), std::string::npos) << r.err;
    EXPECT_EQ(fs::symlink_status(game / "Save.sav").type(),
              std::string(c.what) == "link" ? fs::file_type::symlink : fs::file_type::fifo);
    EXPECT_TRUE(ReadFileText(game / "saves" / "real.sav") == real);
    for (const char* f : {"Save.sav.bak", "Save.sav.tmp", "Save.sav.damaged"}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(game / f))) << f;
    }
  }
}

// A game that saves without pause, killed at moments of the real clock: the
// save file is always a whole one (the old or the new), and so is the
// backup where there is one.
TEST(SavePlace, AKillDuringWritesNeverLeavesATornFile) {
  GameDir game;
  MakeGame(game, "&初期設定&\nRIC(R1,+,1)\nSS()\nSJ(初期設定)\n%");
  WriteFileText(game / "Save.sav", SaveImage(20));
  const std::string key = std::string(resources::kDefaultSaveKey);
  for (int round = 0; round < 6; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string cmd = game.Environment() + "exec " + Quote(VokPath()) + " --headless " +
                              Quote(game.Path().string()) + " 2>/dev/null";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    SCOPED_TRACE(round);
    ASSERT_TRUE(fs::exists(game / "Save.sav"));
    EXPECT_EQ(save::SaveImageProblem(ReadFileText(game / "Save.sav"), key), "");
    if (fs::exists(game / "Save.sav.bak")) {
      EXPECT_EQ(save::SaveImageProblem(ReadFileText(game / "Save.sav.bak"), key), "");
    }
    EXPECT_FALSE(fs::exists(game / "Save.sav.damaged"));
  }
}

}  // namespace
}  // namespace vok::test

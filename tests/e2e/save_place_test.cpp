// Where the save file lives and what becomes of a damaged one, as a player
// meets it: whole runs of vok, their state dumps and the files they leave.
#include <signal.h>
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
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "存档文件已损坏"), 1) << r.err;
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
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "存档文件已损坏"), 1) << r.err;
  EXPECT_NE(r.err.find("message box: 创建存档文件: 正在创建存档文件"), std::string::npos);
  EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 30);
  EXPECT_TRUE(ReadFileText(game / "Save.sav.damaged") == damaged);
  // The exit wrote the new game's file, never over the damaged bytes.
  EXPECT_EQ(save::SaveImageProblem(ReadFileText(game / "Save.sav"),
                                   std::string(resources::kDefaultSaveKey)),
            "");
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

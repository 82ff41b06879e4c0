// Whole games run as processes: a game directory made by the test, `vok`
// run headless on the simulated clock, its standard error and files read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "json_lite.h"

namespace vok::test {

namespace fs = std::filesystem;

inline std::string ReadFileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFileText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Single quotes for the shell; test paths never hold one.
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct RunResult {
  int exitCode = -1;
  std::string err;                   // standard error
  std::vector<std::string> reports;  // the "report: " lines, without the prefix
};

// Standard output goes to outFile, or is dropped.
inline RunResult RunCommand(const std::string& command, const fs::path& errFile,
                            const fs::path& outFile = "/dev/null") {
  RunResult r;
  int status = std::system(
      (command + " 2>" + Quote(errFile.string()) + " >" + Quote(outFile.string())).c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFileText(errFile);
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("report: ", 0) == 0) r.reports.push_back(line.substr(8));
  }
  return r;
}

inline std::string VokPath() { return std::string(VOK_BINARY_DIR) + "/src/vok"; }
inline std::string VoktoolPath() { return std::string(VOK_BINARY_DIR) + "/tools/voktool"; }

// A fresh game directory under the build tree, named after the running
// test; its RUMO.INI carries a title of its own, so that tests running at
// once never meet each other's single-instance lock.
class GameDir {
 public:
  GameDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(info->test_suite_name()) + "." + info->name();
    dir_ = fs::path(VOK_BINARY_DIR) / "e2e-games" / name_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The player's own directories must not leak into the runs, nor meet
    // those of runs of other checkouts.
    configHome_ = dir_ / "config-home";
    fs::create_directories(configHome_);
    for (const char* d : {"home", "data-home", "state-home", "cache-home", "runtime"}) {
      fs::create_directories(dir_ / d);
    }
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
  }
  // HOME and the XDG directories of the player, for a command line.
  std::string Environment() const {
    return "HOME=" + Quote((dir_ / "home").string()) +
           " XDG_CONFIG_HOME=" + Quote(configHome_.string()) +
           " XDG_DATA_HOME=" + Quote((dir_ / "data-home").string()) +
           " XDG_STATE_HOME=" + Quote((dir_ / "state-home").string()) +
           " XDG_CACHE_HOME=" + Quote((dir_ / "cache-home").string()) +
           " XDG_RUNTIME_DIR=" + Quote((dir_ / "runtime").string()) +
           // Nor does the player's language choose a game's translation.
           " LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 ";
  }
  // The same for this process (for a test that holds the game's lock).
  void SetEnvironment() const {
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_ / "state-home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir_ / "cache-home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
  }
  const fs::path& Path() const { return dir_; }
  // The player's configuration directory of the runs ($XDG_CONFIG_HOME).
  const fs::path& ConfigHome() const { return configHome_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  // The game's title, which names its one-copy lock: the test's name and
  // its build tree, so that runs of other checkouts never meet it.
  std::string Title() const {
    return "vok-test-" + name_ + "-" +
           std::to_string(std::hash<std::string>{}(std::string(VOK_BINARY_DIR)) % 1000000);
  }

  void WriteIni(const std::string& instDat) const {
    WriteFileText(dir_ / "RUMO.INI", "[INST_DAT]\nTITLE=" + Title() + "\n" + instDat);
  }

  // Compiles UTF-8 script source into script.chs.
  RunResult CompileScript(const std::string& source) const {
    WriteFileText(dir_ / "script.txt", source);
    return RunCommand(Quote(VoktoolPath()) + " script compile " +
                          Quote((dir_ / "script.txt").string()) + " -o " +
                          Quote((dir_ / "script.chs").string()),
                      dir_ / "compile.err");
  }

  // Packs the .bmp files of pictures/ (made by the test; may be empty)
  // into index.idx and pack.dat.
  RunResult BuildPack(bool lzss = false) const {
    fs::create_directories(dir_ / "pictures");
    return RunCommand(Quote(VoktoolPath()) + " pack build " + Quote((dir_ / "pictures").string()) +
                          " -o " + Quote(dir_.string()) + (lzss ? " --lzss" : ""),
                      dir_ / "pack.err");
  }

  // Codes the loose picture NAME.bmp of the game directory as NAME.gr with
  // voktool and removes the .bmp.
  RunResult LooseBmpToGr(const std::string& name) const {
    const std::string bmp = (dir_ / (name + ".bmp")).string();
    RunResult r = RunCommand(Quote(VoktoolPath()) + " lzss encode " + Quote(bmp) + " " +
                                 Quote((dir_ / (name + ".gr")).string()),
                             dir_ / "lzss.err");
    if (r.exitCode == 0) fs::remove(bmp);
    return r;
  }

  // Runs vok headless on the simulated clock with extra options.
  RunResult RunVok(const std::string& options, const std::string& tag = "run") const {
    std::string cmd = Environment() + Quote(VokPath()) + " --headless --simulated-time " + options +
                      " " + Quote(dir_.string());
    return RunCommand(cmd, dir_ / (tag + ".err"));
  }

 private:
  std::string name_;
  fs::path dir_;
  fs::path configHome_;
};

// The options of a run that plays `events` (written to events.txt) with the
// player's settings `config` (section [vok] of vok.ini), stops at `stopAt`,
// dumps its state to state.json and writes the picture at each time T of
// `shots` to sT.png, all in the game directory.
inline std::string PlayOptions(const GameDir& game, const std::string& events, int stopAt,
                               const std::vector<int>& shots, const std::string& config) {
  fs::create_directories(game.ConfigHome() / "vok");
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + config);
  WriteFileText(game / "events.txt", events);
  std::string options = "--events " + Quote((game / "events.txt").string()) + " --dump-state " +
                        Quote((game / "state.json").string()) + " --stop-at " +
                        std::to_string(stopAt);
  for (int t : shots) {
    options += " --snapshot " + std::to_string(t) + "=" +
               Quote((game / ("s" + std::to_string(t) + ".png")).string());
  }
  return options;
}

// What a run with PlayOptions left: its result and its state dump, as text
// and parsed.
struct PlayedRun {
  RunResult result;
  Json state;
  std::string stateText;
};
inline PlayedRun PlayAndReadState(const GameDir& game, const std::string& events, int stopAt,
                                  const std::vector<int>& shots = {},
                                  const std::string& config = "") {
  PlayedRun r;
  r.result = game.RunVok(PlayOptions(game, events, stopAt, shots, config));
  r.stateText = ReadFileText(game / "state.json");
  r.state = Json::Parse(r.stateText);
  return r;
}

// The demo game built by voktool into `game`, under an INI title of the
// test's own, so that no other copy of the demo (a player's, another
// checkout's tests) holds its one-copy lock. The build's exit code and
// standard error.
inline RunResult BuildDemo(const GameDir& game) {
  RunResult b = RunCommand(Quote(VoktoolPath()) + " demo build " + Quote(game.Path().string()),
                           game / "build.err");
  if (b.exitCode == 0) game.WriteIni("INSTMODE=0\nEXEFILE=.\nREPLAYLOCKED=1\n");
  return b;
}

}  // namespace vok::test

// voktool run as a game maker runs it, with its output kept apart.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace vok::test {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `voktool ARGS` (ARGS already quoted where needed), with standard output
// and standard error kept in files of the build tree.
inline ToolRun RunTool(const std::string& args) {
  const fs::path dir = fs::path(VOK_BINARY_DIR) / "kit-tests";
  fs::create_directories(dir);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string base =
      (dir / (std::string(info->test_suite_name()) + "." + info->name())).string();
  RunResult r = RunCommand(Quote(VoktoolPath()) + " " + args, base + ".err", base + ".out");
  return {r.exitCode, ReadFileText(base + ".out"), r.err};
}

}  // namespace vok::test

namespace vok::test {

// Replaces the first `from` of a text with `to`; false when there is none.
inline bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// vok headless on the simulated clock, for a game in any directory; the
// user's directories point into the game's own.
inline RunResult RunVokIn(const fs::path& dir, const std::string& options) {
  const fs::path home = dir / "home";
  fs::create_directories(home);
  const std::string h = Quote(home.string());
  return RunCommand("HOME=" + h + " XDG_CONFIG_HOME=" + h + " XDG_DATA_HOME=" + h +
                        " XDG_STATE_HOME=" + h + " XDG_CACHE_HOME=" + h + " XDG_RUNTIME_DIR=" + h +
                        " " + Quote(VokPath()) + " --headless --simulated-time " + options + " " +
                        Quote(dir.string()),
                    dir / "run.err");
}

}  // namespace vok::test

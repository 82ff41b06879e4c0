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

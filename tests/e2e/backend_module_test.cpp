// The window and sound card backend lives in vok-sdl.so beside vok (the
// build tree) or in PREFIX/lib/vok (installed), loaded only when chosen: a
// vok without it still plays headless, and says what is missing when a
// window is asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_support.h"

namespace vok::test {
namespace {

const fs::path kModule = fs::path(VOK_BINARY_DIR) / "src" / "vok-sdl.so";

// A copy of vok in a directory of its own (a hard link where it can be one:
// the program finds its modules from the path it was started by).
fs::path LoneVok(const GameDir& game) {
  const fs::path bin = game / "bin";
  fs::create_directories(bin);
  std::error_code ec;
  fs::create_hard_link(VokPath(), bin / "vok", ec);
  if (ec) fs::copy_file(VokPath(), bin / "vok", fs::copy_options::overwrite_existing);
  return bin / "vok";
}

TEST(BackendModule, WithoutItHeadlessPlaysAndAWindowSaysWhatIsMissing) {
  if (!fs::exists(kModule)) GTEST_SKIP() << "this build links its backends in";
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nRIC(R1,=,7)\n%\n").exitCode, 0);
  const fs::path vok = LoneVok(game);
  const std::string play = " --simulated-time --stop-at 2000 " + Quote(game.Path().string());
  struct Case {
    const char* what;
    const char* module;  // written beside the copy; null: none
    const char* expected;
  };
  const Case cases[] = {
      {"no module", nullptr, "vok: the sdl backend is missing: neither "},
      {"a damaged module", "not an ELF file", "does not load: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(vok.parent_path() / "vok-sdl.so");
    if (c.module) WriteFileText(vok.parent_path() / "vok-sdl.so", c.module);
    RunResult w = RunCommand(game.Environment() + Quote(vok.string()) + " --backend sdl" + play,
                             game / "window.err");
    EXPECT_EQ(w.exitCode, 2) << w.err;
    EXPECT_NE(w.err.find(c.expected), std::string::npos) << w.err;
    EXPECT_EQ(w.err.find("cannot open"), std::string::npos) << w.err;
    RunResult h = RunCommand(game.Environment() + Quote(vok.string()) + " --headless" + play,
                             game / "headless.err");
    EXPECT_EQ(h.exitCode, 1) << h.err;
  }
}

// vok itself names none of the SDL backend's libraries: a headless run
// never maps them.
TEST(BackendModule, TheProgramLinksNoSdl) {
  if (!fs::exists(kModule)) GTEST_SKIP() << "this build links its backends in";
  const fs::path out = fs::path(VOK_BINARY_DIR) / "e2e-games" / "vok-needed.txt";
  fs::create_directories(out.parent_path());
  RunResult r = RunCommand("readelf -d " + Quote(VokPath()), fs::path(out.string() + ".err"), out);
  if (r.exitCode != 0) GTEST_SKIP() << "no readelf";
  const std::string needed = ReadFileText(out);
  EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
  for (const char* lib : {"libSDL2", "libX11", "libasound", "libpulse"}) {
    EXPECT_EQ(needed.find(lib), std::string::npos) << lib;
  }
}

}  // namespace
}  // namespace vok::test

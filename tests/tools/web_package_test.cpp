// voktool web-package: the site holds the page, the program and one package
// whose list says where each of the game's files (and the font) lies in it;
// the player's saves stay out; a missing game, font or program file fails.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "e2e/json_lite.h"
#include "kit_support.h"

namespace vok::test {
namespace {

// Runs web-package on a tiny game made up for the test and compares the site it writes with what
// went in. SetUp lays out the game, two saves, a font and the runtime files, and Package runs the
// command on them. One test cuts game.data up by the offsets in game.json; the other spoils one
// input per case and expects an exit code and a message.
class WebPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteIni("INSTMODE=0\nEXEFILE=.\n");
    // The length is given because the text holds a NUL: 6 + 1 + 5 = 12 bytes. Without it the
    // string would end at "script".
    WriteFileText(game_ / "script.chs", std::string("script\0bytes", 12));
    WriteFileText(game_ / "wave" / "B01.wav", "RIFF-ish");
    WriteFileText(game_ / "Save.sav", "the player's");
    WriteFileText(game_ / "Save.sav.bak", "the player's too");
    WriteFileText(game_ / "fonts" / "face.ttc", "a font");
    for (const char* name : {"vok.js", "vok.wasm", "vok.worker.js"}) {
      WriteFileText(runtime_ / name, std::string("runtime ") + name);
    }
  }
  ToolRun Package(const std::string& extra = "") const {
    return RunTool("web-package " + Quote(game_.Path().string()) + " -o " + Quote(site_.string()) +
                   " --runtime " + Quote(runtime_.string()) + " --font " +
                   Quote((game_ / "fonts" / "face.ttc").string()) + extra);
  }

  // Declared first, since members are initialised in this order and the two paths below are built
  // from its path.
  GameDir game_;
  // Beside the game, not in it.
  fs::path runtime_ = game_.Path().string() + "-runtime";
  fs::path site_ = game_.Path().string() + "-site";
};

TEST_F(WebPackage, EveryGameFileLiesInThePackageWhereItsListSays) {
  ToolRun r = Package();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string data = ReadFileText(site_ / "game.data");
  const Json list = Json::Parse(ReadFileText(site_ / "game.json"));
  EXPECT_EQ(list["size"].Int(), static_cast<long long>(data.size()));
  EXPECT_EQ(list["font"].text, "/fonts/face.ttc");
  std::map<std::string, std::string> packed;
  long long next = 0;
  for (const Json& f : list["files"].items) {
    // One after another, each whole.
    EXPECT_EQ(f["offset"].Int(), next) << f["path"].text;
    // The next file must start where this one ends: after a first file of 12 bytes, the second
    // offset must be 12.
    next += f["size"].Int();
    packed[f["path"].text] = data.substr(f["offset"].Int(), f["size"].Int());
  }
  // The sizes add up to the whole package, so no unlisted bytes follow the last file.
  EXPECT_EQ(next, static_cast<long long>(data.size()));
  const std::map<std::string, std::string> want = {
      {"/game/RUMO.INI", ReadFileText(game_ / "RUMO.INI")},
      {"/game/script.chs", std::string("script\0bytes", 12)},
      {"/game/wave/B01.wav", "RIFF-ish"},
      {"/game/fonts/face.ttc", "a font"},
      {"/fonts/face.ttc", "a font"},
  };
  // The saves stay out.
  for (const auto& [path, bytes] : packed) {
    // Stops the test at an unexpected path, such as a save, before at() below would throw on it.
    // The loop over want then catches files left out.
    ASSERT_TRUE(want.count(path)) << path;
    EXPECT_EQ(bytes, want.at(path)) << path;
  }
  for (const auto& [path, bytes] : want) EXPECT_TRUE(packed.count(path)) << path;
  for (const char* name : {"vok.js", "vok.wasm", "vok.worker.js"}) {
    EXPECT_EQ(ReadFileText(site_ / name), std::string("runtime ") + name);
  }
  for (const char* name : {"index.html", "vok-page.js"}) {
    EXPECT_EQ(ReadFileText(site_ / name), ReadFileText(fs::path(VOK_SOURCE_DIR) / "web" / name));
  }
}

TEST_F(WebPackage, WhatIsMissingFailsAndSaysSo) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::string extra;
    int exitCode;
    const char* says;
  } cases[] = {
      {"no RUMO.INI", [&] { fs::remove(game_ / "RUMO.INI"); }, "", 1, "holds no RUMO.INI"},
      {"no program", [&] { fs::remove(runtime_ / "vok.wasm"); }, "", 1, "vok.wasm"},
      {"no font", [] {}, " --font /nonexistent/face.ttc", 1, "no Chinese font"},
      {"no site named", [] {}, " -o", 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back what the case before removed, since the cases share one fixture.
    SetUp();
    c.breakIt();
    // The extra text follows the valid options, so the bad --font comes second and the bare -o has
    // no value.
    ToolRun r = Package(c.extra);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vok::test

// A script without its end mark: the interpreter runs on past the text,
// into the rest of the 2,000,000-byte text area, which reads as the script
// key's characters (the file's absent bytes, descrambled) up to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

constexpr char kScript[] = "&a&\nRIC(R1,=,5)\n";  // 18 bytes compiled, CR LF line ends
constexpr size_t kTextBytes = 18;
constexpr size_t kArea = 2000000;
constexpr char kKey[] = "kVoK7s";  // the built-in script key

TEST(ScriptEnd, RunningPastTheTextReadsTheKeysCharactersToTheEndOfTheArea) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(kScript);
  ASSERT_EQ(c.exitCode, 0) << c.err;
  RunResult r = game.RunVok("--stop-at 3000 --dump-state " + Quote((game / "state.json").string()));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Each statement past the text is a command name and an argument cut at
  // the token limit (4,095 bytes each), unknown, reported with both; the
  // byte after each cut is passed over unshown. 8,192 bytes a statement,
  // up to the end of the area.
  const std::string prefix = "&a&内に無効な文字列があります ";
  std::vector<std::string> bodies;
  for (const std::string& line : r.reports) {
    if (line.rfind(prefix, 0) == 0) bodies.push_back(line.substr(prefix.size()));
  }
  const size_t past = kArea - kTextBytes;
  ASSERT_EQ(bodies.size(), (past + 8191) / 8192) << r.err.substr(0, 2000);
  auto keyStream = [](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < std::min(to, kArea); ++i) out += kKey[i % 6];
    return out;
  };
  for (size_t k = 0; k < bodies.size(); ++k) {
    const size_t from = kTextBytes + k * 8192;
    ASSERT_EQ(bodies[k], keyStream(from, from + 4095) + keyStream(from + 4096, from + 8191))
        << "statement " << k;
  }
  Json dump = Json::Parse(ReadFileText(game / "state.json"));
  EXPECT_EQ(dump["SceneState"]["registers"][1].Int(), 5);
}

}  // namespace
}  // namespace vok::test

// The long runs of voktool show a progress line on a terminal and nothing
// of the kind when standard error is a file.
#include <gtest/gtest.h>

#include <string>

#include "e2e/picture_support.h"
#include "kit_support.h"

namespace vok::test {
namespace {

// A command run on a terminal of its own (script(1) gives it one); what
// the terminal showed.
std::string OnTerminal(const GameDir& game, const std::string& args) {
  const fs::path out = game / "terminal.txt";
  std::system(("script -qec " + Quote(Quote(VoktoolPath()) + " " + args) + " /dev/null > " +
               Quote(out.string()) + " 2>&1")
                  .c_str());
  return ReadFileText(out);
}

TEST(Progress, ALineOnATerminalAndNoneInAFile) {
  GameDir game;
  // A big file for the coder, some pictures for the pack, a script and an
  // empty PO file for text apply.
  std::string big;
  uint32_t x = 1;
  for (int i = 0; i < 1'500'000; ++i) {
    x = x * 1103515245u + 12345u;
    big += static_cast<char>(i % 7 == 0 ? x >> 24 : i / 1000);
  }
  WriteFileText(game / "big.bin", big);
  fs::create_directories(game / "pictures");
  for (int i = 0; i < 5; ++i)
    Picture(64, 48, 1, 2, 3).Save(game / "pictures" / ("p" + std::to_string(i) + ".bmp"));
  ASSERT_EQ(game.CompileScript("&初期設定&\nCP(一)\nCP(二)\n&Ｈシーントップ&\n%\n").exitCode, 0);
  const std::string chs = Quote((game / "script.chs").string());
  ASSERT_EQ(RunTool("text extract " + chs + " -o " + Quote((game / "g.po").string())).exitCode, 0);

  const struct {
    std::string args;
    std::string line;  // the progress line at its end
  } cases[] = {
      {"lzss encode " + Quote((game / "big.bin").string()) + " " +
           Quote((game / "big.gr").string()),
       ": 1500000/1500000 (100%)"},
      {"pack build " + Quote((game / "pictures").string()) + " -o " + Quote(game.Path().string()),
       "pack build: 5/5 (100%)"},
      {"text apply " + chs + " " + Quote((game / "g.po").string()) + " -o " +
           Quote((game / "new" / "script.chs").string()),
       "text apply: 2/2 (100%)"},
  };
  for (const auto& c : cases) {
    const std::string shown = OnTerminal(game, c.args);
    EXPECT_NE(shown.find("\r"), std::string::npos) << c.args << ": " << shown;
    EXPECT_NE(shown.find(c.line), std::string::npos) << c.args << ": " << shown;
    ToolRun quiet = RunTool(c.args);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("(100%)"), std::string::npos) << c.args << ": " << quiet.err;
    EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << c.args;
  }
}

}  // namespace
}  // namespace vok::test

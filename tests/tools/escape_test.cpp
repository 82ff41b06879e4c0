// Names and texts from game data carry control characters (ESC, DEL, the
// C1 CSI U+009B): vok's report: lines and voktool's messages write them as
// escapes, so that no escape sequence from a game reaches the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/picture_support.h"
#include "kit_support.h"

namespace vok::test {
namespace {

const std::string kEsc = "\x1b[31mred";  // ESC: colours the terminal
const std::string kEscShown = "\\x1B[31mred";
const std::string kCsi = "\xc2\x9b";  // U+009B, the one-character CSI
const std::string kDel = "\x7f";

// The first raw control character (C0 other than a line break, DEL, or a
// C1 character in UTF-8) in a text, as a description; "" when there is none.
std::string RawControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7f)
      return "byte " + std::to_string(b) + " at " + std::to_string(i);
    if (b == 0xc2 && i + 1 < text.size()) {
      const auto n = static_cast<unsigned char>(text[i + 1]);
      if (n >= 0x80 && n <= 0x9f) return "U+00" + std::to_string(n) + " at " + std::to_string(i);
    }
  }
  return "";
}

TEST(Escapes, ReportLinesOfAPlayedGameEscapeTheNamesOfItsData) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  Picture(640, 480, 1, 2, 3).Save(game / "nowload.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  // A picture whose name carries ESC, and one whose name is plain, both
  // missing: the plain name is reported exactly as it always was.
  ASSERT_EQ(game.CompileScript("&初期設定&\nGS(" + kEsc + ")\nGS(plain" + kDel +
                               ")\nGS(plain)\nSTW(500)\n&Ｈシーントップ&\n%\n")
                .exitCode,
            0);
  RunResult r = game.RunVok("--stop-at 3000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(RawControl(r.err), "") << r.err;
  const auto reported = [&](const std::string& text) {
    return std::find(r.reports.begin(), r.reports.end(), text) != r.reports.end();
  };
  EXPECT_TRUE(reported("ＣＧ文件读取失败 " + kEscShown)) << r.err;
  EXPECT_TRUE(reported("ＣＧ文件读取失败 plain\\x7F")) << r.err;
  EXPECT_TRUE(reported("ＣＧ文件读取失败 plain")) << r.err;
  // The English line names the picture the same way.
  EXPECT_NE(r.err.find("(en) reading the CG file " + kEscShown + " failed"), std::string::npos)
      << r.err;
}

// A read-only game saves in the player's folder named after its title: the
// save file's lines on standard error name that path escaped.
TEST(Escapes, SaveFileLinesEscapeTheTitleInTheirPaths) {
  GameDir game;
  const std::string title = game.Title() + kEsc;
  WriteFileText(game / "RUMO.INI", "[INST_DAT]\nTITLE=" + title + "\nINSTMODE=0\n");
  Picture(640, 480, 1, 2, 3).Save(game / "nowload.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nSTW(100)\n&Ｈシーントップ&\n%\n").exitCode, 0);
  const fs::path mine = game / "data-home" / "vok" / title;
  fs::create_directories(mine);
  WriteFileText(mine / "Save.sav", "not a save file");
  fs::permissions(game.Path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunResult r = game.RunVok("--stop-at 1000");
  fs::permissions(game.Path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(fs::exists(mine / "Save.sav.damaged")) << r.err;
  EXPECT_EQ(RawControl(r.err), "") << r.err;
  EXPECT_NE(r.err.find(game.Title() + kEscShown + "/Save.sav"), std::string::npos) << r.err;
}

TEST(Escapes, VoktoolMessagesEscapeWhatTheGameMakerWrote) {
  GameDir game;
  game.WriteIni("INSTMODE=0" + kCsi + "\nEXEFILE=.\n");
  Picture(640, 480, 1, 2, 3).Save(game / "nowload.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);

  // The compiler names a character that code page 936 lacks.
  WriteFileText(game / "bad.txt", "&初期設定&\nCP(你" + kCsi + "好)\n&Ｈシーントップ&\n%\n");
  ToolRun compile = RunTool("script compile " + Quote((game / "bad.txt").string()) + " -o " +
                            Quote((game / "bad.chs").string()));
  EXPECT_EQ(compile.exitCode, 1);
  EXPECT_NE(compile.err.find("the character '\\u009B' has no encoding"), std::string::npos)
      << compile.err;
  EXPECT_EQ(RawControl(compile.err), "") << compile.err;

  // check names the pictures of the script and the settings as they are.
  ASSERT_EQ(
      game.CompileScript("&初期設定&\nGS(" + kEsc + ")\nCP(你好)\n&Ｈシーントップ&\n%\n").exitCode,
      0);
  ToolRun check = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(kEscShown), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("INSTMODE is '0\\u009B'"), std::string::npos) << check.out;
  EXPECT_EQ(RawControl(check.out + check.err), "") << check.out << check.err;

  // text apply names a character of a translation that the code page lacks.
  const std::string chs = Quote((game / "script.chs").string());
  ASSERT_EQ(RunTool("text extract " + chs + " -o " + Quote((game / "g.po").string())).exitCode, 0);
  std::string po = ReadFileText(game / "g.po");
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"你好\"\nmsgstr \"\"",
                          "msgid \"你好\"\nmsgstr \"再" + kCsi + "见\""));
  WriteFileText(game / "g.po", po);
  ToolRun apply = RunTool("text apply " + chs + " " + Quote((game / "g.po").string()) + " -o " +
                          Quote((game / "t" / "script.chs").string()));
  EXPECT_EQ(apply.exitCode, 1);
  EXPECT_NE(apply.err.find("the character '\\u009B' has no encoding in code page 936"),
            std::string::npos)
      << apply.err;
  EXPECT_EQ(RawControl(apply.err), "") << apply.err;
}

}  // namespace
}  // namespace vok::test

// The translators' round trip: the shown text of a script extracted as PO
// entries, some translated, applied to a new script that vok plays with
// the translated glyphs exactly where the author's own would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/picture_support.h"
#include "kit_support.h"
#include "platform/image_io.h"

namespace vok::test {
namespace {

const char* const kScript =
    "&初期設定&\n"
    "CS(24,30,1,18,4)\n"
    "CPS(20,100)\n"
    "STW(1500)\n"
    "ST(序章)\n"
    "CP(你好，世界)\n"
    "CPL(255,255,0,20,200,第一章)\n"
    "CW(1)\n"
    "&Ｈシーントップ&\n"
    "CP(尾声)\n"
    "%\n";

// The game of the script source in `dir`: the loading picture, an empty
// pack and the compiled script.
void MakeGame(const fs::path& dir, const std::string& title, const std::string& source) {
  fs::create_directories(dir / "pictures");
  WriteFileText(dir / "RUMO.INI", "[INST_DAT]\nTITLE=" + title + "\nINSTMODE=0\n");
  Picture(640, 480, 90, 60, 30).Save(dir / "nowload.bmp");
  ASSERT_EQ(
      RunTool("pack build " + Quote((dir / "pictures").string()) + " -o " + Quote(dir.string()))
          .exitCode,
      0);
  WriteFileText(dir / "script.txt", source);
  ToolRun c = RunTool("script compile " + Quote((dir / "script.txt").string()) + " -o " +
                      Quote((dir / "script.chs").string()));
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

std::vector<uint8_t> Snapshot(const fs::path& dir) {
  const fs::path png = dir / "shot.png";
  RunResult r = RunVokIn(dir, "--snapshot 2500=" + Quote(png.string()) + " --stop-at 2600");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(platform::ReadPng(png.string(), pixels, w, h) && w == 640 && h == 480);
  return pixels;
}

// The rows of a band of the picture.
std::vector<uint8_t> Band(const std::vector<uint8_t>& pixels, int top, int height) {
  if (pixels.size() != 640u * 480 * 3) return {};
  return {pixels.begin() + static_cast<long>(479 - (top + height - 1)) * 1920,
          pixels.begin() + static_cast<long>(480 - top) * 1920};
}

TEST(TextTool, TranslatedEntriesArePlayedAsIfWrittenSo) {
  GameDir game;
  const fs::path original = game / "original";
  MakeGame(original, game.Title(), kScript);
  const fs::path pot = game / "game.pot";
  ToolRun x = RunTool("text extract " + Quote((original / "script.chs").string()) + " -o " +
                      Quote(pot.string()));
  ASSERT_EQ(x.exitCode, 0) << x.err;
  std::string po = ReadFileText(pot);
  // Every shown text, with the label and statement as context and the
  // source line as reference.
  EXPECT_NE(po.find("#: script.chs:6\nmsgctxt \"初期設定/5\"\nmsgid \"你好，世界\"\nmsgstr \"\""),
            std::string::npos)
      << po;
  EXPECT_NE(po.find("msgctxt \"初期設定/4\"\nmsgid \"序章\""), std::string::npos) << po;
  EXPECT_NE(po.find("msgctxt \"初期設定/6\"\nmsgid \"第一章\""), std::string::npos) << po;
  EXPECT_NE(po.find("msgctxt \"Ｈシーントップ/1\"\nmsgid \"尾声\""), std::string::npos) << po;
  EXPECT_NE(po.find("msgctxt \"COMMENT00\""), std::string::npos) << po;
  EXPECT_NE(po.find("charset=UTF-8"), std::string::npos);

  // Two of them translated; the caption left as it is.
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"你好，世界\"\nmsgstr \"\"",
                          "msgid \"你好，世界\"\nmsgstr \"再见，朋友们\""));
  ASSERT_TRUE(
      ReplaceOnce(po, "msgid \"第一章\"\nmsgstr \"\"", "msgid \"第一章\"\nmsgstr \"终章\""));
  WriteFileText(game / "game.po", po);
  const fs::path translated = game / "translated";
  MakeGame(translated, game.Title(), "%\n");
  ToolRun a = RunTool("text apply " + Quote((original / "script.chs").string()) + " " +
                      Quote((game / "game.po").string()) + " -o " +
                      Quote((translated / "script.chs").string()));
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_NE(a.out.find("2 of 4 texts translated"), std::string::npos) << a.out;

  // The author's own script with those texts, for comparison.
  const fs::path reference = game / "reference";
  std::string source = kScript;
  ASSERT_TRUE(ReplaceOnce(source, "你好，世界", "再见，朋友们"));
  ASSERT_TRUE(ReplaceOnce(source, "第一章", "终章"));
  MakeGame(reference, game.Title(), source);
  EXPECT_EQ(ReadFileText(translated / "script.chs"), ReadFileText(reference / "script.chs"));

  const std::vector<uint8_t> before = Snapshot(original);
  const std::vector<uint8_t> after = Snapshot(translated);
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(after == Snapshot(reference));
  // The translated glyphs are there: the text lines differ from the
  // original run's and from the bare loading picture.
  Picture plain(640, 480, 90, 60, 30);
  std::vector<uint8_t> empty(plain.bytes.begin(), plain.bytes.end());
  for (int top : {100, 200}) {
    EXPECT_NE(Band(after, top, 24), Band(before, top, 24)) << top;
    EXPECT_NE(Band(after, top, 24), Band(empty, top, 24)) << top;
  }
}

TEST(TextTool, AnUntouchedPoGivesBackTheSameBytes) {
  GameDir game;
  ASSERT_EQ(RunTool("demo build " + Quote(game.Path().string())).exitCode, 0);
  const std::string chs = (game / "script.chs").string();
  ASSERT_EQ(
      RunTool("text extract " + Quote(chs) + " -o " + Quote((game / "g.pot").string())).exitCode,
      0);
  ToolRun a = RunTool("text apply " + Quote(chs) + " " + Quote((game / "g.pot").string()) + " -o " +
                      Quote((game / "again" / "script.chs").string()));
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_TRUE(ReadFileText(chs) == ReadFileText(game / "again" / "script.chs"));
  EXPECT_FALSE(fs::exists(game / "again" / "RUMO.INI"));  // no setting was translated
}

// The line of the file on which `part` starts.
size_t LineOf(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? 0 : std::count(text.begin(), text.begin() + at, '\n') + 1;
}

TEST(TextTool, ProblemsNameTheirPoLineAndFullwidthAndCommentLines) {
  GameDir game;
  MakeGame(game.Path(), game.Title(), kScript);
  const std::string chs = (game / "script.chs").string();
  const fs::path pot = game / "game.pot";
  ASSERT_EQ(RunTool("text extract " + Quote(chs) + " -o " + Quote(pot.string())).exitCode, 0);
  const std::string blank = ReadFileText(pot);
  auto apply = [&](const std::string& po, const std::string& options) {
    WriteFileText(game / "game.po", po);
    return RunTool("text apply " + Quote(chs) + " " + Quote((game / "game.po").string()) + " -o " +
                   Quote((game / "out" / "script.chs").string()) + options);
  };

  // A character that code page 936 lacks, and a ')' that would end the
  // text early: each reported at its msgstr line, nothing written.
  std::string po = blank;
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"序章\"\nmsgstr \"\"", "msgid \"序章\"\nmsgstr \"😀\""));
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"尾声\"\nmsgstr \"\"", "msgid \"尾声\"\nmsgstr \"完（)\""));
  ToolRun bad = apply(po, "");
  EXPECT_EQ(bad.exitCode, 1);
  const std::string poPath = (game / "game.po").string();
  EXPECT_NE(bad.err.find(poPath + ":" + std::to_string(LineOf(po, "msgstr \"😀\"")) +
                         ": error: the character '😀' has no encoding"),
            std::string::npos)
      << bad.err;
  EXPECT_NE(bad.err.find(poPath + ":" + std::to_string(LineOf(po, "msgstr \"完（)\"")) +
                         ": error: ')' would end the text of CP early"),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(game / "out" / "script.chs"));

  // ASCII in a translation: a warning, or full-width forms with --fullwidth.
  po = blank;
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"尾声\"\nmsgstr \"\"", "msgid \"尾声\"\nmsgstr \"The End\""));
  ToolRun warned = apply(po, "");
  EXPECT_EQ(warned.exitCode, 0) << warned.err;
  EXPECT_NE(warned.err.find("warning: the single-byte character 'T'"), std::string::npos)
      << warned.err;
  ToolRun wide = apply(po, " --fullwidth");
  EXPECT_EQ(wide.exitCode, 0) << wide.err;
  EXPECT_EQ(wide.err.find("warning"), std::string::npos) << wide.err;
  ToolRun back = RunTool("script decompile " + Quote((game / "out" / "script.chs").string()) +
                         " -o " + Quote((game / "out" / "back.txt").string()));
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_NE(ReadFileText(game / "out" / "back.txt").find("CP(Ｔｈｅ　Ｅｎｄ)"), std::string::npos);
  EXPECT_NE(ReadFileText(game / "out" / "back.txt").find("CP(你好，世界)"), std::string::npos);

  // A comment line goes into a RUMO.INI beside the new script, which keeps
  // the other settings; an entry whose text changed in the script is kept.
  po = blank;
  const size_t c0 = po.find("msgctxt \"COMMENT00\"");
  ASSERT_NE(c0, std::string::npos);
  const size_t str = po.find("msgstr \"\"", c0);
  po.replace(str, 9, "msgstr \"「好棋！」\"");
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"序章\"\nmsgstr \"\"", "msgid \"旧章\"\nmsgstr \"新章\""));
  ToolRun ini = apply(po, "");
  EXPECT_EQ(ini.exitCode, 0) << ini.err;
  EXPECT_NE(ini.err.find("warning: the entry's msgid is not the text of the script there"),
            std::string::npos)
      << ini.err;
  const std::string written = ReadFileText(game / "out" / "RUMO.INI");
  EXPECT_NE(written.find("COMMENT00=「好棋！」\n"), std::string::npos) << written;
  EXPECT_NE(written.find("TITLE=" + game.Title()), std::string::npos) << written;
}

}  // namespace
}  // namespace vok::test

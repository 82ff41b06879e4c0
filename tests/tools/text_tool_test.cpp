// The translators' round trip: the shown text of a script extracted as PO
// entries, some translated, applied to a new script that vok plays with
// the translated glyphs exactly where the author's own would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/picture_support.h"
#include "formats/image_io.h"
#include "formats/text.h"
#include "kit_support.h"
#include "resources/message_texts.h"
#include "screens/save_pages.h"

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
  EXPECT_TRUE(formats::ReadPng(png.string(), pixels, w, h) && w == 640 && h == 480);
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

// How often `part` occurs in a text.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Sets the msgstr of the entry with this context; false when there is none.
bool Translate(std::string& po, const std::string& context, const std::string& str) {
  const size_t at = po.find("msgctxt \"" + context + "\"\n");
  if (at == std::string::npos) return false;
  const size_t line = po.find("\nmsgstr ", at);
  const size_t end = po.find('\n', line + 1);
  if (line == std::string::npos) return false;
  po.replace(line + 1, (end == std::string::npos ? po.size() : end) - line - 1,
             "msgstr \"" + str + "\"");
  return true;
}

const char* const kChoiceScript =
    "&初期設定&\n"
    "SEGS(0,200,120,680,740,240,36,96,220,126)\n"
    "SEP(3,向左,向右,后退,藏起来,R5)\n"
    "SEP(R1,甲,乙,,,R6)\n"
    "CP(完)\n"
    "&Ｈシーントップ&\n"
    "%\n";

TEST(TextTool, ChoiceCaptionsAreEntriesOfTheirOwn) {
  GameDir game;
  MakeGame(game.Path(), game.Title(), kChoiceScript);
  const std::string chs = (game / "script.chs").string();
  const fs::path pot = game / "game.pot";
  ToolRun x = RunTool("text extract " + Quote(chs) + " -o " + Quote(pot.string()));
  ASSERT_EQ(x.exitCode, 0) << x.err;
  EXPECT_NE(x.out.find("4 texts of the script (3 of them choice captions)"), std::string::npos)
      << x.out;
  const std::string blank = ReadFileText(pot);
  // One entry per button shown, numbered after the statement; a caption
  // beyond the count, and a count the interpreter reads as 0, show nothing.
  EXPECT_NE(blank.find("#: script.chs:3\nmsgctxt \"初期設定/2:0\"\nmsgid \"向左\""),
            std::string::npos)
      << blank;
  EXPECT_NE(blank.find("msgctxt \"初期設定/2:2\"\nmsgid \"后退\""), std::string::npos);
  EXPECT_NE(blank.find("(button 3 of 3)"), std::string::npos);
  for (const char* unseen : {"藏起来", "甲", "乙"}) {
    EXPECT_EQ(blank.find(unseen), std::string::npos) << unseen;
  }

  auto apply = [&](const std::string& caption, const std::string& options) {
    std::string po = blank;
    EXPECT_TRUE(Translate(po, "初期設定/2:1", caption));
    WriteFileText(game / "game.po", po);
    fs::remove_all(game / "out");
    return RunTool("text apply " + Quote(chs) + " " + Quote((game / "game.po").string()) + " -o " +
                   Quote((game / "out" / "script.chs").string()) + options);
  };
  // A comma would split the caption from the next; a ')' is only text there.
  const struct {
    const char* caption;
    const char* options;
    int exitCode;
    const char* message;  // on standard error; "" for none
    const char* source;   // the caption as the new script holds it
  } cases[] = {
      {"往右走", "", 0, "", "往右走"},
      {"右)", "", 0, "warning: the single-byte character ')'", "右)"},
      {"右,东", "", 1, "error: ',' would end the text of SEP early; write the full-width '，'", ""},
      {"Right, east", " --fullwidth", 0, "", "Ｒｉｇｈｔ，　ｅａｓｔ"},
      {"Right", "", 0, "warning: the single-byte character 'R'", "Right"},
      {"右\\n东", "", 0, "warning: a line break ends the line of SEP there", "右\n东"},
  };
  for (const auto& c : cases) {
    ToolRun a = apply(c.caption, c.options);
    EXPECT_EQ(a.exitCode, c.exitCode) << c.caption << "\n" << a.err;
    if (*c.message) {
      EXPECT_NE(a.err.find(c.message), std::string::npos) << c.caption << "\n" << a.err;
    } else {
      EXPECT_EQ(a.err.find("error"), std::string::npos) << c.caption << "\n" << a.err;
      EXPECT_EQ(a.err.find("warning"), std::string::npos) << c.caption << "\n" << a.err;
    }
    if (c.exitCode != 0) {
      EXPECT_FALSE(fs::exists(game / "out" / "script.chs")) << c.caption;
      continue;
    }
    EXPECT_NE(a.out.find("1 of 4 texts translated"), std::string::npos) << a.out;
    // The new script is the one its author would have written so.
    std::string source = kChoiceScript;
    ASSERT_TRUE(ReplaceOnce(source, ",向右,", std::string(",") + c.source + ","));
    const fs::path reference = game / "reference";
    fs::remove_all(reference);
    fs::create_directories(reference);
    WriteFileText(reference / "script.txt", source);
    ToolRun r = RunTool("script compile " + Quote((reference / "script.txt").string()) + " -o " +
                        Quote((reference / "script.chs").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadFileText(game / "out" / "script.chs") == ReadFileText(reference / "script.chs"))
        << c.caption;
  }
}

TEST(TextTool, EntriesThatMsginitFilledCountAsUntranslated) {
  GameDir game;
  MakeGame(game.Path(), game.Title(), kScript + std::string());
  const std::string chs = (game / "script.chs").string();
  const fs::path pot = game / "game.pot";
  ASSERT_EQ(RunTool("text extract " + Quote(chs) + " -o " + Quote(pot.string())).exitCode, 0);
  const fs::path en = game / "en.po";
  RunResult init = RunCommand("msginit --no-translator -l en_US.UTF-8 -i " + Quote(pot.string()) +
                                  " -o " + Quote(en.string()),
                              game / "msginit.err");
  ASSERT_EQ(init.exitCode, 0) << init.err;
  std::string po = ReadFileText(en);
  const size_t entries = Occurrences(po, "\nmsgctxt ");
  ASSERT_GT(entries, 4u);
  // msginit gives every English entry its msgid as msgstr.
  ASSERT_NE(po.find("msgid \"尾声\"\nmsgstr \"尾声\""), std::string::npos) << po;

  // Applied as it stands, even with --fullwidth (which would have widened
  // any ASCII of a text given back), it changes nothing and says why.
  ToolRun same = RunTool("text apply " + Quote(chs) + " " + Quote(en.string()) + " -o " +
                         Quote((game / "same" / "script.chs").string()) + " --fullwidth");
  ASSERT_EQ(same.exitCode, 0) << same.err;
  EXPECT_TRUE(ReadFileText(chs) == ReadFileText(game / "same" / "script.chs"));
  EXPECT_FALSE(fs::exists(game / "same" / "RUMO.INI"));
  EXPECT_NE(same.out.find("0 of 4 texts translated, 0 of 32 comment lines in RUMO.INI; " +
                          std::to_string(entries) +
                          " entries whose msgstr is the msgid count as untranslated"),
            std::string::npos)
      << same.out;

  // One text and one comment line really translated: counted as such.
  ASSERT_TRUE(Translate(po, "Ｈシーントップ/1", "The End"));
  ASSERT_TRUE(Translate(po, "COMMENT01", "「好棋！」"));
  WriteFileText(en, po);
  ToolRun one = RunTool("text apply " + Quote(chs) + " " + Quote(en.string()) + " -o " +
                        Quote((game / "one" / "script.chs").string()) + " --fullwidth");
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_NE(one.out.find("1 of 4 texts translated, 1 of 32 comment lines in RUMO.INI; " +
                         std::to_string(entries - 2) + " entries whose msgstr"),
            std::string::npos)
      << one.out;
  const std::string ini = ReadFileText(game / "one" / "RUMO.INI");
  EXPECT_NE(ini.find("COMMENT01=「好棋！」"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("COMMENT00="), std::string::npos) << ini;
}

TEST(TextTool, TheSettingsAndTheScreensTextsAreExtractedToo) {
  GameDir game;
  MakeGame(game.Path(), game.Title(), kScript);
  const std::string chs = (game / "script.chs").string();
  const fs::path pot = game / "po" / "game.pot";
  fs::create_directories(game / "po");
  ToolRun x = RunTool("text extract " + Quote(chs) + " -o " + Quote(pot.string()));
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string po = ReadFileText(pot);

  // The item table's texts, without the full-width spaces that pad its
  // fields; a field of padding alone is no entry.
  EXPECT_NE(po.find("msgctxt \"ITEM00/name\"\nmsgid \"旧钢笔\"\n"), std::string::npos) << po;
  EXPECT_NE(po.find("msgctxt \"ITEM16/line1\"\nmsgid \"未开封的蓝黑墨水。\"\n"), std::string::npos);
  EXPECT_EQ(po.find("ITEM16/line2"), std::string::npos);
  EXPECT_EQ(po.find("　\"\nmsgstr"), std::string::npos);

  // The built-in screens' texts, in a template of their own beside it.
  const fs::path screensPot = game / "po" / "vok-screens.pot";
  ASSERT_TRUE(fs::exists(screensPot));
  EXPECT_NE(x.out.find(screensPot.string() + ": "), std::string::npos) << x.out;
  const std::string screens = ReadFileText(screensPot);
  EXPECT_EQ(screens.find("ITEM00"), std::string::npos);
  EXPECT_EQ(po.find("msgctxt \"message\""), std::string::npos);
  EXPECT_EQ(Occurrences(screens, "msgctxt \"message\"\n"), resources::MessageRows().size());
  EXPECT_NE(
      screens.find("English: Do you want to quit?\nmsgctxt \"message\"\nmsgid \"終了しますか？\""),
      std::string::npos)
      << screens;
  for (const screens::SlotTextRow& row : screens::SlotTexts()) {
    EXPECT_NE(screens.find("msgctxt \"save pages\"\nmsgid \"" +
                           formats::ToUtf8(formats::CodePage::Cp936, row.text) + "\""),
              std::string::npos)
        << row.what;
  }
  EXPECT_NE(screens.find("msgid \"%s月%s日\""), std::string::npos) << screens;
  EXPECT_NE(screens.find("msgctxt \"item screen\"\nmsgid \"R999００円\""), std::string::npos);

  // An item translated cannot go into the game's files yet: said, not dropped quietly.
  std::string translated = po;
  ASSERT_TRUE(Translate(translated, "ITEM00/name", "Old pen"));
  WriteFileText(game / "game.po", translated);
  ToolRun a = RunTool("text apply " + Quote(chs) + " " + Quote((game / "game.po").string()) +
                      " -o " + Quote((game / "out" / "script.chs").string()));
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_NE(a.err.find("warning: 1 translated item text is left out"), std::string::npos) << a.err;
  EXPECT_TRUE(ReadFileText(chs) == ReadFileText(game / "out" / "script.chs"));
  EXPECT_FALSE(fs::exists(game / "out" / "RUMO.INI"));

  // The title line of transition 7 is a setting too: extracted as it is in
  // force, written into the new RUMO.INI, one line in full-width forms.
  EXPECT_NE(po.find("msgctxt \"TITLELINE\"\nmsgid \"～～　ＶＯＫ　物语　～～\""),
            std::string::npos);
  const struct {
    const char* line;
    int exitCode;
    const char* written;  // the TITLELINE line of the new RUMO.INI, or the error
  } titles[] = {
      {"~ A VOK tale ~", 0, "TITLELINE=～　Ａ　ＶＯＫ　ｔａｌｅ　～\n"},
      {"上\\n下", 1, "error: the title line is one line"},
      {"😀", 1, "error: the character '😀' has no encoding"},
  };
  for (const auto& t : titles) {
    translated = po;
    ASSERT_TRUE(Translate(translated, "TITLELINE", t.line));
    WriteFileText(game / "game.po", translated);
    fs::remove_all(game / "out");
    ToolRun r = RunTool("text apply " + Quote(chs) + " " + Quote((game / "game.po").string()) +
                        " -o " + Quote((game / "out" / "script.chs").string()) + " --fullwidth");
    EXPECT_EQ(r.exitCode, t.exitCode) << t.line << "\n" << r.err;
    if (t.exitCode != 0) {
      EXPECT_NE(r.err.find(t.written), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(game / "out" / "RUMO.INI"));
      continue;
    }
    EXPECT_NE(r.out.find(", the title line in RUMO.INI"), std::string::npos) << r.out;
    const std::string ini = ReadFileText(game / "out" / "RUMO.INI");
    EXPECT_NE(ini.find(t.written), std::string::npos) << ini;
    EXPECT_NE(ini.find("TITLE=" + game.Title() + "\n"), std::string::npos) << ini;
  }
}

}  // namespace
}  // namespace vok::test

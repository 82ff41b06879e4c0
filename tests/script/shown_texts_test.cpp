#include "script/shown_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/text.h"
#include "resources/po_file.h"
#include "script/script_compiler.h"
#include "script/shown_language.h"

namespace {

using vok::formats::CodePage;
using vok::script::ShownText;

// The extractor numbers the source, the program the compiled text: the
// same contexts and texts, in the same order, with each compiled offset at
// the statement's name.
TEST(ShownTexts, TheCompiledScriptIsNumberedAsItsSource) {
  const std::string source =
      "&初期設定&\n"
      "; a comment is no statement\n"
      "CS(24,30,1,18,4)\n"
      "CP(你好\n世界)\n"
      "NOPE(x)\n"  // an unknown command counts as a statement
      "CPC(255,0,0,红色)\n"
      "CPL(255,255,0,20,200,第一章)\n"
      "ST(序章)\n"
      "&場面&\n"
      "SEP(2,左,右,,,R1)\n"
      "SEP(R3,甲,乙,丙,丁,R1)\n"  // a register count shows no caption
      "CP()\n"                    // nothing to translate
      "&場面&\n"                  // marked twice: the second keeps its contexts apart
      "SEP(5,一,二,三,四,R1)\n"
      "%\n";
  const vok::script::CompileResult r = vok::script::CompileScript(source);
  ASSERT_TRUE(r.Ok()) << r.errors[0].text;
  const std::vector<ShownText> fromSource =
      vok::script::FindShownTexts(vok::script::ListStatements(source));
  const std::vector<ShownText> fromCompiled =
      vok::script::FindShownTexts(vok::script::ListCompiledStatements(r.text));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"初期設定/2", "你好\n世界"}, {"初期設定/4", "红色"}, {"初期設定/5", "第一章"},
      {"初期設定/6", "序章"},       {"場面/1:0", "左"},     {"場面/1:1", "右"},
      {"場面/1~2:0", "一"},         {"場面/1~2:1", "二"},   {"場面/1~2:2", "三"},
      {"場面/1~2:3", "四"},
  };
  ASSERT_EQ(fromSource.size(), expected.size());
  ASSERT_EQ(fromCompiled.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fromSource[i].context, expected[i].first);
    EXPECT_EQ(fromSource[i].text, expected[i].second);
    EXPECT_EQ(fromCompiled[i].context, expected[i].first);
    EXPECT_EQ(fromCompiled[i].text, expected[i].second);
    EXPECT_EQ(fromCompiled[i].argument, fromSource[i].argument);
    const std::string name = fromCompiled[i].command->name;
    EXPECT_EQ(r.text.substr(fromCompiled[i].statementBegin, name.size() + 1), name + "(")
        << expected[i].first;
  }
}

// The translation as the game's code page shows it.
TEST(ShownTexts, ATranslationIsShownInTheGamesCodePage) {
  struct Case {
    const char* command;
    const char* utf8;
    size_t limit;
    const char* shown;  // UTF-8 of the bytes
  } cases[] = {
      {"CP", "Hi R12!", 4095, "Ｈｉ　R12！"},    // full width, the register kept
      {"CPC", "a\nb", 4095, "ａ\r\nｂ"},         // a line break starts a new line
      {"CP", "Ωmega ☃", 4095, "Ωｍｅｇａ　？"},  // what the code page lacks
      {"CPL", "Go", 4095, "Ｇｏ"},
      {"SEP", "Left", 4095, "Ｌｅｆｔ"},
      {"ST", "Prologue 1", 4095, "Prologue 1"},  // the caption is not read as pairs
      {"CP", "abc", 5, "ａｂ"},                  // never half a character
  };
  for (const Case& k : cases) {
    const std::string bytes = vok::script::ShownBytes(k.command, k.utf8, k.limit);
    EXPECT_LE(bytes.size(), k.limit);
    EXPECT_EQ(vok::formats::ToUtf8(CodePage::Cp936, bytes), k.shown) << k.utf8;
  }
}

}  // namespace

// The settings' texts that the screens draw (a comment line, an item's
// name padded with full-width spaces) in a translation, in the code page as
// message text shows it; the game's own bytes without a hit or a language.
TEST(ShownTexts, TheSettingsTextsTakeTheTranslationOfTheirContext) {
  if (!vok::resources::PoFilesReadable()) GTEST_SKIP() << "this build reads no PO files";
  const std::string dir = ::testing::TempDir() + "/setting-texts-lang";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/en.po")
      << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"COMMENT00\"\nmsgid \"「好棋」\"\nmsgstr \"\\\"Good move\\\"\"\n\n"
         "msgctxt \"ITEM03/name\"\nmsgid \"茶杯\"\nmsgstr \"Teacup of the old house\"\n";
  auto cp936 = [](const std::string& utf8) {
    std::string out;
    vok::formats::FromUtf8(CodePage::Cp936, utf8, out);
    return out;
  };
  const std::string comment = cp936("「好棋」"), item = cp936("茶杯　　　　");
  struct Case {
    const char* language;
    const char* context;
    std::string bytes;
    size_t limit;
    std::string shown;
  } const cases[] = {
      {"", "COMMENT00", comment, 99, comment},
      {"en", "COMMENT00", comment, 99, cp936("＂Ｇｏｏｄ　ｍｏｖｅ＂")},
      {"en", "COMMENT01", comment, 99, comment},                       // another context: a miss
      {"en", "ITEM03/name", item, 21, cp936("Ｔｅａｃｕｐ　ｏｆ　")},  // cut at a character
      {"en", "ITEM04/name", item, 21, item},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.language) + " " + k.context);
    std::vector<std::string> errors;
    vok::script::SetUpTranslations(dir, {"en"}, k.language, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(vok::script::ShownSettingText(k.context, k.bytes, k.limit), k.shown);
  }
  vok::script::ResetTranslations();
  std::filesystem::remove_all(dir);
}

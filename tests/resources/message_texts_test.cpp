/*
 * Checks the table that gives the program's own messages an English text. EnglishText takes a
 * finished message, finds the row whose pattern fits it and carries the names and numbers over
 * into the English. The tests go at it from three sides: chosen messages with known answers, the
 * rows themselves filled with sample values, and the string literals found by searching the source
 * tree. A message that fits no row gives an empty text, which is how the last check notices a
 * missing row.
 */
#include "resources/message_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using vok::resources::EnglishText;

// The table as a player meets it: texts as the program builds them, with
// names and numbers in their places.
TEST(MessageTexts, ReportedTextsGetTheirEnglishWithTheirNamesAndNumbers) {
  struct Case {
    const char* own;
    const char* english;
  } cases[] = {
      {"无法打开存档文件", "cannot open the save file"},
      {"游戏未安装\n或文件已损坏\n请重新安装",
       "the game is not installed or its files are damaged; please reinstall"},
      {"ＣＧ文件读取失败 bg01", "reading the CG file bg01 failed"},
      {"遮罩数据 m1 与图像数据 c1 的大小不一致", "mask data m1 and image data c1 differ in size"},
      {"マスクで指定された範囲は無効です XSize = -3 LocateX = 700",
       "the range given with the mask is invalid (XSize = -3, LocateX = 700)"},
      {"SEGS()命令のボタン番号 7 は範囲外です (0～3)",
       "the button number 7 of SEGS() is out of range (0 to 3)"},
      {"TS()命令のタイマー番号 12 は範囲外です (0～9)",
       "the timer number 12 of TS() is out of range (0 to 9)"},
      {"EFMI()命令のアイテム番号 40 は範囲外です (0～29)",
       "the item number 40 of EFMI() is out of range (0 to 29)"},
      {"&初期設定&内に無効な文字列があります XYZ(1)",
       "there is an invalid string inside &初期設定&: XYZ(1)"},
      {" 不存在剧本编号 missing ", "script label missing does not exist"},
      {"ZOTH()命令の第二引数が定数になっています\nレジスタナンバーに変換します。",
       "the second argument of ZOTH() is a constant; it is converted to a register number"},
      {"MGP()命令の第一引数が定数になっています", "the first argument of MGP() is a constant"},
      {"无法打开播放用wave/S01.wav", "cannot open wave/S01.wav for playback"},
      {"終了しますか？", "Do you want to quit?"},
      {"无法进入数据目录\n/games/nowhere", "cannot enter the data directory /games/nowhere"},
  };
  for (const Case& c : cases) EXPECT_EQ(EnglishText(c.own), c.english) << c.own;
}

TEST(MessageTexts, TextsThatAreNotTheProgramsOwnHaveNone) {
  // Near misses: a trailing space, a letter where the row wants a number, and a message whose name
  // is left out. The whole text has to fit, not just its beginning.
  for (const char* text : {"", "hello", "无法打开存档文件 ",
                           "SEGS()命令のボタン番号 x は範囲外です (0～3)", "ＣＧ文件读取失败"}) {
    EXPECT_EQ(EnglishText(text), "") << text;
  }
}

// Every row is reachable and one line long: its own text, with sample
// values in its places, gives its English text with those values.
TEST(MessageTexts, EveryRowIsOneLineAndMatchesItsOwnText) {
  std::set<std::string_view> seen;
  for (const auto& row : vok::resources::MessageRows()) {
    // The own text is what a message is looked up by, so two rows must not share one.
    EXPECT_TRUE(seen.insert(row.own).second) << "twice: " << row.own;
    EXPECT_EQ(std::string(row.english).find('\n'), std::string::npos) << row.english;
    // Looks for a backslash followed by n, an escape that was left as two characters instead of
    // becoming a line break.
    EXPECT_EQ(std::string(row.english).find("\\n"), std::string::npos) << row.english;
    EXPECT_EQ(std::string(row.own).find("\\n"), std::string::npos) << row.own;
    std::string sample;
    std::string expected(row.english);
    int k = 0;
    for (size_t i = 0; i < row.own.size(); ++i) {
      // Places in the own text are plain %s or %d and count from k = 0, while the English names
      // them from 1. The first place, if %s, becomes N0 and replaces %1; a %d after it becomes 1
      // and replaces %2.
      if (row.own[i] == '%' && i + 1 < row.own.size() &&
          (row.own[i + 1] == 's' || row.own[i + 1] == 'd')) {
        std::string value = row.own[i + 1] == 's' ? "N" + std::to_string(k) : std::to_string(k);
        sample += value;
        std::string place = "%" + std::to_string(k + 1);
        size_t at = expected.find(place);
        // The English may leave a value out, so a place that is not found is no failure.
        if (at != std::string::npos) expected.replace(at, place.size(), value);
        ++i;
        ++k;
      } else {
        sample += row.own[i];
      }
    }
    EXPECT_EQ(EnglishText(sample), expected) << row.own;
  }
}

// A message written into the sources as one literal needs a row: this is
// the test that tells whoever adds a report to add its English too.
TEST(MessageTexts, EveryLiteralReportInTheSourcesHasItsEnglish) {
  // Fits only calls whose whole argument is one string literal; messages put together at run time
  // are not seen here. Group 1 is the text between the quotes, with its escapes still in source
  // form.
  const std::regex literal(R"re(ReportError\("((?:[^"\\]|\\.)*)"\))re");
  int seen = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(VOK_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
      std::string message;
      const std::string raw = (*it)[1];
      for (size_t i = 0; i < raw.size(); ++i) {
        // Undoes the escapes: \n becomes a line break, and for others the backslash is dropped, so
        // \" gives a quote. A literal using another kind of escape, such as \t, would need a case
        // here.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          ++i;
          message += raw[i] == 'n' ? '\n' : raw[i];
        } else {
          message += raw[i];
        }
      }
      ++seen;
      EXPECT_NE(EnglishText(message), "") << entry.path().filename() << ": " << message;
    }
  }
  // Without this, a wrong source path or a pattern that fits nothing would let the test pass
  // without checking a message.
  EXPECT_GT(seen, 0);
}

TEST(MessageTexts, LanguageNames) {
  vok::resources::MessageLanguage lang;
  ASSERT_TRUE(vok::resources::ParseMessageLanguage("en", lang));
  EXPECT_EQ(lang, vok::resources::MessageLanguage::English);
  ASSERT_TRUE(vok::resources::ParseMessageLanguage("own", lang));
  EXPECT_EQ(lang, vok::resources::MessageLanguage::Own);
  ASSERT_TRUE(vok::resources::ParseMessageLanguage("", lang));
  EXPECT_EQ(lang, vok::resources::MessageLanguage::Own);
  EXPECT_FALSE(vok::resources::ParseMessageLanguage("EN ", lang));
  EXPECT_FALSE(vok::resources::ParseMessageLanguage("fr", lang));
}

}  // namespace

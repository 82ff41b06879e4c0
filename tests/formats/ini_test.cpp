// The INI reader behind RUMO.INI and the player's settings file.
#include "formats/ini.h"

#include <gtest/gtest.h>

namespace vok::formats {
namespace {

TEST(Ini, ValuesAreFoundByCaseBlindSectionAndKey) {
  const std::string text =
      "top=outside any section\r\n"
      "; key=commented out\n"
      "[ Game ]\r\n"
      "  Title =  The demo  \r\n"
      "title=second of the same key\n"
      "[broken\n"
      "title=under a header without its bracket\n"
      "[GAME]\n"
      "key=again under the same section\n"
      "no equals sign\n"
      "empty=\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"game", "TITLE", "The demo"},  // the first of two wins, trimmed, CR dropped
      {"Game", "key", "again under the same section"},  // a section may come back
      {"game", "empty", ""},
      {"game", "top", ""},      // before any header belongs to no section
      {"broken", "title", ""},  // a header without ']' opens no section
      {"game", "missing", ""},
      {"other", "title", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniValue(text, c.section, c.key), c.value) << c.section << "/" << c.key;
  }
}

TEST(Ini, EntriesKeepTheirLineNumbersAndSections) {
  const std::vector<IniEntry> e = ParseIni("a=1\n\n[s]\n; c\nb = 2\n[t\nc=3");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_FALSE(e[0].named);
  EXPECT_EQ(e[0].line, 1);
  EXPECT_TRUE(e[1].named);
  EXPECT_EQ(e[1].section, "s");
  EXPECT_EQ(e[1].key, "b");
  EXPECT_EQ(e[1].value, "2");
  EXPECT_EQ(e[1].line, 5);
  EXPECT_FALSE(e[2].named);
  EXPECT_EQ(e[2].line, 7);
}

}  // namespace
}  // namespace vok::formats

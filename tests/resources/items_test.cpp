// The built-in item table: its records' form and the two records the
// story's text refers to.
#include "resources/items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/text.h"

namespace vok::test {
namespace {

std::string Cp936(const char* utf8) {
  std::string out;
  EXPECT_TRUE(formats::FromUtf8(formats::CodePage::Cp936, utf8, out));
  return out;
}

// A field: the text, full-width spaces to `chars` characters, then zeros.
void ExpectField(const char* field, size_t size, size_t chars, const std::string& text) {
  std::string expected = text;
  while (expected.size() < chars * 2) expected += "\xA1\xA1";
  expected.resize(size, '\0');
  EXPECT_EQ(std::string(field, size), expected);
}

TEST(ItemTable, EveryRecordHasTheFormOfTheTable) {
  const resources::ItemTable t = resources::DefaultItemTable();
  int minPrice = 1 << 30, maxPrice = 0;
  for (int i = 0; i < resources::kItemCount; ++i) {
    SCOPED_TRACE(i);
    const resources::ItemRecord& r = t[i];
    EXPECT_GE(r.stampType, 1);
    EXPECT_LE(r.stampType, 15);
    for (auto [field, size] :
         {std::pair{r.name, sizeof r.name}, {r.line1, sizeof r.line1}, {r.line2, sizeof r.line2}}) {
      const size_t n = strnlen(field, size);
      ASSERT_LT(n, size);
      EXPECT_EQ(n % 2, 0u);
      for (size_t k = 0; k < n; k += 2) EXPECT_GE(uint8_t(field[k]), 0x81);
      for (size_t k = n; k < size; ++k) EXPECT_EQ(field[k], 0);
    }
    EXPECT_GT(strnlen(r.name, sizeof r.name), 0u);
    minPrice = std::min(minPrice, r.defaultPrice);
    maxPrice = std::max(maxPrice, r.defaultPrice);
  }
  EXPECT_EQ(minPrice, 1);
  EXPECT_EQ(maxPrice, 900000);
}

TEST(ItemTable, RecordsOneAndEighteen) {
  const resources::ItemTable t = resources::DefaultItemTable();
  EXPECT_EQ(t[1].stampType, 1);
  EXPECT_EQ(t[1].defaultPrice, 1);
  ExpectField(t[1].name, 22, 10, Cp936("房间芳香剂"));
  ExpectField(t[1].line1, 46, 22, Cp936("还剩一半左右。薰衣草香味。"));
  ExpectField(t[1].line2, 48, 23, Cp936("味道太浓反而无法放松。"));
  EXPECT_EQ(t[18].stampType, 9);
  EXPECT_EQ(t[18].defaultPrice, 500);
  ExpectField(t[18].name, 22, 10, Cp936("年代久远的座钟"));
  ExpectField(t[18].line1, 46, 22, Cp936("相当古老的座钟，古董品。"));
  ExpectField(t[18].line2, 48, 23, Cp936("沉重且做工扎实。"));
  EXPECT_STREQ(resources::ItemName(18), resources::Items()[18].name);
  EXPECT_EQ(resources::ItemName(30), nullptr);
  EXPECT_EQ(resources::ItemName(-1), nullptr);
}

TEST(ItemTable, ALongTextIsCutAtACharacterAndKeepsItsTerminator) {
  resources::ItemRecord r{};
  // Twelve characters for a name of ten, and a single-byte letter that
  // would split the last double-byte character.
  EXPECT_TRUE(resources::MakeItemRecord(r, 3, "一二三四五六七八九十甲乙",
                                        "a一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅", "", 7));
  ExpectField(r.name, 22, 10, Cp936("一二三四五六七八九十"));
  const std::string line = Cp936("a一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子");
  EXPECT_EQ(std::string(r.line1, strnlen(r.line1, 46)), line);  // 43 bytes: 22 would split
  ExpectField(r.line2, 48, 23, "");
  EXPECT_EQ(r.stampType, 3);
  EXPECT_EQ(r.defaultPrice, 7);
  // A character that code page 936 lacks leaves its field blank.
  EXPECT_FALSE(resources::MakeItemRecord(r, 1, "\xF0\x9F\x98\x80", "", "", 1));
  ExpectField(r.name, 22, 10, "");
}

}  // namespace
}  // namespace vok::test

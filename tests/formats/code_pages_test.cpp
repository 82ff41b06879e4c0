// The program's own code-page tables against glibc's iconv, code by code,
// and a few codes whose meaning the program relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "formats/iconv_reference.h"
#include "formats/text.h"

namespace {

using vok::formats::CodePage;

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Codes the program's texts and screens depend on, and the edges of the
// two tables, whatever the host has.
TEST(CodePages, KnownCodes) {
  struct Case {
    CodePage cp;
    unsigned code;
    char32_t unicode;  // 0: not a character
  } cases[] = {
      {CodePage::Cp936, 0x41, U'A'},
      {CodePage::Cp936, 0x80, 0x20AC},    // the euro sign, one byte
      {CodePage::Cp936, 0xFF, 0},         // never a character
      {CodePage::Cp936, 0xB0A1, 0x554A},  // 啊, the first hanzi of the table
      {CodePage::Cp936, 0xA3B0, 0xFF10},  // the full-width digits of the date texts
      {CodePage::Cp936, 0xA3B9, 0xFF19},
      {CodePage::Cp936, 0xA1A1, 0x3000},  // the full-width space
      {CodePage::Cp936, 0x8140, 0x4E02},  // first code of the extension rows
      {CodePage::Cp936, 0xFE4F, 0xFA29},  // last code that maps
      {CodePage::Cp936, 0xAAA1, 0},       // user-defined rows: not characters here
      {CodePage::Cp936, 0xF8A1, 0},
      {CodePage::Cp936, 0xA140, 0},
      {CodePage::Cp936, 0x4141, 0},  // two ASCII bytes are two characters
      {CodePage::Cp936, 0xB07F, 0},  // trail byte below the range
      {CodePage::Cp932, 0x5C, 0x5C},
      {CodePage::Cp932, 0x80, 0},
      {CodePage::Cp932, 0xA1, 0xFF61},  // half-width katakana, one byte
      {CodePage::Cp932, 0xDF, 0xFF9F},
      {CodePage::Cp932, 0x82A0, 0x3042},  // あ
      {CodePage::Cp932, 0x8F89, 0x521D},  // 初, of the label 初期設定
      {CodePage::Cp932, 0xF040, 0xE000},  // user-defined rows: the private-use area
      {CodePage::Cp932, 0xF9FC, 0xE757},
      {CodePage::Cp932, 0xA1A1, 0},  // two katakana
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.cp == CodePage::Cp936 ? "936 " : "932 ") << std::hex << c.code);
    EXPECT_EQ(vok::formats::CharToUnicode(c.cp, c.code), c.unicode);
    if (c.unicode == 0) continue;
    std::string bytes;
    if (c.code > 0xFF) bytes += static_cast<char>(c.code >> 8);
    bytes += static_cast<char>(c.code & 0xFF);
    EXPECT_EQ(vok::formats::ToUtf8(c.cp, bytes), Utf8(c.unicode));
  }
}

TEST(CodePages, RoundTripsTheSystemsTexts) {
  struct Case {
    CodePage cp;
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {CodePage::Cp936, "ＶＯＫ系统　Ｖｅｒ０．００",
       "\xA3\xD6\xA3\xCF\xA3\xCB\xCF\xB5\xCD\xB3\xA1\xA1\xA3\xD6\xA3\xE5\xA3\xF2\xA3\xB0\xA3\xAE"
       "\xA3\xB0\xA3\xB0"},
      {CodePage::Cp932, "初期設定", "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8"},
      {CodePage::Cp932, "Ｈシーントップ",
       "\x82\x67\x83\x56\x81\x5B\x83\x93\x83\x67\x83\x62\x83\x76"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ASSERT_TRUE(vok::formats::FromUtf8(c.cp, c.utf8, bytes)) << c.utf8;
    EXPECT_EQ(bytes, c.bytes) << c.utf8;
    EXPECT_EQ(vok::formats::ToUtf8(c.cp, bytes), c.utf8);
  }
}

TEST(CodePages, BadInputIsReplacedOrRefused) {
  using vok::formats::FromUtf8;
  using vok::formats::ToUtf8;
  // A lead byte without its trail, at the end or before a bad trail, is one
  // replacement character; the next byte starts afresh.
  EXPECT_EQ(ToUtf8(CodePage::Cp936, "A\xB0"), "A\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(CodePage::Cp936, "\xB0\x30"),
            "\xEF\xBF\xBD"
            "0");
  EXPECT_EQ(ToUtf8(CodePage::Cp932, "\x80\x82\xA0"), "\xEF\xBF\xBD\xE3\x81\x82");
  struct Case {
    const char* utf8;
    size_t badOffset;
    const char* prefix;  // what was converted before it
  } cases[] = {
      {"ab\xED\xA0\x80", 2, "ab"},    // a surrogate
      {"a\xC0\x80", 1, "a"},          // an overlong NUL
      {"a\xE0\x80\x80", 1, "a"},      // overlong
      {"a\xF4\x90\x80\x80", 1, "a"},  // beyond U+10FFFF
      {"a\xF8\x88\x80\x80\x80", 1, "a"},
      {"a\x80", 1, "a"},  // a lone continuation byte
      {"a\xE4\xB8", 1, "a"},
      {"a\xE4\xB8"
       "b",
       1, "a"},
      {"\xE5\x95\x8A\xF0\x9F\x98\x80", 3, "\xB0\xA1"},  // no emoji in the code page
      {"x\xEF\xBB\xBF", 1, "x"},                        // nor a byte-order mark
  };
  for (const Case& c : cases) {
    std::string out;
    size_t bad = 999;
    EXPECT_FALSE(FromUtf8(CodePage::Cp936, c.utf8, out, &bad)) << c.utf8;
    EXPECT_EQ(bad, c.badOffset) << c.utf8;
    EXPECT_EQ(out, c.prefix) << c.utf8;
  }
  // The tag characters write nothing, as they always did.
  std::string out;
  EXPECT_TRUE(FromUtf8(CodePage::Cp936,
                       "a\xF3\xA0\x80\x81"
                       "b",
                       out));
  EXPECT_EQ(out, "ab");
}

#if defined(__GLIBC__)

class AgainstIconv : public testing::TestWithParam<CodePage> {};

// The same result, bytes and, on failure, offset of the bad character.
void ExpectSameFromUtf8(CodePage cp, vok::iconv_reference::CodePage& ref, const std::string& in) {
  std::string got, want;
  size_t gotBad = 0, wantBad = 0;
  const bool ok = vok::formats::FromUtf8(cp, in, got, &gotBad);
  ASSERT_EQ(ok, ref.FromUtf8(in, want, &wantBad));
  ASSERT_EQ(got, want);
  if (!ok) {
    ASSERT_EQ(gotBad, wantBad);
  }
}

TEST_P(AgainstIconv, EveryCodeDecodesAlike) {
  vok::iconv_reference::CodePage ref(GetParam());
  ASSERT_TRUE(ref.toUtf8.IsOpen() && ref.toUtf32.IsOpen());
  for (unsigned code = 0; code < 0x10000; ++code) {
    SCOPED_TRACE(testing::Message() << std::hex << code);
    ASSERT_EQ(vok::formats::CharToUnicode(GetParam(), code), ref.CharToUnicode(code));
    const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    ASSERT_EQ(vok::formats::ToUtf8(GetParam(), std::string_view(pair, 2)),
              ref.ToUtf8(std::string_view(pair, 2)));
    if (code < 0x100) {
      ASSERT_EQ(vok::formats::ToUtf8(GetParam(), std::string_view(pair + 1, 1)),
                ref.ToUtf8(std::string_view(pair + 1, 1)));
    }
  }
}

TEST_P(AgainstIconv, EveryCodePointEncodesAlike) {
  vok::iconv_reference::CodePage ref(GetParam());
  ASSERT_TRUE(ref.fromUtf8.IsOpen());
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(c));
    // Between two characters, so that where it stops and what went before
    // are checked too.
    ASSERT_NO_FATAL_FAILURE(ExpectSameFromUtf8(GetParam(), ref, "A" + Utf8(c) + "B"));
  }
}

// Strings of bytes of every kind, good and bad mixed, in both directions.
TEST_P(AgainstIconv, MixedStringsConvertAlike) {
  vok::iconv_reference::CodePage ref(GetParam());
  std::mt19937 rng(936932);
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    const int len = static_cast<int>(rng() % 16);
    for (int i = 0; i < len; ++i) {
      const unsigned r = rng();
      // Mostly high bytes, where the double-byte characters are.
      bytes += static_cast<char>(r % 4 == 0 ? (r >> 8) % 0x80 : 0x80 + (r >> 8) % 0x80);
    }
    const std::string utf8 = vok::formats::ToUtf8(GetParam(), bytes);
    ASSERT_EQ(utf8, ref.ToUtf8(bytes));
    // And back, and the same bytes read as UTF-8 (mostly not).
    for (const std::string& in : {utf8, bytes}) {
      ASSERT_NO_FATAL_FAILURE(ExpectSameFromUtf8(GetParam(), ref, in));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, AgainstIconv, testing::Values(CodePage::Cp936, CodePage::Cp932),
                         [](const testing::TestParamInfo<CodePage>& info) {
                           return info.param == CodePage::Cp936 ? "Cp936" : "Cp932";
                         });

#endif

}  // namespace

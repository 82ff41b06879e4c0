/*
 * Checks how PO files become a catalogue, how a text is looked up in it, which languages a
 * directory offers and which of them is chosen. The file tests write small PO files into a TempDir
 * and hand them to LoadCatalogue; Translate and HeaderValue then read the catalogue it filled.
 * ChooseLanguage needs no file: it gets the wishes and the shipped names as plain values. The two
 * tests that load a catalogue are skipped in a build that reads no PO files.
 */
#include "resources/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/po_file.h"

namespace {

namespace fs = std::filesystem;
using vok::resources::Catalogue;
using vok::resources::ChooseLanguage;
using vok::resources::LanguageWish;

// A directory of its own for a test, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    // The running test's name is part of the path, so the tests here do not share a directory.
    path = fs::path(::testing::TempDir()) /
           ("translation-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that ended before the destructor may have left files here.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
};

// The entry with the empty msgid; its msgstr carries the header lines that HeaderValue reads.
constexpr char kHeader[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"X-Vok-Text-Area: 20,100,620,400\\n\"\n\n";

TEST(Translation, OnlyAFinishedEntryOfTheSameTextHits) {
  if (!vok::resources::PoFilesReadable()) GTEST_SKIP() << "this build reads no PO files";
  TempDir dir;
  const fs::path po =
      dir.Write("en.po", std::string(kHeader) +
                             "msgctxt \"初期設定/5\"\nmsgid \"你好\"\nmsgstr \"Hello\"\n\n"
                             "#, fuzzy\nmsgctxt \"初期設定/6\"\nmsgid \"再见\"\nmsgstr \"Bye\"\n\n"
                             "msgctxt \"初期設定/7\"\nmsgid \"尾声\"\nmsgstr \"\"\n\n"
                             "msgctxt \"初期設定/8\"\nmsgid \"序章\"\nmsgstr \"序章\"\n\n"
                             "msgctxt \"初期設定/9:1\"\nmsgid \"左\"\nmsgstr \"Left\\nside\"\n\n"
                             "msgctxt \"message\"\nmsgid \"是\"\nmsgstr \"Yes\"\n\n"
                             "msgctxt \"message\"\nmsgid \"否\"\nmsgstr \"No\"\n");
  Catalogue c;
  std::string error;
  ASSERT_TRUE(vok::resources::LoadCatalogue(po.string(), c, error)) << error;
  struct Case {
    const char* context;
    const char* id;
    const char* shown;  // null for a miss
  } cases[] = {
      {"初期設定/5", "你好", "Hello"},
      {"初期設定/5", "你好！", nullptr},  // the script's text changed since
      {"初期設定/4", "你好", nullptr},    // another statement
      {"初期設定/6", "再见", nullptr},    // fuzzy
      {"初期設定/7", "尾声", nullptr},    // untranslated
      {"初期設定/8", "序章", nullptr},    // msgstr as msginit fills it in
      {"初期設定/9:1", "左", "Left\nside"},
      {"message", "是", "Yes"},  // the screens' texts share their contexts
      {"message", "否", "No"},
      {"message", "左", nullptr},
  };
  for (const Case& k : cases) {
    // Context and id must both match: 左 is in the file under 初期設定/9:1, so asking for it under
    // "message" gives null.
    const std::string* got = vok::resources::Translate(c, k.context, k.id);
    if (k.shown) {
      ASSERT_NE(got, nullptr) << k.context;
      EXPECT_EQ(*got, k.shown) << k.context;
    } else {
      EXPECT_EQ(got, nullptr) << k.context;
    }
  }
  EXPECT_EQ(vok::resources::HeaderValue(c, "X-Vok-Text-Area"), "20,100,620,400");
  EXPECT_EQ(vok::resources::HeaderValue(c, "X-Vok-Font"), "");
}

TEST(Translation, ADamagedFileIsRefusedAndTheProgramGoesOn) {
  if (!vok::resources::PoFilesReadable()) GTEST_SKIP() << "this build reads no PO files";
  TempDir dir;
  // The msgid lacks its closing quote and the msgstr has no quotes at all.
  const fs::path po = dir.Write("en.po", "msgctxt \"a/1\"\nmsgid \"x\nmsgstr 12\n");
  Catalogue c;
  std::string error;
  EXPECT_FALSE(vok::resources::LoadCatalogue(po.string(), c, error));
  EXPECT_NE(error.find("en.po"), std::string::npos) << error;
  EXPECT_TRUE(c.entries.empty());
  // A missing file likewise, and the next read works as before.
  EXPECT_FALSE(vok::resources::LoadCatalogue((dir.path / "none.po").string(), c, error));
  const fs::path good =
      dir.Write("de.po", std::string(kHeader) + "msgctxt \"a/1\"\nmsgid \"x\"\nmsgstr \"y\"\n");
  EXPECT_TRUE(vok::resources::LoadCatalogue(good.string(), c, error)) << error;
  // The header is not counted: the file has two msgid lines and gives one entry.
  EXPECT_EQ(c.entries.size(), 1u);
}

TEST(Translation, TheShippedLanguagesAreThePoFilesButTheScreens) {
  TempDir dir;
  for (const char* name : {"pt_BR.po", "en.po", "vok-screens.en.po", "notes.txt", "de.mo"}) {
    dir.Write(name, "");
  }
  fs::create_directories(dir.path / "fr.po");  // not a file
  // The names are expected in sorted order, though a directory is listed in no fixed order.
  EXPECT_EQ(vok::resources::ShippedLanguages(dir.path.string()),
            (std::vector<std::string>{"en", "pt_BR"}));
  EXPECT_TRUE(vok::resources::ShippedLanguages((dir.path / "missing").string()).empty());
}

TEST(Translation, TheLanguageComesFromTheOptionTheSettingThenTheEnvironment) {
  const std::vector<std::string> shipped = {"de", "en", "pt_BR"};
  struct Case {
    // In the order option, setting, LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    LanguageWish wish;
    const char* chosen;
    bool error;
  } cases[] = {
      {{"en", "de", "de", "", "", ""}, "en", false},
      {{"", "de", "en", "", "", ""}, "de", false},
      {{"none", "de", "en", "", "", ""}, "", false},
      {{"", "none", "en", "", "", ""}, "", false},
      {{"fr", "", "", "", "", ""}, "", true},  // asked for and not shipped
      {{"", "fr", "en", "", "", ""}, "", true},
      {{"", "", "fr:pt_BR:en", "", "", ""}, "pt_BR", false},
      {{"", "", "pt_PT:fr", "", "", ""}, "", false},  // pt alone is not shipped either
      {{"", "", "en_GB", "", "", ""}, "en", false},
      {{"", "", "", "de_AT.UTF-8@euro", "en_US.UTF-8", ""}, "de", false},  // LC_ALL first
      {{"", "", "", "", "en_US.UTF-8", "de_DE.UTF-8"}, "en", false},
      {{"", "", "", "", "", "pt_BR.UTF-8"}, "pt_BR", false},
      {{"", "", "", "C", "", "de_DE.UTF-8"}, "", false},  // LC_ALL wins, and C is no language
      {{"", "", "", "", "", ""}, "", false},
      {{"", "", "fr", "", "", "de_DE.UTF-8"}, "de", false},
  };
  for (const Case& k : cases) {
    std::string error;
    // LANGUAGE is a list tried from the left, so fr:pt_BR:en gives pt_BR. A locale matches without
    // its encoding, modifier and country where need be: de_AT.UTF-8@euro gives de. When the list
    // holds nothing shipped, the locale variables still count, as in the last case.
    EXPECT_EQ(ChooseLanguage(k.wish, shipped, error), k.chosen)
        << k.wish.option << "|" << k.wish.config << "|" << k.wish.languageVariable << "|"
        << k.wish.lcAll << "|" << k.wish.lcMessages << "|" << k.wish.lang;
    // A missing language is an error when the option or the setting names it; from the environment
    // it just gives no language.
    EXPECT_EQ(!error.empty(), k.error) << error;
  }
}

}  // namespace

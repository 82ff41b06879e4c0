#include "script/script_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/report.h"
#include "platform/files.h"
#include "reset_state.h"
#include "resident_memory.h"
#include "resources/builtin.h"
#include "script/script_store.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;
using script::kLabelTableSize;
using script::kScriptTextSize;
using script::LabelRecord;

// Zero-fills the record first, so the unused name bytes compare equal under memcmp in the
// round-trip test. A name as long as the field fills it and leaves no terminating NUL.
LabelRecord Record(const std::string& name, int32_t position) {
  LabelRecord r{};
  std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
  r.position = position;
  return r;
}

class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VOK_BINARY_DIR) / "scriptfile-tests" / info->name();
    // A script.chs left by an earlier run would otherwise make the missing-file test succeed in
    // loading.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Must be read before the directory changes, since TearDown returns to it.
    previous_ = fs::current_path();
    fs::current_path(dir_);
    vok::test::ResetAllState();
    core::Reports().enabled = true;
    // make_unique value-initialises the store; the label search test relies on this for record 5,
    // which it leaves unset.
    store_ = std::make_unique<script::ScriptStore>();
  }
  void TearDown() override {
    core::Reports().enabled = false;
    fs::current_path(previous_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps XORed bytes that equal a line feed from being translated, which would
    // change the file's length on some platforms.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Key() { return std::string(resources::kDefaultScriptKey); }

  fs::path dir_, previous_;
  std::unique_ptr<script::ScriptStore> store_;
};

TEST_F(ScriptFile, LoadsTheTableAndDescramblesTheWholeTextArea) {
  const std::string text = "&a&\r\nGS(x)\r\n%";
  std::string file;
  ASSERT_TRUE(script::BuildScriptFile({Record("a", 0), Record("b", 5)}, text, Key(), file));
  ASSERT_EQ(file.size(), kLabelTableSize + text.size());
  // Byte i of the stored text is the plain byte XOR key[i mod 6].
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(file[kLabelTableSize + i], static_cast<char>(text[i] ^ Key()[i % 6])) << i;
  }
  Write("script.chs", file);

  std::memset(store_.get(), 0x55, sizeof(script::ScriptStore));        // a load starts from zero
  ASSERT_EQ(script::LoadScriptFile("SCRIPT.CHS", *store_, Key()), 1);  // any letter case
  EXPECT_TRUE(core::Reports().lines.empty());
  EXPECT_STREQ(store_->labels[0].name, "a");
  EXPECT_EQ(store_->labels[1].position, 5);
  EXPECT_EQ(store_->labels[2].name[0], '\0');
  EXPECT_EQ(std::memcmp(store_->text, text.data(), text.size()), 0);
  // After the file's text the zero area descrambles to the key's characters.
  for (size_t i = text.size(); i < kScriptTextSize; i += 99991) {
    EXPECT_EQ(script::ScriptByte(*store_, static_cast<int64_t>(i)),
              static_cast<uint8_t>(Key()[i % 6]))
        << i;
  }
  EXPECT_EQ(script::ScriptByte(*store_, kScriptTextSize - 1),
            static_cast<uint8_t>(Key()[(kScriptTextSize - 1) % 6]));
  // The guard after the area stays zero.
  for (size_t i = kScriptTextSize; i < sizeof store_->text; ++i) ASSERT_EQ(store_->text[i], 0);
}

TEST_F(ScriptFile, ShortAndOverlongFiles) {
  // Shorter than the label table: the records read are kept, the text is
  // the key repeated.
  std::string part(200, '\0');
  std::memcpy(part.data(), "first", 5);
  Write("script.chs", part);
  ASSERT_EQ(script::LoadScriptFile("script.chs", *store_, Key()), 1);
  EXPECT_STREQ(store_->labels[0].name, "first");
  EXPECT_EQ(store_->labels[1].name[0], '\0');
  EXPECT_EQ(script::ScriptByte(*store_, 0), static_cast<uint8_t>(Key()[0]));
  EXPECT_EQ(script::ScriptByte(*store_, 7), static_cast<uint8_t>(Key()[1]));

  // Longer than the text area: only 2,000,000 bytes are read.
  std::string big(kLabelTableSize + kScriptTextSize + 5000, 'z');
  Write("script.chs", big);
  ASSERT_EQ(script::LoadScriptFile("script.chs", *store_, Key()), 1);
  EXPECT_EQ(store_->text[kScriptTextSize - 1],
            static_cast<uint8_t>('z' ^ Key()[(kScriptTextSize - 1) % 6]));
  EXPECT_EQ(store_->text[kScriptTextSize], 0);
}

// What a load of the whole area descrambled in place gives: the reference
// that the store's reads past the loaded text must match, byte for byte.
std::vector<uint8_t> DescrambledArea(const std::string& fileText, const std::string& key) {
  std::vector<uint8_t> area(kScriptTextSize, 0);
  std::memcpy(area.data(), fileText.data(), std::min(fileText.size(), kScriptTextSize));
  script::XorScriptText(area.data(), area.size(), key);
  return area;
}

TEST_F(ScriptFile, ReadsPastTheLoadedTextGiveTheKeysCharacters) {
  struct Case {
    const char* what;
    std::string key;
    std::string text;
  };
  const Case cases[] = {
      {"default key", Key(), "ST(a)\r\nSS()\r\n"},
      {"no key", "", "ST(a)\r\n"},
      {"one character", "Q", "ST(a)\r\n"},
      {"a key holding the end mark", "ab%", "ST(a)\r\n"},
      {"the longest key kept as such", std::string(64, 'k'), "ST(b)\r\n"},
      {"a longer key, descrambled at once", std::string(65, 'm'), "ST(c)\r\n"},
      {"no text", Key(), ""},
      {"a NUL inside the text", Key(), std::string("ST(a)\0ST(b)", 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    ASSERT_TRUE(script::BuildScriptFile({Record("a", 0)}, c.text, c.key, file));
    Write("script.chs", file);
    ASSERT_EQ(script::LoadScriptFile("script.chs", *store_, c.key), 1);
    const std::vector<uint8_t> area = DescrambledArea(file.substr(kLabelTableSize), c.key);
    for (size_t i = 0; i < kScriptTextSize; ++i) {
      ASSERT_EQ(script::ScriptByte(*store_, static_cast<int64_t>(i)), area[i]) << i;
    }
    EXPECT_EQ(script::ScriptByte(*store_, -1), 0);
    EXPECT_EQ(script::ScriptByte(*store_, kScriptTextSize), 0);
    // The text as a whole: up to the first NUL of the reference.
    const auto* bytes = reinterpret_cast<const char*>(area.data());
    const std::string_view expected(bytes, strnlen(bytes, kScriptTextSize));
    {
      const script::ScriptTextView view(*store_);
      EXPECT_EQ(view.Text().size(), expected.size());
      EXPECT_TRUE(view.Text() == expected);
    }
    // A byte written past the text (the end mark taken out) reads back, and
    // so do its neighbours, unchanged.
    const int32_t at = static_cast<int32_t>(c.text.size()) + 7;
    script::SetScriptByte(*store_, at, 0);
    EXPECT_EQ(script::ScriptByte(*store_, at), 0);
    EXPECT_EQ(script::ScriptByte(*store_, at + 1), area[static_cast<size_t>(at) + 1]);
    script::SetScriptByte(*store_, 0, 'X');
    EXPECT_EQ(script::ScriptByte(*store_, 0), 'X');
  }
}

TEST_F(ScriptFile, TheProgramsStoreCostsWhatTheScriptFills) {
#if defined(VOK_SANITIZED_ALLOCATOR) || defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "resident pages say nothing under this allocator";
#else
  if (ResidentBytes() < 0) GTEST_SKIP() << "no /proc/self/statm";
  std::string file;
  ASSERT_TRUE(script::BuildScriptFile({Record("a", 0), Record("b", 5)}, std::string(5000, 'x'),
                                      Key(), file));
  Write("script.chs", file);
  script::ScriptStore& store = script::ScriptData();
  std::memset(&store, 0x5A, sizeof store);  // every page resident
  const int64_t before = ResidentBytes();
  ASSERT_EQ(script::LoadScriptFile("script.chs", store, Key()), 1);
  // 3.4 MB of label table and text area: the load leaves a few pages.
  EXPECT_LT(ResidentBytes(), before - 3 * kMiB);
  {
    // The whole text as the interpreter reads it is a copy of its own...
    const script::ScriptTextView view(store);
    EXPECT_EQ(view.Text().size(), kScriptTextSize);
  }
  // ...given back with the view.
  EXPECT_LT(ResidentBytes(), before - 3 * kMiB);
  EXPECT_EQ(script::ScriptByte(store, 5000), static_cast<uint8_t>(Key()[5000 % 6]));
  script::ResetScriptData();
#endif
}

TEST_F(ScriptFile, MissingOrLockedFileIsReported) {
  EXPECT_EQ(script::LoadScriptFile("script.chs", *store_, Key()), 0);
  // A file of full table size, so the next load can fail just because holder still has it open.
  Write("script.chs", std::string(kLabelTableSize, '\0'));
  auto holder = platform::OpenFile("script.chs", platform::OpenMode::ReadExisting);
  ASSERT_TRUE(holder);
  EXPECT_EQ(script::LoadScriptFile("script.chs", *store_, Key()), 0);
  EXPECT_EQ(core::Reports().lines, (std::vector<std::string>{"无法打开剧本文件\n请重新安装",
                                                             "无法打开剧本文件\n请重新安装"}));
}

TEST_F(ScriptFile, FindLabelSearchesInFileOrderUpToTheFirstEmptyName) {
  store_->labels[0] = Record("one", 10);
  store_->labels[1] = Record("two", 20);
  store_->labels[2] = Record("one", 30);                  // a second record of a name: never found
  store_->labels[3] = Record(std::string(132, 'x'), 40);  // no NUL in its name
  store_->labels[4] = Record("xx", 50);
  store_->labels[6] = Record("late", 60);  // after the empty record 5
  EXPECT_EQ(script::FindLabel(*store_, "one"), 0);
  EXPECT_EQ(script::FindLabel(*store_, "two"), 1);
  // The unterminated record does not match even its own bytes, yet it doesn't stop the search:
  // "xx" behind it is found.
  EXPECT_EQ(script::FindLabel(*store_, std::string(132, 'x')), -1);
  EXPECT_EQ(script::FindLabel(*store_, "xx"), 4);
  EXPECT_EQ(script::FindLabel(*store_, "late"), -1);
  EXPECT_EQ(script::FindLabel(*store_, "tw"), -1);
  // An empty name must not match the empty record 5, which marks the end.
  EXPECT_EQ(script::FindLabel(*store_, ""), -1);

  // A full table has no terminating record; the search stops at its end.
  for (int i = 0; i < script::kLabelCount; ++i)
    store_->labels[i] = Record("n" + std::to_string(i), i);
  EXPECT_EQ(script::FindLabel(*store_, "n9999"), 9999);
  EXPECT_EQ(script::FindLabel(*store_, "n10000"), -1);
}

TEST_F(ScriptFile, BuildAndParseRoundTripWithinTheLimits) {
  std::vector<LabelRecord> labels = {Record("\x8F\x89", 0), Record("b", 3)};
  std::string text = "abc\x81\x40%";
  std::string file;
  ASSERT_TRUE(script::BuildScriptFile(labels, text, Key(), file));
  std::vector<LabelRecord> back;
  std::string plain;
  ASSERT_TRUE(script::ParseScriptFile(file, Key(), back, plain));
  // The table's unused records are dropped, leaving the two that were built.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::memcmp(back.data(), labels.data(), 2 * sizeof(LabelRecord)), 0);
  EXPECT_EQ(plain, text);
  // Parsing refuses a table one byte short, whereas LoadScriptFile accepts a short file.
  EXPECT_FALSE(script::ParseScriptFile(file.substr(0, kLabelTableSize - 1), Key(), back, plain));

  EXPECT_FALSE(script::BuildScriptFile({}, std::string(kScriptTextSize + 1, ' '), Key(), file));
  EXPECT_TRUE(script::BuildScriptFile({}, std::string(kScriptTextSize, ' '), Key(), file));
  // These records are all empty, so it is their count that is refused.
  EXPECT_FALSE(
      script::BuildScriptFile(std::vector<LabelRecord>(script::kLabelCount + 1), "", Key(), file));
}

}  // namespace
}  // namespace vok::test

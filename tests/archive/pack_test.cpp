#include "archive/pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"

namespace vok::archive {
namespace {

using testing::PackItem;
using testing::WriteFile;
using testing::WritePack;

class PackTest : public testing::ArchiveTest {
 protected:
  // Reads `name` into a fresh buffer; the text read, or "<-1>".
  std::string Read(std::string name, int32_t* index = nullptr, size_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity, 0xEE);
    const int64_t n = ReadPackEntry(name, buffer.data(), buffer.size(), index);
    if (n < 0) return "<-1>";
    return std::string(buffer.begin(), buffer.begin() + n);
  }
};

TEST_F(PackTest, OpenNeedsBothFiles) {
  EXPECT_EQ(OpenPack(), 0);
  WriteFile(dir_ / "index.idx", "");
  EXPECT_EQ(OpenPack(), 0);
  WriteFile(dir_ / "pack.dat", "");
  EXPECT_EQ(OpenPack(), 1);
  EXPECT_EQ(ClosePack(), 1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PackTest, NamesMatchWithoutRegardToCase) {
  WritePack(dir_, {{"nowload.bmp", "lower"}, {"TITLE.BMP", "upper"}});
  ASSERT_EQ(OpenPack(), 1);
  int32_t index = -1;
  EXPECT_EQ(Read("NOWLOAD.BMP", &index), "lower");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Read("title.bmp", &index), "upper");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Read("Title.Bmp"), "upper");
  // The caller's name comes back lower-cased, as the later messages show it.
  std::string name = "NoWload.BMP";
  std::vector<uint8_t> buffer(16);
  EXPECT_EQ(ReadPackEntry(name, buffer.data(), buffer.size(), nullptr), 5);
  EXPECT_EQ(name, "nowload.bmp");
  EXPECT_EQ(EntryName(Archive().packIndex[1]), "title.bmp");  // lowered in place too
}

TEST_F(PackTest, FirstOfTwoRecordsWins) {
  WritePack(dir_, {{"a.bmp", "first"}, {"b.bmp", "other"}, {"A.BMP", "second"}});
  ASSERT_EQ(OpenPack(), 1);
  int32_t index = -1;
  EXPECT_EQ(Read("a.bmp", &index), "first");
  EXPECT_EQ(index, 0);
}

// The names are hashed when the index is read: opening another pack must
// forget the old names and find the new ones, the last of 10,000 too.
TEST_F(PackTest, ReopeningFindsTheNewIndexNames) {
  WritePack(dir_, {{"old.bmp", "old"}});
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("old.bmp"), "old");
  ClosePack();
  std::vector<PackItem> items;
  for (int i = 0; i < kPackIndexRecords; ++i) items.push_back({"p" + std::to_string(i), "x"});
  items.back() = {"LAST.bmp", "last"};
  WritePack(dir_, items);
  ASSERT_EQ(OpenPack(), 1);
  int32_t index = -1;
  EXPECT_EQ(Read("old.bmp"), "<-1>");
  EXPECT_EQ(Read("last.BMP", &index), "last");
  EXPECT_EQ(index, kPackIndexRecords - 1);
  EXPECT_EQ(Read("p0", &index), "x");
  EXPECT_EQ(index, 0);
}

TEST_F(PackTest, OneRecordIndex) {
  WritePack(dir_, {{"only.bmp", "data"}});
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("only.bmp"), "data");
  int32_t index = 77;
  EXPECT_EQ(Read("other.bmp", &index), "<-1>");
  EXPECT_EQ(index, 77);  // untouched when not found
  EXPECT_TRUE(Reports().empty());
  // An empty name meets the first empty record: record 1, no data.
  EXPECT_EQ(Read("", &index), "");
  EXPECT_EQ(index, 1);
}

TEST_F(PackTest, OnlyTheFirstTenThousandRecordsAreSeen) {
  std::vector<PackItem> items;
  for (int i = 0; i < kPackIndexRecords + 1; ++i) items.push_back({"p" + std::to_string(i), "x"});
  WritePack(dir_, items);
  ASSERT_EQ(OpenPack(), 1);
  int32_t index = 0;
  EXPECT_EQ(Read("p9999", &index), "x");
  EXPECT_EQ(index, 9999);
  EXPECT_EQ(Read("p10000"), "<-1>");
}

TEST_F(PackTest, ShortIndexReadsAsEmptyRecords) {
  // One record and half of another: the rest of the second reads as zero.
  std::string index(90, '\0');
  std::memcpy(index.data(), "whole.bmp", 9);
  index[56] = 3;  // size 3
  std::memcpy(index.data() + 60, "half.bmp", 8);
  WriteFile(dir_ / "index.idx", index);
  WriteFile(dir_ / "pack.dat", "abcdef");
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("whole.bmp"), "abc");
  EXPECT_EQ(Read("half.bmp"), "");  // offset 0, size 0
}

TEST_F(PackTest, NameFillingTheWholeField) {
  const std::string full(52, 'n');
  PackEntry e{};
  std::memcpy(e.name, full.data(), 52);
  e.offset = 0;
  e.size = 2;
  WriteFile(dir_ / "index.idx", std::string(reinterpret_cast<const char*>(&e), sizeof e));
  WriteFile(dir_ / "pack.dat", "ok");
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read(full), "ok");
  EXPECT_EQ(Read(full + std::string(1, '\0')), "ok");  // compared up to the NUL
  EXPECT_EQ(Read(full + "x"), "<-1>");
}

TEST_F(PackTest, DoubleByteNamesKeepTheirSecondByte) {
  // 0x81 0x41 is one character whose second byte looks like 'A'.
  WritePack(dir_, {{"\x81\x41.bmp", "dbcs"}, {"\x81\x61.bmp", "other"}});
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("\x81\x41.BMP"), "dbcs");
  EXPECT_EQ(Read("\x81\x61.bmp"), "other");
  std::string s = "AB\x81\x41Z\xFE\x5A";
  LowerSystemCodePage(s.data(), s.size());
  EXPECT_EQ(s, "ab\x81\x41z\xFE\x5A");
}

TEST_F(PackTest, EntryPastTheEndOfTheDataReadsWhatThereIs) {
  std::string index(120, '\0');
  std::memcpy(index.data(), "tail.bmp", 8);
  index[52] = 4;   // offset 4
  index[56] = 50;  // size 50, past the end
  std::memcpy(index.data() + 60, "gone.bmp", 8);
  index[60 + 53] = 1;  // offset 256
  index[60 + 56] = 5;
  WriteFile(dir_ / "index.idx", index);
  WriteFile(dir_ / "pack.dat", "0123456789");
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("tail.bmp"), "456789");
  EXPECT_EQ(Read("gone.bmp"), "");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PackTest, EntryLargerThanTheBufferIsReportedNotRead) {
  WritePack(dir_, {{"big.bmp", std::string(100, 'b')}});
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("BIG.bmp", nullptr, 99), "<-1>");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "读取数据包内 big.bmp 时\n发生错误");
  EXPECT_EQ(Read("big.bmp", nullptr, 100), std::string(100, 'b'));
}

TEST_F(PackTest, ReadingWithoutPackDataReportsTheSeek) {
  WritePack(dir_, {{"pic.bmp", "data"}});
  ASSERT_EQ(OpenPack(), 1);
  ClosePack();
  EXPECT_EQ(Read("PIC.BMP"), "<-1>");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "移动数据包内 pic.bmp 文件指针时\n发生错误");
}

TEST_F(PackTest, PackDataIsHeldOpenExclusively) {
  WritePack(dir_, {{"pic.bmp", "data"}});
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(platform::OpenFile("pack.dat", platform::OpenMode::ReadExisting), nullptr);
  ClosePack();
  EXPECT_NE(platform::OpenFile("pack.dat", platform::OpenMode::ReadExisting), nullptr);
  // Opening again (a second start-up) takes the pack afresh.
  ASSERT_EQ(OpenPack(), 1);
  ASSERT_EQ(OpenPack(), 1);
  EXPECT_EQ(Read("pic.bmp"), "data");
}

}  // namespace
}  // namespace vok::archive

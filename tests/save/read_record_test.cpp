// read.dat's keys and file image; the damaged files are run end to end in
// tests/e2e/read_skip_test.cpp.
#include "save/read_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vok::test {
namespace {

TEST(ReadRecord, KeysRoundTripThroughTheFileImage) {
  const std::set<uint64_t> cases[] = {
      {},
      {0},
      {1, 2, 0xFFFFFFFFFFFFFFFFull},
      {0x0102030405060708ull},
  };
  for (const std::set<uint64_t>& keys : cases) {
    const std::string image = save::EncodeReadRecord(keys);
    EXPECT_EQ(image.size(), 16 + 8 * keys.size());
    std::set<uint64_t> back = {42};
    std::string why;
    EXPECT_TRUE(save::DecodeReadRecord(image, back, why)) << why;
    EXPECT_EQ(back, keys);
  }
  // Little-endian, lowest byte first.
  EXPECT_EQ(save::EncodeReadRecord({0x0102030405060708ull}).substr(16),
            std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
}

TEST(ReadRecord, KeysTellEveryPartApartAndStayAsRecordsKeepThem) {
  // The parts are closed one by one: the same bytes split elsewhere, or a
  // statement number that reads as text, make other keys.
  const uint64_t k = save::ReadKey("ab", 1, "c");
  EXPECT_NE(k, save::ReadKey("a", 1, "bc"));
  EXPECT_NE(k, save::ReadKey("ab", 11, "c"));
  EXPECT_NE(k, save::ReadKey("ab", 1, "1c"));
  EXPECT_NE(k, save::ReadKey("ab", 2, "c"));
  EXPECT_NE(k, save::ReadKey("ab", 1, "d"));
  // A record written by an earlier run must still be found: the key of a
  // statement never changes from one version to the next.
  EXPECT_EQ(save::ReadKey("main", 3, "page three"), 0x40cce925b8cf0530ull);
}

}  // namespace
}  // namespace vok::test

// The save scrambler's stream against its formula, byte for byte.
#include "save/scrambler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/builtin.h"

namespace vok::test {
namespace {

// The stream byte for byte as the formula gives it, in blocks of every
// length around the eight-byte steps, one block going on from the last, and
// with keys of other lengths (the key table is kept between calls).
TEST(Scrambler, BlocksXorTheFormulasStreamWhateverTheirLength) {
  for (const std::string& key :
       {std::string(resources::kDefaultSaveKey), std::string("k"), std::string("abcdefghij")}) {
    save::ScrambleGenerator fast(200), slow(200);
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 1000, 3}) {
      std::vector<uint8_t> got(length, 0x5A), want(length, 0x5A);
      save::ScrambleBlock(got.data(), got.size(), fast, key);
      for (uint8_t& b : want) b ^= static_cast<uint8_t>(key[slow.Next() % key.size()]);
      EXPECT_EQ(got, want) << key << " " << length;
      EXPECT_EQ(fast.state, slow.state) << key << " " << length;
    }
  }
}

}  // namespace
}  // namespace vok::test

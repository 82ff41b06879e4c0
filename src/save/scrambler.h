// The save file's scrambler: an XOR stream drawn from the 46-character save
// key by the C runtime's linear congruential generator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vok::save {

struct ScrambleGenerator {
  uint32_t state;
  // The seed byte read as a signed 8-bit number, sign-extended.
  explicit ScrambleGenerator(uint8_t seedByte)
      : state(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(seedByte)))) {}
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// b := b XOR key[next() mod keylength] for every byte, in order. The same
// pass scrambles and descrambles. An empty key leaves the bytes as they are.
inline void ScrambleBlock(uint8_t* data, size_t size, ScrambleGenerator& gen,
                          std::string_view key) {
  if (key.empty()) return;
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= static_cast<uint8_t>(key[static_cast<size_t>(gen.Next()) % key.size()]);
  }
}

}  // namespace vok::save

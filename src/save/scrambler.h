// The save file's scrambler: an XOR stream drawn from the 46-character save
// key by the C runtime's linear congruential generator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

// The key byte for each of the generator's 32,768 values, so that the
// stream costs no division a byte; kept for the last key used on this
// thread (the program uses one key for the whole run).
inline const uint8_t* ScrambleKeyTable(std::string_view key) {
  thread_local std::string cachedKey;
  thread_local uint8_t table[32768];
  thread_local bool filled = false;
  if (!filled || cachedKey != key) {
    for (size_t v = 0; v < sizeof table; ++v) table[v] = static_cast<uint8_t>(key[v % key.size()]);
    cachedKey.assign(key);
    filled = true;
  }
  return table;
}

// b := b XOR key[next() mod keylength] for every byte, in order. The same
// pass scrambles and descrambles. An empty key leaves the bytes as they are.
// b := b XOR key[next() mod keylength] for every byte, in order. The same
// pass scrambles and descrambles. An empty key leaves the bytes as they are.
// A quarter of a megabyte a byte at a time, over buffers of the file's
// fixed sizes: the fuzz builds leave this one loop without coverage and
// sanitizer probes, which would take most of a run.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#endif
inline void
ScrambleBlock(uint8_t* data, size_t size, ScrambleGenerator& gen, std::string_view key) {
  if (key.empty()) return;
  const uint8_t* table = ScrambleKeyTable(key);
  // Eight bytes at a time: eight generators, each eight steps ahead of the
  // one before (the same affine step taken eight times), give the same
  // stream without waiting on one multiplication a byte.
  constexpr uint32_t kMul = 214013u, kAdd = 2531011u;
  constexpr uint32_t kMul8 = [] {
    uint32_t m = 1;
    for (int k = 0; k < 8; ++k) m *= kMul;
    return m;
  }();
  constexpr uint32_t kAdd8 = [] {
    uint32_t a = 0;
    for (int k = 0; k < 8; ++k) a = a * kMul + kAdd;
    return a;
  }();
  uint32_t state = gen.state;
  size_t i = 0;
  if (size >= 8) {
    uint32_t lane[8];
    uint32_t x = state;
    for (uint32_t& l : lane) l = x = x * kMul + kAdd;
    for (; i + 8 <= size; i += 8) {
      for (int j = 0; j < 8; ++j) data[i + j] ^= table[(lane[j] >> 16) & 0x7FFF];
      state = lane[7];
      for (uint32_t& l : lane) l = l * kMul8 + kAdd8;
    }
  }
  for (; i < size; ++i) {
    state = state * kMul + kAdd;
    data[i] ^= table[(state >> 16) & 0x7FFF];
  }
  gen.state = state;
}

}  // namespace vok::save

// LZSS: arbitrary streams decode within their bounds; arbitrary data round
// trips through the encoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/lzss.h"
#include "archive/lzss_encode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vok::archive;
  // As a stream, into a buffer sized by its first byte (often too small).
  const size_t capacity = size ? data[0] * 97u : 0;
  std::vector<uint8_t> out(capacity);
  const int64_t n = DecodeLzss(out.data(), out.size(), data, size);
  if (n < 0 || static_cast<size_t>(n) > capacity) __builtin_trap();
  // As plain data.
  const std::vector<uint8_t> packed = EncodeLzss(data, size);
  std::vector<uint8_t> back(size + 18);
  const int64_t m = DecodeLzss(back.data(), back.size(), packed.data(), packed.size());
  if (m != static_cast<int64_t>(size)) __builtin_trap();
  for (size_t i = 0; i < size; ++i) {
    if (back[i] != data[i]) __builtin_trap();
  }
  return 0;
}

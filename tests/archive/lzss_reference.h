// Two decoders that the picture decoder must agree with byte for byte: the
// plain one through the 4,096-byte ring, and a wide one that copies matches
// 16 bytes at a time and repeats a short-distance match by one byte shuffle
// (the yardstick for the decoder's speed). Shared by the tests and the
// benchmark.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/lzss.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VOK_LZSS_WIDE_REFERENCE 1
#endif

namespace vok::archive::testing {

// Byte by byte through the ring, as the format is defined.
inline int64_t DecodeLzssThroughRing(uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
  uint8_t ring[kLzssRingSize] = {};
  unsigned r = kLzssStart;
  unsigned flags = 0;
  size_t in = 0, out = 0;
  while (out < capacity) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= n) break;
      flags = src[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= n) break;
      dst[out++] = ring[r] = src[in++];
      r = (r + 1) & (kLzssRingSize - 1);
      continue;
    }
    if (n - in < 2) break;
    const unsigned position = src[in] | ((src[in + 1] & 0xF0u) << 4);
    const size_t length =
        std::min<size_t>((src[in + 1] & 0x0Fu) + kLzssThreshold + 1, capacity - out);
    in += 2;
    for (size_t k = 0; k < length; ++k) {
      const uint8_t c = ring[(position + k) & (kLzssRingSize - 1)];
      dst[out++] = ring[r] = c;
      r = (r + 1) & (kLzssRingSize - 1);
    }
  }
  return static_cast<int64_t>(out);
}

#ifdef VOK_LZSS_WIDE_REFERENCE

inline bool WideReferenceRuns() { return __builtin_cpu_supports("ssse3"); }

// Straight from dst: a match is the output (ring write position - match
// position) mod 4,096 bytes back (0 meaning 4,096), zero before the output
// reaches that far. Matches 16 bytes back or more move in two 16-byte
// copies; shorter ones are one shuffle of the 16 bytes before, each output
// byte k taking byte k mod distance. Whenever 32 bytes of room are left it
// takes the wide path, and so may write up to 31 bytes past the count that
// it returns.
__attribute__((target("ssse3"))) inline int64_t DecodeLzssReference(uint8_t* dst, size_t capacity,
                                                                    const uint8_t* src, size_t n) {
  static const auto kPatterns = [] {
    struct {
      uint8_t first[16][16], second[16][16];
    } t{};
    for (int d = 1; d < 16; ++d) {
      for (int k = 0; k < 16; ++k) {
        t.first[d][k] = static_cast<uint8_t>(k % d);
        t.second[d][k] = static_cast<uint8_t>((k + 16) % d);
      }
    }
    return t;
  }();
  unsigned flags = 0;
  size_t in = 0, out = 0;
  while (out < capacity) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= n) break;
      flags = src[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= n) break;
      dst[out++] = src[in++];
      continue;
    }
    if (n - in < 2) break;
    const unsigned position = src[in] | ((src[in + 1] & 0xF0u) << 4);
    const size_t length = (src[in + 1] & 0x0Fu) + kLzssThreshold + 1;
    in += 2;
    const unsigned back =
        (kLzssStart + static_cast<unsigned>(out) - position) & (kLzssRingSize - 1);
    const size_t distance = back == 0 ? kLzssRingSize : back;
    if (distance <= out && capacity - out >= 32) {
      uint8_t* p = dst + out;
      const uint8_t* s = p - distance;
      if (distance >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)));
      } else {
        // The load reaches past p into bytes not yet written; the shuffle
        // takes only the first `distance` of them.
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_shuffle_epi8(before, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                      kPatterns.first[distance]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16),
                         _mm_shuffle_epi8(before, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                      kPatterns.second[distance]))));
      }
      out += length;
      continue;
    }
    const size_t count = std::min(length, capacity - out);
    for (size_t k = 0; k < count; ++k, ++out) dst[out] = out >= distance ? dst[out - distance] : 0;
  }
  return static_cast<int64_t>(out);
}

#endif

}  // namespace vok::archive::testing

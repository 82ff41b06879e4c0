#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

#include "archive/image.h"
#include "archive/messages.h"
#include "core/report.h"
#include "platform/files.h"
#include "platform/memory.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VOK_LZSS_SHUFFLE 1
#endif

namespace vok::archive {

namespace {

constexpr unsigned kRingMask = kLzssRingSize - 1;

// Every byte that goes into the ring also goes to dst, so a match at ring
// position p, with the ring written next at r, is the output from
// (r - p) mod 4,096 bytes back, where 0 means 4,096 back (the byte about to
// be overwritten); before the output reaches that far back, the ring still
// reads as zero. Decoding straight from dst lets a match move in a few wide
// copies instead of byte by byte through the ring.
inline size_t MatchDistance(size_t out, unsigned position) {
  const unsigned d = (static_cast<unsigned>(kLzssStart + out) - position) & kRingMask;
  return d == 0 ? kLzssRingSize : d;
}

// A fast match copy writes 32 bytes whatever the match's length. It runs
// only with that much room in dst and with enough input left that the tokens
// after it produce at least 32 bytes more: whatever it writes beyond the
// match is overwritten before decoding ends, and dst past the count returned
// is never touched.
constexpr size_t kCopyReach = 32;
constexpr size_t kInputLeft = 48;

template <size_t N>
inline void Copy(uint8_t* to, const uint8_t* from) {
  std::memcpy(to, from, N);
}

// Copies a match of at most 18 bytes from `distance` bytes back, in 8- and
// 16-byte moves. A distance under 8 repeats a pattern: the first eight bytes
// are built so that the source ends at least eight bytes back, a multiple of
// the distance, and the rest goes eight bytes at a time.
struct PortableCopy {
  static void Match(uint8_t* p, size_t distance) {
    const uint8_t* s = p - distance;
    if (distance >= 16) {
      Copy<16>(p, s);
      Copy<16>(p + 16, s + 16);
      return;
    }
    if (distance < 8) {
      static constexpr int kAhead[8] = {0, 1, 2, 1, 0, 4, 4, 4};
      static constexpr int kBack[8] = {0, 0, 0, -1, -4, 1, 2, 3};
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
      p[3] = s[3];
      s += kAhead[distance];
      Copy<4>(p + 4, s);
      s -= kBack[distance];
    } else {
      Copy<8>(p, s);
      s += 8;
    }
    Copy<8>(p + 8, s);
    Copy<8>(p + 16, s + 8);
  }
};

#ifdef VOK_LZSS_SHUFFLE
// A distance under 16 is one byte shuffle of the 16 bytes from the source
// on (byte k of the match is byte k mod distance of them; the load reaches
// into bytes not yet written, which the shuffle never picks).
struct ShuffleCopy {
  struct Patterns {
    uint8_t first[16][16];
    uint8_t second[16][16];
  };
  static constexpr Patterns kPatterns = [] {
    Patterns t{};
    for (int d = 1; d < 16; ++d) {
      for (int k = 0; k < 16; ++k) {
        t.first[d][k] = static_cast<uint8_t>(k % d);
        t.second[d][k] = static_cast<uint8_t>((k + 16) % d);
      }
    }
    return t;
  }();

  [[gnu::target("ssse3")]] static void Match(uint8_t* p, size_t distance) {
    const auto* s = reinterpret_cast<const __m128i*>(p - distance);
    auto* d = reinterpret_cast<__m128i*>(p);
    if (distance >= 16) {
      _mm_storeu_si128(d, _mm_loadu_si128(s));
      _mm_storeu_si128(d + 1, _mm_loadu_si128(s + 1));
      return;
    }
    const __m128i from = _mm_loadu_si128(s);
    const auto* first = reinterpret_cast<const __m128i*>(kPatterns.first[distance]);
    const auto* second = reinterpret_cast<const __m128i*>(kPatterns.second[distance]);
    _mm_storeu_si128(d, _mm_shuffle_epi8(from, _mm_loadu_si128(first)));
    _mm_storeu_si128(d + 1, _mm_shuffle_epi8(from, _mm_loadu_si128(second)));
  }
};
#endif

template <class Copier>
[[gnu::always_inline]] inline int64_t DecodeWith(uint8_t* dst, size_t capacity, const uint8_t* src,
                                                 size_t n) {
  unsigned flags = 0;
  size_t in = 0;
  size_t out = 0;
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
    const unsigned lo = src[in];
    const unsigned hi = src[in + 1];
    in += 2;
    const size_t distance = MatchDistance(out, lo | ((hi & 0xF0u) << 4));
    const size_t length = (hi & 0x0Fu) + kLzssThreshold + 1;
    if (distance <= out && capacity - out >= kCopyReach && n - in >= kInputLeft) {
      Copier::Match(dst + out, distance);
      out += length;
      continue;
    }
    // Near the start (the ring's zeros), the end of the input or the end of
    // dst: byte by byte, each read before the write it may overlap.
    const size_t count = std::min(length, capacity - out);
    for (size_t k = 0; k < count; ++k, ++out) dst[out] = out >= distance ? dst[out - distance] : 0;
  }
  return static_cast<int64_t>(out);
}

int64_t DecodePortable(uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
  return DecodeWith<PortableCopy>(dst, capacity, src, n);
}

#ifdef VOK_LZSS_SHUFFLE
[[gnu::target("ssse3")]] int64_t DecodeShuffled(uint8_t* dst, size_t capacity, const uint8_t* src,
                                                size_t n) {
  return DecodeWith<ShuffleCopy>(dst, capacity, src, n);
}
#endif

using Decoder = int64_t (*)(uint8_t*, size_t, const uint8_t*, size_t);

Decoder DecoderOn(LzssPath path) {
#ifdef VOK_LZSS_SHUFFLE
  if (path == LzssPath::Shuffle) return DecodeShuffled;
#endif
  return path == LzssPath::Portable ? DecodePortable : nullptr;
}

}  // namespace

bool LzssPathRuns(LzssPath path) {
#ifdef VOK_LZSS_SHUFFLE
  if (path == LzssPath::Shuffle) return __builtin_cpu_supports("ssse3");
#endif
  return DecoderOn(path) != nullptr;
}

int64_t DecodeLzssOn(LzssPath path, uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
  return LzssPathRuns(path) ? DecoderOn(path)(dst, capacity, src, n) : -1;
}

int64_t DecodeLzss(uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
  static const Decoder decode =
      DecoderOn(LzssPathRuns(LzssPath::Shuffle) ? LzssPath::Shuffle : LzssPath::Portable);
  return decode(dst, capacity, src, n);
}

int64_t DecodeLzssFile(std::string_view name, uint8_t* dst, size_t capacity) {
  // The name comes from the script or a save file.
  auto file = platform::OpenGameDataFile(name);
  if (!file) {
    core::ReportError(FormatMessage(kMsgCannotOpenForDecoding, name));
    return -1;
  }
  // Only the bytes read are decoded, so the block needs no clearing.
  auto* block = static_cast<uint8_t*>(platform::AllocUncleared(kDecodeBufferSize));
  if (!block) {
    core::ReportError(kMsgNoDecodeMemory);
    return -1;
  }
  // A file larger than the block is read as far as the block goes.
  const int64_t size = std::clamp<int64_t>(file->Size(), 0, kDecodeBufferSize);
  const int64_t got = std::max<int64_t>(file->Read(block, size), 0);
  file.reset();
  const int64_t count = DecodeLzss(dst, capacity, block, static_cast<size_t>(got));
  platform::FreeBlock(block);
  return count;
}

}  // namespace vok::archive

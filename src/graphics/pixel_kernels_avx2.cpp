// The AVX2 kernels: 32-byte registers. This source alone is compiled for
// AVX2 and is only entered when the processor reports it.
#include "graphics/pixel_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__AVX2__)
#include <immintrin.h>

#include "graphics/transitions.h"

namespace vok::graphics {
namespace {

// For each 16-byte lane of a run of three registers (96 bytes from a
// pixel's start): the offset of the first pixel start at or before the
// lane, and for each byte of the lane the first byte of its pixel, counted
// from there. Every lane's bytes lie in 16 bytes from that pixel start.
struct LaneSpread {
  int start[6];
  uint8_t index[6][16];
};
constexpr LaneSpread MakeLaneSpread() {
  LaneSpread t{};
  for (int lane = 0; lane < 6; ++lane) {
    t.start[lane] = 16 * lane - 16 * lane % 3;
    for (int i = 0; i < 16; ++i) {
      const int at = 16 * lane + i;
      t.index[lane][i] = static_cast<uint8_t>(at - at % 3 - t.start[lane]);
    }
  }
  return t;
}
constexpr LaneSpread kLaneSpread = MakeLaneSpread();

struct Avx2 {
  using Reg = __m256i;
  static constexpr int kBytes = 32;
  static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const Reg*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<Reg*>(p), v); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Set8(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static Reg Set16(int16_t v) { return _mm256_set1_epi16(v); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  static Reg Eq8(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  // Byte i of the result is byte i - n of x, reaching into the end of prev
  // (the byte shifts work per 128-bit half, so the halves are realigned).
  template <int n>
  static Reg Up(Reg x, Reg prev) {
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(prev, x, 0x21), 16 - n);
  }
  // m ? a : b bytewise, m being 0 or 0xFF in each byte.
  static Reg Select(Reg m, Reg a, Reg b) { return _mm256_blendv_epi8(b, a, m); }
  static bool Any(Reg v) { return _mm256_movemask_epi8(v) != 0; }
  // Bit i is the top bit of byte i, and back: byte i is 0xFF where bit i
  // is set.
  static uint32_t Bits(Reg v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
  static Reg FromBits(uint32_t bits) {
    const Reg spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(bits)),
        _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
    const Reg bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
  }
  // Widening and packing both work per 128-bit half; Pack16 undoes
  // Lo16 / Hi16, which is all the kernels need.
  static Reg Lo16(Reg v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static Reg Hi16(Reg v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  static Reg Pack16(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
  static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
  static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
  static Reg Mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
  template <int n>
  static Reg Shr16(Reg a) {
    return _mm256_srli_epi16(a, n);
  }
  static Reg Max16(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
  static Reg Gt16(Reg a, Reg b) { return _mm256_cmpgt_epi16(a, b); }
  template <int n>
  static Reg Shl16(Reg a) {
    return _mm256_slli_epi16(a, n);
  }
  static Reg MulHiU16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
  static Reg Add8(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static Reg AddSat8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
  static Reg SubSat8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
  static Reg Min8(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
  // (a * alpha + b * (256 - alpha)) >> 8 per byte for alpha in 1-255,
  // `weights` holding alpha and 256 - alpha in the bytes of each 16-bit
  // lane: with a and b taken 128 down as signed bytes, each pair's
  // multiply-add is the sum less 32,768, in -32,768 to 32,512, so it
  // neither saturates nor loses a bit, and its high byte is the result
  // less 128.
  static Reg Fade(Reg a, Reg b, Reg weights) {
    const Reg bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const Reg sa = _mm256_xor_si256(a, bias);
    const Reg sb = _mm256_xor_si256(b, bias);
    const Reg lo =
        _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(sa, sb)), 8);
    const Reg hi =
        _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(sa, sb)), 8);
    return _mm256_xor_si256(_mm256_packs_epi16(lo, hi), bias);
  }
  // The three registers of bytes from p (a pixel's start) with each
  // pixel's first byte over its three bytes: each lane is loaded from the
  // pixel start at or before it and shuffled. Reads only p to p + 95, all
  // before anything is stored.
  static constexpr bool kSpreadsFirstBytes = true;
  static bool SpreadFirstBytes(const uint8_t* p, Reg out[3]) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      const Reg v =
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + kLaneSpread.start[2 * j + 1]),
                              reinterpret_cast<const __m128i*>(p + kLaneSpread.start[2 * j]));
      const Reg pattern =
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(kLaneSpread.index[2 * j + 1]),
                              reinterpret_cast<const __m128i*>(kLaneSpread.index[2 * j]));
      out[j] = _mm256_shuffle_epi8(v, pattern);
    }
    return true;
  }
  // The bottom row of a 2-pixel mosaic: each pair of pixels takes its
  // first pixel's colour. Writes whole pairs of `bytes` from the start and
  // returns how many; each 16-byte store covers two pairs and the first
  // four bytes of the next, as they will be, and reads only source bytes
  // at or past the store (so d may be s).
  static size_t PairRow(uint8_t* d, const uint8_t* s, size_t bytes) {
    const __m128i pattern = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 6, 7, 8, 6, 7, 8, 12, 13, 14, 12);
    size_t o = 0;
    for (; o + 16 <= bytes; o += 12) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm_shuffle_epi8(v, pattern));
    }
    return o;
  }
};

using V = Avx2;
#include "graphics/pixel_kernels_simd.inc"

}  // namespace

const PixelKernels* Avx2Kernels() { return &kKernels; }

}  // namespace vok::graphics

#else

namespace vok::graphics {
const PixelKernels* Avx2Kernels() { return nullptr; }
}  // namespace vok::graphics

#endif

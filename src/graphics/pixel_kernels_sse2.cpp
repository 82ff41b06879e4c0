// The SSE2 kernels: 16-byte registers, on every x86-64 processor (and on
// WebAssembly's vectors).
#include "graphics/pixel_kernels.h"

#ifdef VOK_SSE2_PATH
#include <emmintrin.h>

#include "graphics/transitions.h"

namespace vok::graphics {
namespace {

struct Sse2 {
  using Reg = __m128i;
  static constexpr int kBytes = 16;
  static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const Reg*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<Reg*>(p), v); }
  static Reg Zero() { return _mm_setzero_si128(); }
  static Reg Set8(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static Reg Set16(int16_t v) { return _mm_set1_epi16(v); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
  static Reg Eq8(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  // Byte i of the result is byte i - n of x, reaching into the end of prev.
  template <int n>
  static Reg Up(Reg x, Reg prev) {
    return _mm_or_si128(_mm_slli_si128(x, n), _mm_srli_si128(prev, 16 - n));
  }
  // m ? a : b bytewise, m being 0 or 0xFF in each byte.
  static Reg Select(Reg m, Reg a, Reg b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  static bool Any(Reg v) { return _mm_movemask_epi8(v) != 0; }
  // Bit i is the top bit of byte i, and back: byte i is 0xFF where bit i
  // is set.
  static uint32_t Bits(Reg v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
  static Reg FromBits(uint32_t bits) {
    Reg v = _mm_cvtsi32_si128(static_cast<int>(bits));
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    const Reg bit = _mm_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
    return _mm_cmpeq_epi8(_mm_and_si128(v, bit), bit);
  }
  static Reg Lo16(Reg v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static Reg Hi16(Reg v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  static Reg Pack16(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
  static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
  static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
  static Reg Mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
  template <int n>
  static Reg Shr16(Reg a) {
    return _mm_srli_epi16(a, n);
  }
  template <int n>
  static Reg Shl16(Reg a) {
    return _mm_slli_epi16(a, n);
  }
  static Reg MulHiU16(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
  static Reg AddSat8(Reg a, Reg b) { return _mm_adds_epu8(a, b); }
  static Reg SubSat8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
  // (a * alpha + b * (256 - alpha)) >> 8 per byte for alpha in 1-255,
  // `weights` holding alpha and 256 - alpha in the bytes of each 16-bit
  // lane. The even and the odd bytes are weighted apart, in place: each
  // sum fits 16 unsigned bits (at most 255 * 256), so its bits 8-15 are
  // the result, shifted down for the even byte and kept for the odd one.
  static Reg Fade(Reg a, Reg b, Reg weights) {
    const Reg lowByte = _mm_set1_epi16(0xFF);
    const Reg wa = _mm_and_si128(weights, lowByte);
    const Reg wb = _mm_srli_epi16(weights, 8);
    const Reg even = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, lowByte), wa),
                                   _mm_mullo_epi16(_mm_and_si128(b, lowByte), wb));
    const Reg odd = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(a, 8), wa),
                                  _mm_mullo_epi16(_mm_srli_epi16(b, 8), wb));
    return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(lowByte, odd));
  }
  // The narrow blur is the shared code's.
  static bool BlurNarrow(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int, int, int, int, int,
                         uint16_t, int) {
    return false;
  }
  // SSE2 has no byte shuffle: the rule wipe spreads pixels by the shared
  // code's shifts.
  static size_t RuleWipeRuns(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t,
                             int64_t) {
    return 0;
  }
  // The bottom row of a 2-pixel mosaic: each pair of pixels takes its
  // first pixel's colour. Writes whole pairs of `bytes` from the start and
  // returns how many; each 16-byte store covers two pairs and the first
  // four bytes of the next, as they will be (the pairs' first pixels, and
  // the same shifted on by a pixel), and reads only source bytes at or
  // past the store (so d may be s).
  static size_t PairRow(uint8_t* d, const uint8_t* s, size_t bytes) {
    const Reg firstPixels = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, -1, -1, -1, 0);
    size_t o = 0;
    for (; o + 16 <= bytes; o += 12) {
      const Reg v = _mm_and_si128(Load(s + o), firstPixels);
      Store(d + o, _mm_or_si128(v, _mm_slli_si128(v, 3)));
    }
    return o;
  }
};

using V = Sse2;
#include "graphics/pixel_kernels_simd.inc"

}  // namespace

const PixelKernels* Sse2Kernels() { return &kKernels; }

}  // namespace vok::graphics

#else

namespace vok::graphics {
const PixelKernels* Sse2Kernels() { return nullptr; }
}  // namespace vok::graphics

#endif

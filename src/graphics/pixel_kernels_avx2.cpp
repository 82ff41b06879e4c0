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

// The narrow box blur (taps = 2r + 1 <= 257, with a multiply-high
// `multiplier` and `shift` that divide exactly every sum up to 255 * taps)
// four rows at a time: each 128-bit lane runs one row's 16-bit running sums
// T (T[3 + q] is the sum of the row's bytes q, q - 3, q - 6, ..., kept
// modulo 2^16), eight bytes a step, each step's carry from the step before
// being one shuffle. The window of byte i is then T[i + up] - T[i + down]
// plus the centre byte once for each column off the row: zeros before T
// and each channel's total repeated after it stand for the columns beyond
// either end, and the count of such columns is a table per byte of the
// rectangle, the same for every row. Every sum stays below 65,536.
struct PairedBlur {
  int64_t n, pad, up, down, begin, end, interiorBegin, interiorEnd;
  const uint16_t* outside;  // per byte of the rectangle's row, from begin
  uint16_t multiplier;
  int shift;
};

// The byte shuffle that takes 16-bit entries 0, 1, 2 of each lane to
// entries `first` to first + 15 of the channels in turn (entry e taking
// entry e % 3).
__m256i RepeatedTotals(int first) {
  alignas(32) uint8_t bytes[32];
  for (int e = 0; e < 16; ++e) {
    bytes[2 * e] = static_cast<uint8_t>(2 * ((first + e) % 3));
    bytes[2 * e + 1] = static_cast<uint8_t>(2 * ((first + e) % 3) + 1);
  }
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// One output row from its running sums t (whose padding after the sums
// this fills in).
void BlurOutputRow(const PairedBlur& b, uint8_t* __restrict out, const uint8_t* __restrict in,
                   uint16_t* __restrict t) {
  const int64_t up = b.up, down = b.down, begin = b.begin, end = b.end;
  const int64_t interiorBegin = b.interiorBegin, interiorEnd = b.interiorEnd;
  const uint16_t* __restrict outside = b.outside;
  const uint16_t multiplier = b.multiplier;
  const int shift = b.shift;
  {
    // The three totals (and the entry after them, unused) in both lanes,
    // shuffled into 48 entries of the channels in turn, stored as often as
    // the padding needs (the buffer has room for the last 48).
    const __m256i totals =
        _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + b.n)));
    uint16_t* after = t + 3 + b.n;
    const __m256i repeated[3] = {_mm256_shuffle_epi8(totals, RepeatedTotals(0)),
                                 _mm256_shuffle_epi8(totals, RepeatedTotals(16)),
                                 _mm256_shuffle_epi8(totals, RepeatedTotals(32))};
    for (int64_t j = 0; j < b.pad; j += 48) {
      for (int k = 0; k < 3; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(after + j + 16 * k), repeated[k]);
      }
    }
  }
  const __m256i magic = _mm256_set1_epi16(static_cast<int16_t>(multiplier));
  const __m256i scale =
      _mm256_set1_epi16(static_cast<int16_t>(1 << (16 - (shift > 0 ? shift : 1))));
  auto quotient = [&](__m256i sum) {
    const __m256i q = _mm256_mulhi_epu16(sum, magic);
    return shift > 0 ? _mm256_mulhi_epu16(q, scale) : q;
  };
  auto window = [&](int64_t i) {
    return _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + up)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + down)));
  };
  auto withOutside = [&](int64_t i) {
    const __m256i centre =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    const __m256i count =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(outside + (i - begin)));
    return _mm256_add_epi16(window(i), _mm256_mullo_epi16(centre, count));
  };
  auto store16 = [&](int64_t i, __m256i q) {
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
  };
  int64_t i = begin;
  for (; i < interiorBegin && i + 16 <= end; i += 16) store16(i, quotient(withOutside(i)));
  for (; i + 32 <= interiorEnd; i += 32) {
    const __m256i q0 = quotient(window(i));
    const __m256i q1 = quotient(window(i + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(q0, q1), 0xD8));
  }
  for (; i + 16 <= end; i += 16) store16(i, quotient(withOutside(i)));
  for (; i < end; ++i) {
    const uint32_t sum =
        static_cast<uint16_t>(t[i + up] - t[i + down]) + uint32_t{outside[i - begin]} * in[i];
    out[i] = static_cast<uint8_t>(((sum * multiplier) >> 16) >> shift);
  }
}

// The running sums of four rows' runs of n bytes into t[0] to t[3] (from
// index 3; 0 to 2 hold zeros): two pairs of rows, whose carries are two
// independent chains.
void BlurQuadSums(const uint8_t* const* runs, uint16_t* const* t, int64_t n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i carryLanes =
      _mm256_setr_epi8(10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 10, 11, 12,
                       13, 14, 15, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13);
  const uint8_t* __restrict r0 = runs[0];
  const uint8_t* __restrict r1 = runs[1];
  const uint8_t* __restrict r2 = runs[2];
  const uint8_t* __restrict r3 = runs[3];
  uint16_t* __restrict t0 = t[0];
  uint16_t* __restrict t1 = t[1];
  uint16_t* __restrict t2 = t[2];
  uint16_t* __restrict t3 = t[3];
  // The first step of each 8-entry scan and the widening in one: a byte
  // shuffle pairs each byte with the one three before it (with zero for
  // the first three of the eight, whose earlier bytes the carry holds), and
  // a multiply-add by ones sums the pairs.
  const __m256i pairLo = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, 0, 4, 1, 5, 2, 6, 3, 7, 4, 0, -1,
                                          1, -1, 2, -1, 3, 0, 4, 1, 5, 2, 6, 3, 7, 4);
  const __m256i pairHi =
      _mm256_setr_epi8(8, -1, 9, -1, 10, -1, 11, 8, 12, 9, 13, 10, 14, 11, 15, 12, 8, -1, 9, -1, 10,
                       -1, 11, 8, 12, 9, 13, 10, 14, 11, 15, 12);
  const __m256i ones = _mm256_set1_epi8(1);
  __m256i carryA = zero, carryB = zero;
  auto scan = [&](__m256i bytes, __m256i pairs, __m256i carry) {
    __m256i x = _mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, pairs), ones);
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 12));
    // Lane j continues the channel of lane 5 + j % 3 of the step before.
    return _mm256_add_epi16(x, _mm256_shuffle_epi8(carry, carryLanes));
  };
  auto put = [](uint16_t* p, __m256i x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); };
  int64_t q = 0;
  for (; q + 16 <= n; q += 16) {
    const __m256i bytesA = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r1 + q),
                                               reinterpret_cast<const __m128i*>(r0 + q));
    const __m256i bytesB = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r3 + q),
                                               reinterpret_cast<const __m128i*>(r2 + q));
    // Whole registers are stored: the rows of the low lanes take their
    // eight entries with the other row's eight after them, which the next
    // store overwrites (the last ones land in the padding after the sums,
    // filled in later); the rows of the high lanes take both steps' high
    // lanes at once.
    const __m256i lowA = scan(bytesA, pairLo, carryA);
    const __m256i lowB = scan(bytesB, pairLo, carryB);
    put(t0 + 3 + q, lowA);
    put(t2 + 3 + q, lowB);
    carryA = scan(bytesA, pairHi, lowA);
    carryB = scan(bytesB, pairHi, lowB);
    put(t0 + 11 + q, carryA);
    put(t2 + 11 + q, carryB);
    put(t1 + 3 + q, _mm256_permute2x128_si256(lowA, carryA, 0x31));
    put(t3 + 3 + q, _mm256_permute2x128_si256(lowB, carryB, 0x31));
  }
  for (; q < n; ++q) {
    t0[q + 3] = static_cast<uint16_t>(t0[q] + r0[q]);
    t1[q + 3] = static_cast<uint16_t>(t1[q] + r1[q]);
    t2[q + 3] = static_cast<uint16_t>(t2[q] + r2[q]);
    t3[q + 3] = static_cast<uint16_t>(t3[q] + r3[q]);
  }
}

// False, and nothing drawn, when the buffers cannot be had.
bool BlurRowsPaired(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows,
                    int width, int x0, int x1, int radius, uint16_t multiplier, int shift) {
  const int64_t r = radius;
  const int64_t lo = x0 - r < 0 ? 0 : x0 - r;
  const int64_t hi = x1 - 1 + r > width - 1 ? width - 1 : x1 - 1 + r;
  PairedBlur b;
  b.n = (hi - lo + 1) * 3;
  b.pad = 3 * r;
  b.up = b.pad - 3 * lo + 3;
  b.down = -b.pad - 3 * lo;
  b.begin = int64_t{x0} * 3;
  b.end = int64_t{x1} * 3;
  // Interior pixels, whose window lies in the row, need no count.
  const int64_t first = x0 > r ? x0 : r;
  const int64_t last = x1 - 1 < width - 1 - r ? x1 - 1 : width - 1 - r;
  b.interiorBegin = first <= last ? first * 3 : b.end;
  b.interiorEnd = first <= last ? (last + 1) * 3 : b.end;
  b.multiplier = multiplier;
  b.shift = shift;
  const int64_t rowEntries = b.pad + 3 + b.n + b.pad + 48;
  auto* buffer = static_cast<uint16_t*>(
      __builtin_malloc(static_cast<size_t>(4 * rowEntries + (b.end - b.begin) + 16) * 2));
  if (!buffer) return false;
  uint16_t* sums[4];
  for (int k = 0; k < 4; ++k) {
    sums[k] = buffer + k * rowEntries + b.pad;
    for (int64_t j = -b.pad; j < 3; ++j) sums[k][j] = 0;
  }
  uint16_t* const outside = buffer + 4 * rowEntries;
  for (int64_t px = x0; px < x1; ++px) {
    const auto count = static_cast<uint16_t>((px < r ? r - px : 0) +
                                             (px + r > width - 1 ? px + r - (width - 1) : 0));
    uint16_t* entry = outside + 3 * (px - x0);
    entry[0] = entry[1] = entry[2] = count;
  }
  b.outside = outside;
  for (int m = 0; m < rows; m += 4) {
    // Past the last row, the last row again (its sums unused).
    const uint8_t* runs[4];
    for (int k = 0; k < 4; ++k) runs[k] = s + (m + k < rows ? m + k : rows - 1) * sStride + lo * 3;
    BlurQuadSums(runs, sums, b.n);
    for (int k = 0; k < 4 && m + k < rows; ++k) {
      BlurOutputRow(b, d + (m + k) * dStride, s + (m + k) * sStride, sums[k]);
    }
  }
  __builtin_free(buffer);
  return true;
}

// Each register's shuffle of a run of the rule wipe: its two lanes' index
// rows of kLaneSpread side by side.
struct RunSpread {
  alignas(32) uint8_t pattern[3][32];
};
constexpr RunSpread MakeRunSpread() {
  RunSpread t{};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 16; ++i) {
      t.pattern[j][i] = kLaneSpread.index[2 * j][i];
      t.pattern[j][16 + i] = kLaneSpread.index[2 * j + 1][i];
    }
  }
  return t;
}
constexpr RunSpread kRunSpread = MakeRunSpread();

// The rule wipe over whole runs of 32 pixels (96 bytes), `distance`
// taking rule bytes r to c = r - t held at 0 from below by one saturating
// step; returns the pixels done. c is held at 51 from above, where the
// pixel is b alone (a select); below it, with g = 5c, each byte is
//   ((a * (256 - g)) >> 8) + ((b * g) >> 8)
//     = a + floor(-5 * a * c / 256) + floor(5 * b * c / 256),
// both products x * c (at most 255 * 51) coming from a byte multiply-add
// of the pixel bytes with c in the even or the odd byte of each 16-bit
// lane (so the bytes need no unpacking), and floor(+-5p / 256) being the
// high half of p * +-1280, signed for the negative one. The two floors
// sum to between -a and 255 - a, so adding them to a's 16-bit lanes, the
// odd ones a byte up, neither borrows nor carries between the bytes.
// Each pixel's c is spread over its three bytes by a lane shuffle.
//
// The spread distances of the next run are worked out while the current
// one is blended, so that the chain from the rule bytes to the weights
// overlaps the blend. Every rule byte of a run is read before the run
// before it is stored, and its a and b bytes before its own stores, so d
// may be a, b or the rule.
template <class Distance>
size_t RuleWipeRuns(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* rule,
                    size_t pixels, Distance distance) {
  if (pixels < 32) return 0;
  const __m256i edge = _mm256_set1_epi8(51);
  const __m256i lowByte = _mm256_set1_epi16(0xFF);
  const __m256i up = _mm256_set1_epi16(1280);
  const __m256i down = _mm256_set1_epi16(-1280);
  auto spreadOf = [&](const uint8_t* r, __m256i out[3]) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      const __m256i bytes =
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r + kLaneSpread.start[2 * j + 1]),
                              reinterpret_cast<const __m128i*>(r + kLaneSpread.start[2 * j]));
      out[j] = _mm256_shuffle_epi8(
          _mm256_min_epu8(distance(bytes), edge),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunSpread.pattern[j])));
    }
  };
  __m256i next[3];
  spreadOf(rule, next);
  size_t px = 0;
  for (; px + 32 <= pixels; px += 32) {
    const size_t o = px * 3;
    const __m256i c[3] = {next[0], next[1], next[2]};
    if (px + 64 <= pixels) spreadOf(rule + o + 96, next);
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      const size_t at = o + 32 * static_cast<size_t>(j);
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
      const __m256i cEven = _mm256_and_si256(c[j], lowByte);
      const __m256i cOdd = _mm256_andnot_si256(lowByte, c[j]);
      const __m256i even =
          _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_maddubs_epi16(va, cEven), down),
                           _mm256_mulhi_epu16(_mm256_maddubs_epi16(vb, cEven), up));
      const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_maddubs_epi16(va, cOdd), down),
                                           _mm256_mulhi_epu16(_mm256_maddubs_epi16(vb, cOdd), up));
      const __m256i soft = _mm256_add_epi16(_mm256_add_epi16(va, even), _mm256_slli_epi16(odd, 8));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + at),
                          _mm256_blendv_epi8(soft, vb, _mm256_cmpeq_epi8(c[j], edge)));
    }
  }
  return px;
}

// The whole runs of a row of the rule wipe for thresholds from -50 to 254.
size_t RuleWipeRunsAt(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* rule,
                      size_t pixels, int64_t t) {
  if (t >= 0) {
    const __m256i above = _mm256_set1_epi8(static_cast<char>(t));
    return RuleWipeRuns(d, a, b, rule, pixels,
                        [&](__m256i r) { return _mm256_subs_epu8(r, above); });
  }
  const __m256i below = _mm256_set1_epi8(static_cast<char>(-t));
  return RuleWipeRuns(d, a, b, rule, pixels, [&](__m256i r) { return _mm256_adds_epu8(r, below); });
}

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
  template <int n>
  static Reg Shl16(Reg a) {
    return _mm256_slli_epi16(a, n);
  }
  static Reg MulHiU16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
  static Reg AddSat8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
  static Reg SubSat8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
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
  static bool BlurNarrow(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride,
                         int rows, int width, int x0, int x1, int radius, uint16_t multiplier,
                         int shift) {
    return BlurRowsPaired(d, dStride, s, sStride, rows, width, x0, x1, radius, multiplier, shift);
  }
  static size_t RuleWipeRuns(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* rule,
                             size_t pixels, int64_t t) {
    return RuleWipeRunsAt(d, a, b, rule, pixels, t);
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

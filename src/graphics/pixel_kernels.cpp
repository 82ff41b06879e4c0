#include "graphics/pixel_kernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "graphics/transitions.h"

namespace vok::graphics {
namespace {

using Colour = KernelColour;

bool Is(const uint8_t* p, Colour k) { return p[0] == k.b && p[1] == k.g && p[2] == k.r; }

void KeyedRows(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int64_t w,
               int64_t h, Colour key) {
  // After w pixels the pointers stand at the end of the run, so the rest of the stride takes them
  // to the next row's first pixel.
  const ptrdiff_t dSkip = dStride - static_cast<ptrdiff_t>(w) * 3;
  const ptrdiff_t sSkip = sStride - static_cast<ptrdiff_t>(w) * 3;
  for (int64_t row = 0; row < h; ++row) {
    for (int64_t col = 0; col < w; ++col, d += 3, s += 3) {
      if (Is(s, key)) continue;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
    d += dSkip;
    s += sSkip;
  }
}

// (a * b) >> 8 in 32-bit signed arithmetic, as the blend has always been
// computed: the product wraps and the shift keeps the sign.
inline int32_t MulShift(uint32_t a, uint32_t b) { return static_cast<int32_t>(a * b) >> 8; }

// Each product is shifted on its own before the sum, so two fractions can be lost: at alpha 128 a
// base and source byte of 255 give 127 + 127 = 254. The SIMD paths must reproduce this rounding.
void BlendRows(uint8_t* d, const uint8_t* base, const uint8_t* s, ptrdiff_t stride, int64_t w,
               int64_t h, Colour key, int alpha) {
  const uint32_t srcWeight = static_cast<uint32_t>(alpha);
  const uint32_t baseWeight = 256u - static_cast<uint32_t>(alpha);
  const ptrdiff_t skip = stride - static_cast<ptrdiff_t>(w) * 3;
  for (int64_t row = 0; row < h; ++row) {
    for (int64_t col = 0; col < w; ++col, d += 3, base += 3, s += 3) {
      if (Is(s, key)) continue;
      for (int i = 0; i < 3; ++i) {
        d[i] = static_cast<uint8_t>(MulShift(base[i], baseWeight) + MulShift(s[i], srcWeight));
      }
    }
    d += skip;
    base += skip;
    s += skip;
  }
}

// The row length is in bytes, not pixels. A factor of 256 leaves the row as it is, and 128 turns
// 200 into 100.
void DarkenRows(uint8_t* d, ptrdiff_t stride, size_t bytes, int64_t h, int factor) {
  const uint32_t f = static_cast<uint32_t>(factor);
  for (int64_t row = 0; row < h; ++row, d += stride) {
    for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>((d[i] * f) >> 8);
  }
}

void ShadedRows(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int64_t w,
                int64_t h, Colour key, Colour mark, int factor) {
  const uint32_t f = static_cast<uint32_t>(factor);
  const ptrdiff_t dSkip = dStride - static_cast<ptrdiff_t>(w) * 3;
  const ptrdiff_t sSkip = sStride - static_cast<ptrdiff_t>(w) * 3;
  for (int64_t row = 0; row < h; ++row) {
    for (int64_t col = 0; col < w; ++col, d += 3, s += 3) {
      // The key is tested before the marker, so if both are the same colour the pixel is skipped
      // and nothing darkens.
      if (Is(s, key)) continue;
      if (Is(s, mark)) {
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>((d[i] * f) >> 8);
      } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
    d += dSkip;
    s += sSkip;
  }
}

// One byte index serves all three buffers, so they must share a layout without row gaps. A value
// outside 0 to 255 matches no mask byte and copies nothing.
void CopyWhereMask(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels, int value) {
  for (size_t i = 0; i < pixels * 3; i += 3) {
    if (m[i] != value) continue;
    d[i] = s[i];
    d[i + 1] = s[i + 1];
    d[i + 2] = s[i + 2];
  }
}

// The products are added before the one shift, so equal inputs come out unchanged at every alpha.
// With a = 200, b = 100 and alpha = 64 the result is (12800 + 19200) >> 8 = 125.
void CrossFade(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n, int alpha) {
  const int beta = 256 - alpha;
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>((a[i] * alpha + b[i] * beta) >> 8);
}

void RuleWipeRow(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* rule, size_t pixels,
                 int64_t t) {
  // Weights of a and b for each rule value. r <= t is a alone (256, 0),
  // r > t + 50 is b alone (0, 256), and the soft edge uses g = 5 * (r - t):
  // the one formula ((a * wa) >> 8) + ((b * wb) >> 8) gives all three.
  uint16_t weightA[256];
  uint16_t weightB[256];
  for (int r = 0; r < 256; ++r) {
    int g;
    // With t = 100, r = 120 gives g = 100 and weights 156 and 100; r = 150 gives 250 and r = 151
    // jumps to 256. A t of 255 or more shows a alone, and a t below -50 shows b alone.
    if (r > t + 50) {
      g = 256;
    } else if (r <= t) {
      g = 0;
    } else {
      g = static_cast<int>(5 * (r - t));
    }
    weightA[r] = static_cast<uint16_t>(256 - g);
    weightB[r] = static_cast<uint16_t>(g);
  }
  for (size_t px = 0; px < pixels; ++px) {
    const size_t o = px * 3;
    // Only the first byte of each rule pixel counts.
    const int r = rule[o];
    const unsigned wa = weightA[r];
    const unsigned wb = weightB[r];
    for (int k = 0; k < 3; ++k) {
      d[o + k] = static_cast<uint8_t>(((a[o + k] * wa) >> 8) + ((b[o + k] * wb) >> 8));
    }
  }
}

// Blocks are counted from the first row and column, and those at the far edges are cut short: with
// n = 4 and width 10 the last block covers columns 8 and 9, and row 6 takes its colours from row
// 4. n must be at least 1, since it is a divisor and the column step.
void Mosaic(uint8_t* dst, ptrdiff_t dStride, const uint8_t* src, ptrdiff_t sStride, int width,
            int rows, int n) {
  for (int m = 0; m < rows; ++m) {
    // The block's bottom row; when dst is src, that row's block-start
    // pixels are only ever rewritten with their own colour, so they are
    // still the source colours when the rows above read them.
    const uint8_t* s = src + static_cast<ptrdiff_t>(m - m % n) * sStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(m) * dStride;
    for (int bx = 0; bx < width; bx += n) {
      const size_t o = static_cast<size_t>(bx) * 3;
      const uint8_t c0 = s[o];
      const uint8_t c1 = s[o + 1];
      const uint8_t c2 = s[o + 2];
      const int end = std::min(bx + n, width);
      for (int px = bx; px < end; ++px) {
        uint8_t* p = d + static_cast<size_t>(px) * 3;
        p[0] = c0;
        p[1] = c1;
        p[2] = c2;
      }
    }
  }
}

// A running sum per channel slides along the row, so the cost per pixel does not grow with the
// radius. Source bytes are read again when they leave the window, so d must not overwrite s.
void BlurRow(uint8_t* d, const uint8_t* s, int width, int x0, int x1, int radius) {
  const int64_t r = radius;
  const uint64_t taps = 2 * static_cast<uint64_t>(r) + 1;
  // Sums stay below 255 * taps. For taps below 65,536 the quotient is a
  // multiply by ceil(2^40 / taps) and a shift, exact for such sums (the
  // rounding error stays under 1 / taps); wider windows divide.
  const bool reciprocal = taps < 65536;
  const uint64_t inverse = reciprocal ? ((uint64_t{1} << 40) + taps - 1) / taps : 0;
  auto divide = [&](uint64_t sum) -> uint8_t {
    return static_cast<uint8_t>(reciprocal ? (sum * inverse) >> 40 : sum / taps);
  };
  // Window of in-canvas columns [lo, hi] around the first column.
  int64_t lo = std::max<int64_t>(0, x0 - r);
  int64_t hi = std::min<int64_t>(width - 1, x0 + r);
  uint64_t sum[3] = {0, 0, 0};
  for (int64_t c = lo; c <= hi; ++c) {
    for (int k = 0; k < 3; ++k) sum[k] += s[c * 3 + k];
  }
  for (int px = x0; px < x1; ++px) {
    // Columns off the row count as the centre pixel, which keeps the divisor at taps. At px = 0
    // with radius 2 in a row of 10, columns 0 to 2 are summed and the centre is added twice more.
    const uint64_t outside = taps - static_cast<uint64_t>(hi - lo + 1);
    const size_t o = static_cast<size_t>(px) * 3;
    for (int k = 0; k < 3; ++k) d[o + k] = divide(sum[k] + outside * s[o + k]);
    // Slide to px + 1.
    if (px - r >= 0) {
      for (int k = 0; k < 3; ++k) sum[k] -= s[(px - r) * 3 + k];
      ++lo;
    }
    if (px + 1 + r <= width - 1) {
      for (int k = 0; k < 3; ++k) sum[k] += s[(px + 1 + r) * 3 + k];
      ++hi;
    }
  }
}

void BlurRows(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows,
              int width, int x0, int x1, int r) {
  for (int m = 0; m < rows; ++m) BlurRow(d + m * dStride, s + m * sStride, width, x0, x1, r);
}

// Each step copies two positions of every 4x4 cell, so steps 0 to 7 together cover all sixteen.
void CellDissolveStep(uint8_t* d, const uint8_t* s, ptrdiff_t stride, int step) {
  for (int p = 2 * step; p <= 2 * step + 1; ++p) {
    const int column = kCellDissolveOrder[p][0], line = kCellDissolveOrder[p][1];
    for (int y = line; y < 480; y += 4) {
      const ptrdiff_t row = static_cast<ptrdiff_t>(479 - y) * stride;
      for (int x = column; x < 640; x += 4) {
        const ptrdiff_t o = row + static_cast<ptrdiff_t>(x) * 3;
        d[o] = s[o];
        d[o + 1] = s[o + 1];
        d[o + 2] = s[o + 2];
      }
    }
  }
}

// The entries are matched by position and must follow the field order of PixelKernels.
constexpr PixelKernels kScalar{KeyedRows, BlendRows,   DarkenRows, ShadedRows, CopyWhereMask,
                               CrossFade, RuleWipeRow, Mosaic,     BlurRows,   CellDissolveStep};

// Null means that the build has no such kernels; whether the processor can run them is not tested
// here.
const PixelKernels* PathKernels(KernelPath path) {
  switch (path) {
    case KernelPath::Scalar: return &kScalar;
    case KernelPath::Sse2: return Sse2Kernels();
    case KernelPath::Avx2: return Avx2Kernels();
  }
  return nullptr;
}

KernelPath BestPath() {
  if (KernelPathSupported(KernelPath::Avx2)) return KernelPath::Avx2;
  if (KernelPathSupported(KernelPath::Sse2)) return KernelPath::Sse2;
  return KernelPath::Scalar;
}

// Chosen on first use; switched only by tests and benchmarks, between
// calls, on the thread that draws.
std::atomic<KernelPath>& Active() {
  // The local static is initialised once, even if several threads make the first call together.
  static std::atomic<KernelPath> path{BestPath()};
  return path;
}

}  // namespace

const PixelKernels& ScalarKernels() { return kScalar; }

bool KernelPathSupported(KernelPath path) {
  if (!PathKernels(path)) return false;
#if defined(__x86_64__) || defined(__i386__)
  if (path == KernelPath::Sse2) return __builtin_cpu_supports("sse2");
  if (path == KernelPath::Avx2) return __builtin_cpu_supports("avx2");
#elif defined(VOK_SSE2_PATH)
  // A WebAssembly build with vectors loads only where the engine has them.
  if (path == KernelPath::Sse2) return true;
#endif
  return path == KernelPath::Scalar;
}

const PixelKernels& Kernels() { return *PathKernels(Active().load(std::memory_order_relaxed)); }

KernelPath ActiveKernelPath() { return Active().load(std::memory_order_relaxed); }

bool SetKernelPath(KernelPath path) {
  // Refusing before the store keeps Active() on a path that has a table.
  if (!KernelPathSupported(path)) return false;
  Active().store(path, std::memory_order_relaxed);
  return true;
}

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Scalar: return "scalar";
    case KernelPath::Sse2: return "sse2";
    case KernelPath::Avx2: return "avx2";
  }
  return "?";
}

}  // namespace vok::graphics

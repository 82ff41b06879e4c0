#include "graphics/transitions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics/primitives.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VOK_TRANSITIONS_SSE2 1
#endif

namespace vok::graphics {
namespace {

bool Usable(const Canvas& c) {
  return c.pixels != nullptr && c.width > 0 && c.height > 0 &&
         static_cast<int64_t>(c.stride) >= static_cast<int64_t>(c.width) * 3;
}

bool SameShape(const Canvas& c, const Canvas& d) {
  return c.width == d.width && c.height == d.height;
}

// Memory row of a canvas, counted from the bottom line.
uint8_t* Row(Canvas& c, int memoryRow) {
  return c.pixels + static_cast<size_t>(memoryRow) * static_cast<size_t>(c.stride);
}
const uint8_t* Row(const Canvas& c, int memoryRow) {
  return c.pixels + static_cast<size_t>(memoryRow) * static_cast<size_t>(c.stride);
}

// A band of full rows given as (top line y, height h), clipped to the canvas:
// memory rows first .. first + count - 1.
struct Band {
  int first = 0;
  int count = 0;
};

Band ClipBand(int height, int y, int h) {
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, height);  // exclusive
  if (bottom <= top) return {};
  return {static_cast<int>(height - bottom), static_cast<int>(bottom - top)};
}

bool Contiguous(const Canvas& c) { return c.stride == c.width * 3; }

void CrossFadeBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n, int alpha) {
  const int beta = 256 - alpha;
  for (size_t i = 0; i < n; ++i) {
    dst[i] = static_cast<uint8_t>((a[i] * alpha + b[i] * beta) >> 8);
  }
}

// The packed path: bytes widened to 16-bit lanes, both products and their
// sum fit in 16 unsigned bits (at most 255 * 256), shifted and packed back.
void CrossFadePacked(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n, int alpha) {
  size_t i = 0;
#if defined(VOK_TRANSITIONS_SSE2)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(256 - alpha));
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#else
  // Eight 16-bit lanes at a time, written so that the compiler vectorises it.
  const uint16_t wa = static_cast<uint16_t>(alpha);
  const uint16_t wb = static_cast<uint16_t>(256 - alpha);
  for (; i + 8 <= n; i += 8) {
    uint16_t lane[8];
    for (int k = 0; k < 8; ++k) {
      lane[k] = static_cast<uint16_t>(a[i + k] * wa + b[i + k] * wb);
    }
    for (int k = 0; k < 8; ++k) dst[i + k] = static_cast<uint8_t>(lane[k] >> 8);
  }
#endif
  // Rows are multiples of 8 bytes on the program's canvases; any other
  // width leaves a short tail.
  CrossFadeBytes(dst + i, a + i, b + i, n - i, alpha);
}

void CrossFadeRun(int mode, uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n, int alpha) {
  if (mode == 1) {
    CrossFadePacked(dst, a, b, n, alpha);
  } else {
    CrossFadeBytes(dst, a, b, n, alpha);
  }
}

}  // namespace

int CrossFadeRows(int mode, Canvas& dst, const Canvas& a, const Canvas& b, int y, int h,
                  int alpha) {
  if (mode != 0 && mode != 1) return 0;
  if (!Usable(dst) || !Usable(a) || !Usable(b) || !SameShape(dst, a) || !SameShape(dst, b)) {
    return 0;
  }
  // Beyond 0-256 the 16-bit sums would overflow and the two paths differ.
  alpha = std::clamp(alpha, 0, 256);
  const Band band = ClipBand(dst.height, y, h);
  if (band.count == 0) return 1;
  const size_t rowBytes = static_cast<size_t>(dst.width) * 3;
  if (Contiguous(dst) && Contiguous(a) && Contiguous(b)) {
    CrossFadeRun(mode, Row(dst, band.first), Row(a, band.first), Row(b, band.first),
                 rowBytes * band.count, alpha);
    return 1;
  }
  for (int m = band.first; m < band.first + band.count; ++m) {
    CrossFadeRun(mode, Row(dst, m), Row(a, m), Row(b, m), rowBytes, alpha);
  }
  return 1;
}

int RuleWipe(int mode, Canvas& dst, const Canvas& a, const Canvas& b, const Canvas& rule, int y,
             int h, int threshold) {
  if (mode != 0 && mode != 1) return 0;
  if (!Usable(dst) || !Usable(a) || !Usable(b) || !Usable(rule) || !SameShape(dst, a) ||
      !SameShape(dst, b) || !SameShape(dst, rule)) {
    return 0;
  }
  // Weights of a and b for each rule value. r <= t is a alone (256, 0),
  // r > t + 50 is b alone (0, 256), and the soft edge uses g = 5 * (r - t):
  // the one formula ((a * wa) >> 8) + ((b * wb) >> 8) gives all three.
  // Comparing in 64 bits keeps t + 50 from overflowing.
  uint16_t weightA[256];
  uint16_t weightB[256];
  const int64_t t = threshold;
  for (int r = 0; r < 256; ++r) {
    int g;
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
  const Band band = ClipBand(dst.height, y, h);
  for (int m = band.first; m < band.first + band.count; ++m) {
    uint8_t* d = Row(dst, m);
    const uint8_t* pa = Row(a, m);
    const uint8_t* pb = Row(b, m);
    const uint8_t* pr = Row(rule, m);
    for (int px = 0; px < dst.width; ++px) {
      const size_t o = static_cast<size_t>(px) * 3;
      const int r = pr[o];
      const unsigned wa = weightA[r];
      const unsigned wb = weightB[r];
      for (int k = 0; k < 3; ++k) {
        d[o + k] = static_cast<uint8_t>(((pa[o + k] * wa) >> 8) + ((pb[o + k] * wb) >> 8));
      }
    }
  }
  return 1;
}

int Mosaic(Canvas& dst, const Canvas& src, int level) {
  if (level < 0 || level > 7) return 0;
  if (!Usable(dst) || !Usable(src) || !SameShape(dst, src)) return 0;
  const int n = kMosaicBlockSizes[level];
  for (int m = 0; m < dst.height; ++m) {
    // The block's bottom row; when dst is src, that row's block-start
    // pixels are only ever rewritten with their own colour, so they are
    // still the source colours when the rows above read them.
    const uint8_t* s = Row(src, m - m % n);
    uint8_t* d = Row(dst, m);
    for (int bx = 0; bx < dst.width; bx += n) {
      const size_t o = static_cast<size_t>(bx) * 3;
      const uint8_t c0 = s[o];
      const uint8_t c1 = s[o + 1];
      const uint8_t c2 = s[o + 2];
      const int end = std::min(bx + n, dst.width);
      for (int px = bx; px < end; ++px) {
        uint8_t* p = d + static_cast<size_t>(px) * 3;
        p[0] = c0;
        p[1] = c1;
        p[2] = c2;
      }
    }
  }
  return 1;
}

int BlurRows(Canvas& dst, const Canvas& src, int x, int y, int w, int h, int radius) {
  if (radius < 0) return 0;
  if (!Usable(dst) || !Usable(src) || !SameShape(dst, src)) return 0;
  const int width = dst.width;
  const int x0 = static_cast<int>(std::max<int64_t>(x, 0));
  const int x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + w, width));
  const int y0 = static_cast<int>(std::max<int64_t>(y, 0));
  const int y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + h, dst.height));
  if (x1 <= x0 || y1 <= y0) return 1;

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

  for (int m = y0; m < y1; ++m) {
    const uint8_t* s = Row(src, m);
    uint8_t* d = Row(dst, m);
    // Window of in-canvas columns [lo, hi] around the first column.
    int64_t lo = std::max<int64_t>(0, x0 - r);
    int64_t hi = std::min<int64_t>(width - 1, x0 + r);
    uint64_t sum[3] = {0, 0, 0};
    for (int64_t c = lo; c <= hi; ++c) {
      for (int k = 0; k < 3; ++k) sum[k] += s[c * 3 + k];
    }
    for (int px = x0; px < x1; ++px) {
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
  return 1;
}

void CellDissolveStep(Canvas& dst, const Canvas& src, int step) {
  if (step < 0 || step > 7) return;
  for (int p = 2 * step; p <= 2 * step + 1; ++p) {
    const int column = kCellDissolveOrder[p][0], line = kCellDissolveOrder[p][1];
    for (int row = 0; row < kCanvasHeight / 4; ++row) {
      for (int col = 0; col < kCanvasWidth / 4; ++col) {
        CopyPixel(dst, src, 4 * col + column, 4 * row + line);
      }
    }
  }
}

}  // namespace vok::graphics

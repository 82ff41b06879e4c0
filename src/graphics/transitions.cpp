/*
 * Each call checks its canvases and parameters, clips the requested area, and passes raw row
 * pointers to the pixel kernels that Kernels() returns, where the arithmetic is done. No state is
 * kept between calls, so the frame depends only on the arguments and on the pixels already in the
 * canvases. Rows lie in memory from the bottom line upwards: the cross-fade and rule wipe convert
 * a top-based band through ClipBand, whereas the blur takes its y directly as a memory row.
 */
#include "graphics/transitions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics/pixel_kernels.h"
#include "graphics/primitives.h"

namespace vok::graphics {
namespace {

// Rows may carry padding, so stride can exceed width * 3. A negative stride fails here, which
// keeps the size_t cast in Row from wrapping.
bool Usable(const Canvas& c) {
  return c.pixels != nullptr && c.width > 0 && c.height > 0 &&
         static_cast<int64_t>(c.stride) >= static_cast<int64_t>(c.width) * 3;
}

// Strides may still differ between operands, so each row address is computed from its own canvas.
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

// With height 480, y = -10 and h = 30, top is 0 and bottom 20, giving first = 460 and count = 20.
// A band wholly outside, or a negative h, gives count 0.
Band ClipBand(int height, int y, int h) {
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, height);  // exclusive
  if (bottom <= top) return {};
  return {static_cast<int>(height - bottom), static_cast<int>(bottom - top)};
}

bool Contiguous(const Canvas& c) { return c.stride == c.width * 3; }

// Both modes give the same bytes; they share the kernel.
void CrossFadeRun(int, uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n, int alpha) {
  Kernels().crossFade(dst, a, b, n, alpha);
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
  // Without padding the band is one unbroken run: 20 rows of 640 pixels are 38400 bytes in a
  // single kernel call. If any operand is padded, rows go one at a time so that padding is never
  // blended.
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
  const Band band = ClipBand(dst.height, y, h);
  const PixelKernels& k = Kernels();
  // An empty band skips the loop and still returns 1.
  for (int m = band.first; m < band.first + band.count; ++m) {
    k.ruleWipeRow(Row(dst, m), Row(a, m), Row(b, m), Row(rule, m), static_cast<size_t>(dst.width),
                  threshold);
  }
  return 1;
}

int Mosaic(Canvas& dst, const Canvas& src, int level) {
  // Must precede the table lookup below, which has entries for 0 to 7 only.
  if (level < 0 || level > 7) return 0;
  if (!Usable(dst) || !Usable(src) || !SameShape(dst, src)) return 0;
  Kernels().mosaic(dst.pixels, dst.stride, src.pixels, src.stride, dst.width, dst.height,
                   kMosaicBlockSizes[level]);
  return 1;
}

int BlurRows(Canvas& dst, const Canvas& src, int x, int y, int w, int h, int radius) {
  if (radius < 0) return 0;
  if (!Usable(dst) || !Usable(src) || !SameShape(dst, src)) return 0;
  const int width = dst.width;
  // Compared in 64 bits before narrowing: a far-left start with a negative
  // length must stay empty rather than wrap to a huge end.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, width);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, dst.height);
  if (right <= left || bottom <= top) return 1;
  const int x0 = static_cast<int>(left), x1 = static_cast<int>(right);
  const int y0 = static_cast<int>(top), y1 = static_cast<int>(bottom);

  // The full width goes along with x0 and x1 because the averaging window may reach columns
  // outside the rectangle but inside the canvas.
  Kernels().blurRows(Row(dst, y0), dst.stride, Row(src, y0), src.stride, y1 - y0, width, x0, x1,
                     radius);
  return 1;
}

void CellDissolveStep(Canvas& dst, const Canvas& src, int step) {
  if (step < 0 || step > 7) return;
  const auto screenSized = [](const Canvas& c) {
    return c.pixels && c.width == kCanvasWidth && c.height == kCanvasHeight &&
           c.stride == kCanvasWidth * 3;
  };
  // The kernel gets only dst's stride, so both canvases must share this exact layout.
  if (!screenSized(dst) || !screenSized(src)) return;
  Kernels().cellDissolveStep(dst.pixels, src.pixels, dst.stride, step);
}

}  // namespace vok::graphics

#include "graphics/primitives.h"

#include <algorithm>
#include <cstring>

#include "graphics/pixel_kernels.h"
#include "platform/window.h"

namespace vok::graphics {
namespace {

constexpr int64_t kW = kCanvasWidth;
constexpr int64_t kH = kCanvasHeight;

bool IsScreenSized(const Canvas& c) {
  return c.pixels && c.width == kCanvasWidth && c.height == kCanvasHeight &&
         c.stride == kCanvasWidth * 3;
}

bool IsSheetSized(const Canvas& c) {
  return c.pixels && c.width == kSheetWidth && c.height == kSheetHeight &&
         c.stride == kSheetWidth * 3;
}

// A rectangle pair after clipping; 64-bit so that no caller value overflows.
using Span = CopySpan;

bool Inside(const Canvas& c, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < c.width && y < c.height;
}

// Both rectangles lie inside their canvases (the last guard of every copy).
bool Fits(const Span& s, const Canvas& dst, const Canvas& src) {
  return s.w > 0 && s.h > 0 && s.dx >= 0 && s.dy >= 0 && s.sx >= 0 && s.sy >= 0 &&
         s.dx + s.w <= dst.width && s.dy + s.h <= dst.height && s.sx + s.w <= src.width &&
         s.sy + s.h <= src.height;
}

// The clipping of CopyRect and CopyRectKeyed. False: the rectangle is invalid.
bool FullClip(Span& s) {
  if (s.dx + s.w > kW) s.w = kW - s.dx;
  if (s.sx + s.w > kW) s.w = kW - s.sx;
  if (s.dx < 0) {
    s.w += s.dx;
    s.sx -= s.dx;
    s.dx = 0;
  }
  if (s.sx < 0) {  // narrows the rectangle; the destination stays where it was
    s.w += s.sx;
    s.sx = 0;
  }
  if (s.dy + s.h > kH) s.h = kH - s.dy;
  if (s.sy + s.h > kH) s.h = kH - s.sy;
  if (s.dy < 0) {
    s.h += s.dy;
    s.sy -= s.dy;
    s.dy = 0;
  }
  if (s.sy < 0) {
    s.h += s.sy;
    s.sy = 0;
  }
  return !(s.w < 0 || s.h < 0 || s.w > kW || s.h > kH);
}

// Right and bottom edges only, against the 640x480 canvases.
void ClipRightBottom(Span& s) {
  if (s.dx + s.w > kW) s.w = kW - s.dx;
  if (s.sx + s.w > kW) s.w = kW - s.sx;
  if (s.dy + s.h > kH) s.h = kH - s.dy;
  if (s.sy + s.h > kH) s.h = kH - s.sy;
}

// Whatever still lies left of or above either canvas is cut off, moving both
// origins together, and so is whatever lies right of or below it.
void ClipToCanvases(Span& s, const Canvas& dst, const Canvas& src) {
  FitSpan(s, dst.width, dst.height, src.width, src.height);
}

struct Key {
  uint8_t b, g, r;
};

// The key colour: the bottom-left pixel of the rectangle as first given when
// it lies inside the source, else that of the clipped rectangle.
Key KeyAt(const Canvas& src, int64_t sx, int64_t sy, int64_t h, const Span& clipped) {
  int64_t line = sy + h - 1;
  if (!Inside(src, sx, line)) {
    sx = clipped.sx;
    line = clipped.sy + clipped.h - 1;
  }
  const uint8_t* p = src.At(static_cast<int>(sx), static_cast<int>(line));
  return {p[0], p[1], p[2]};
}

// Bottom-left pixel of the rectangle in memory: rows are walked upwards.
uint8_t* RowStart(Canvas& c, int64_t x, int64_t y, int64_t h) {
  return c.At(static_cast<int>(x), static_cast<int>(y + h - 1));
}
const uint8_t* RowStart(const Canvas& c, int64_t x, int64_t y, int64_t h) {
  return c.At(static_cast<int>(x), static_cast<int>(y + h - 1));
}

void OpaqueRows(Canvas& dst, const Canvas& src, const Span& s) {
  uint8_t* d = RowStart(dst, s.dx, s.dy, s.h);
  const uint8_t* p = RowStart(src, s.sx, s.sy, s.h);
  const size_t bytes = static_cast<size_t>(s.w) * 3;
  for (int64_t row = 0; row < s.h; ++row) {
    if (&dst == &src) {
      // Byte by byte in memory order, so that an overlapping copy within one
      // canvas gives what the row walk gives.
      for (size_t i = 0; i < bytes; ++i) d[i] = p[i];
    } else {
      std::memcpy(d, p, bytes);
    }
    d += dst.stride;
    p += src.stride;
  }
}

KernelColour AsColour(Key k) { return {k.b, k.g, k.r}; }

void KeyedRows(Canvas& dst, const Canvas& src, const Span& s, Key key) {
  // Within one canvas the row walk may read what it has just written; only
  // the scalar path keeps that order.
  const PixelKernels& k = &dst == &src ? ScalarKernels() : Kernels();
  k.keyedRows(RowStart(dst, s.dx, s.dy, s.h), dst.stride, RowStart(src, s.sx, s.sy, s.h),
              src.stride, s.w, s.h, AsColour(key));
}

}  // namespace

int Present(WindowSurface, const Canvas& src) {
  if (!src.pixels) return 0;
  platform::BlitToWindow(src.pixels, src.stride, src.height, 0, 0, kCanvasWidth, kCanvasHeight, 0,
                         0);
  return 1;
}

int Present(Canvas& dst, const Canvas& src) {
  if (!src.pixels || !dst.pixels) return 0;
  if (&dst == &src) return 1;
  const int w = std::min({kCanvasWidth, src.width, dst.width});
  const int rows = std::min({kCanvasHeight, src.height, dst.height});
  for (int y = 0; y < rows; ++y) {
    std::memmove(dst.At(0, y), src.At(0, y), static_cast<size_t>(w) * 3);
  }
  return 1;
}

int CopyRect(Canvas& dst, int dx, int dy, int w, int h, const Canvas& src, int sx, int sy) {
  if (!IsScreenSized(dst) || !IsScreenSized(src)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  if (!FullClip(s)) return 0;
  if (Fits(s, dst, src)) OpaqueRows(dst, src, s);
  return 1;
}

int CopyRectKeyed(Canvas& dst, int dx, int dy, int w, int h, const Canvas& src, int sx, int sy) {
  if (!IsScreenSized(dst) || !IsScreenSized(src)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  if (!FullClip(s)) return 0;
  if (Fits(s, dst, src)) KeyedRows(dst, src, s, KeyAt(src, sx, sy, h, s));
  return 1;
}

int BlendRectKeyed(Canvas& dst, const Canvas& base, int dx, int dy, int w, int h, const Canvas& src,
                   int sx, int sy, int alpha) {
  if (!IsScreenSized(dst) || !IsScreenSized(base) || !IsScreenSized(src)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  ClipRightBottom(s);
  const Span asGiven = s;
  ClipToCanvases(s, dst, src);
  if (!Fits(s, dst, src)) return 1;
  const Key key = KeyAt(src, asGiven.sx, asGiven.sy, asGiven.h, s);
  // A source within dst other than at the same place is read after the
  // walk has written it; only the scalar path keeps that order.
  const bool overlaps = &src == &dst && (s.sx != s.dx || s.sy != s.dy);
  const PixelKernels& k = overlaps ? ScalarKernels() : Kernels();
  k.blendRows(RowStart(dst, s.dx, s.dy, s.h), RowStart(base, s.dx, s.dy, s.h),
              RowStart(src, s.sx, s.sy, s.h), kCanvasWidth * 3, s.w, s.h, AsColour(key), alpha);
  return 1;
}

int DarkenRect(Canvas& canvas, int x, int y, int w, int h, int factor) {
  if (!IsScreenSized(canvas)) return 0;
  Span s{x, y, w, h, x, y};
  if (s.dx + s.w > kW) s.w = kW - s.dx;
  if (s.dy + s.h > kH) s.h = kH - s.dy;
  ClipToCanvases(s, canvas, canvas);
  if (!Fits(s, canvas, canvas)) return 1;
  Kernels().darkenRows(RowStart(canvas, s.dx, s.dy, s.h), canvas.stride,
                       static_cast<size_t>(s.w) * 3, s.h, factor);
  return 1;
}

int CopySheetRect(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx, int sy) {
  if (!IsScreenSized(dst) || !IsSheetSized(sheet)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  ClipToCanvases(s, dst, sheet);
  if (Fits(s, dst, sheet)) OpaqueRows(dst, sheet, s);
  return 1;
}

int CopySheetRectKeyed(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx,
                       int sy) {
  if (!IsScreenSized(dst) || !IsSheetSized(sheet)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  ClipToCanvases(s, dst, sheet);
  if (Fits(s, dst, sheet)) KeyedRows(dst, sheet, s, KeyAt(sheet, sx, sy, h, s));
  return 1;
}

int CopySheetRectShaded(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx,
                        int sy, int factor, int markR, int markG, int markB) {
  if (!IsScreenSized(dst) || !IsSheetSized(sheet)) return 0;
  Span s{dx, dy, w, h, sx, sy};
  ClipToCanvases(s, dst, sheet);
  if (!Fits(s, dst, sheet)) return 1;
  const Key key = KeyAt(sheet, sx, sy, h, s);
  const Key mark{static_cast<uint8_t>(markB), static_cast<uint8_t>(markG),
                 static_cast<uint8_t>(markR)};
  Kernels().shadedRows(RowStart(dst, s.dx, s.dy, s.h), dst.stride, RowStart(sheet, s.sx, s.sy, s.h),
                       sheet.stride, s.w, s.h, AsColour(key), AsColour(mark), factor);
  return 1;
}

int CopyWhereMask(Canvas& dst, const Canvas& src, const Canvas& mask, int value) {
  if (!IsScreenSized(dst) || !IsScreenSized(src) || !IsScreenSized(mask)) return 0;
  Kernels().copyWhereMask(dst.pixels, src.pixels, mask.pixels,
                          static_cast<size_t>(kCanvasWidth) * kCanvasHeight, value);
  return 1;
}

uint8_t GetMaskValue(int x, int y, const Canvas& canvas) {
  if (x < 0 || x >= kCanvasWidth || y < 0 || y >= kCanvasHeight) return 0;
  if (!IsScreenSized(canvas)) return 0;
  return canvas.At(x, y)[0];
}

int CopyPixel(Canvas& dst, const Canvas& src, int x, int y) {
  if (!IsScreenSized(dst) || !IsScreenSized(src)) return 0;
  if (x < 0 || x >= kCanvasWidth || y < 0 || y >= kCanvasHeight) return 0;
  uint8_t* d = dst.At(x, y);
  const uint8_t* p = src.At(x, y);
  d[0] = p[0];
  d[1] = p[1];
  d[2] = p[2];
  return 1;
}

namespace {
// A start below 0 on either side (destination d, source s) cuts that much
// off the length and moves both starts together.
void CutBeforeZero(int64_t& d, int64_t& s, int64_t& length) {
  for (int64_t* start : {&d, &s}) {
    if (*start >= 0) continue;
    const int64_t cut = -*start;
    length -= cut;
    d += cut;
    s += cut;
  }
}
}  // namespace

bool FitSpan(CopySpan& s, int64_t dstW, int64_t dstH, int64_t srcW, int64_t srcH) {
  if (s.w <= 0 || s.h <= 0) return false;
  CutBeforeZero(s.dx, s.sx, s.w);
  CutBeforeZero(s.dy, s.sy, s.h);
  s.w = std::min({s.w, dstW - s.dx, srcW - s.sx});
  s.h = std::min({s.h, dstH - s.dy, srcH - s.sy});
  return s.w > 0 && s.h > 0;
}

}  // namespace vok::graphics

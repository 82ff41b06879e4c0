// The byte-level drawing operations every picture is composed with:
// rectangle copies with and without a transparent key colour, keyed alpha
// blends, darkening, copies out of the 1280x960 parts sheet, mask-driven
// copies, pixel probes, and Present, which puts a canvas on the window.
//
// Operands are 640x480 canvases (the sheet operand of the sheet copies is
// the 1280x960 SheetCanvas). Coordinates are pixels with line 0 at the top;
// a rectangle is (x, y, width, height) and is walked from its bottom line
// upwards, left to right, as the rows lie in memory. A key colour is
// compared on all three bytes; keyed copies take it from the bottom-left
// pixel of the source rectangle, where artwork carries its transparent
// colour.
//
// Every primitive returns 1 unless stated otherwise; callers ignore the
// results. A canvas of the wrong size or without pixels draws nothing and
// gives 0. No argument makes a primitive read or write outside its canvases:
// where the documented clipping leaves a part of a rectangle outside a
// canvas (negative positions of BlendRectKeyed and DarkenRect, the sheet
// copies, CopyPixel), that part is left out.
#pragma once
#include <cstdint>

#include "graphics/canvas.h"

namespace vok::graphics {

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kSheetWidth = 1280;
inline constexpr int kSheetHeight = 960;

// The window surface (the window's own device context) as a destination.
struct WindowSurface {};
inline constexpr WindowSurface kWindowDC{};

// Copies 640x480 pixels from the top-left corner of src to the top-left
// corner of the window surface, or of dst. Parts outside either side are
// left out (src or dst may be the sheet or the strip).
int Present(WindowSurface dst, const Canvas& src);
int Present(Canvas& dst, const Canvas& src);

// Full clipping, in this order: right edges (dx + w, then sx + w, against
// 640); a negative dx moves sx with it, then a negative sx narrows the
// rectangle without moving dx; the same for lines (against 480). A clipped
// rectangle with w < 0, h < 0, w > 640 or h > 480 gives 0 without drawing.
int CopyRect(Canvas& dst, int dx, int dy, int w, int h, const Canvas& src, int sx, int sy);
// As CopyRect, but pixels equal to the key colour leave dst unchanged. The
// key is the bottom-left pixel (sx, sy + h - 1) of the rectangle as given,
// before clipping (when that pixel lies outside src: of the clipped one).
int CopyRectKeyed(Canvas& dst, int dx, int dy, int w, int h, const Canvas& src, int sx, int sy);

// For every non-key pixel: dst := ((base * (256 - alpha)) >> 8) +
// ((src * alpha) >> 8) per byte, kept to 8 bits; key pixels touch neither
// dst nor base. dst and base are addressed at (dx, dy), src at (sx, sy);
// dst may be base. Right and bottom edges are clipped as in CopyRect; the
// key is the bottom-left pixel of that clipped source rectangle.
int BlendRectKeyed(Canvas& dst, const Canvas& base, int dx, int dy, int w, int h, const Canvas& src,
                   int sx, int sy, int alpha);

// Every byte b of the rectangle becomes (b * factor) >> 8, the product
// taken unsigned: 256 keeps the picture, 128 halves it, 0 blacks it out.
int DarkenRect(Canvas& canvas, int x, int y, int w, int h, int factor);

// Copies out of the parts sheet: the source rectangle (sx, sy, w, h) lies in
// the 1280x960 sheet. Callers place both rectangles inside their canvases.
int CopySheetRect(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx, int sy);
// Non-key pixels only; the key is the sheet rectangle's bottom-left pixel.
int CopySheetRectKeyed(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx,
                       int sy);
// As CopySheetRectKeyed, but a source pixel of the marker colour darkens
// the destination pixel ((d * factor) >> 8 per byte) instead of covering it:
// the marker paints a shadow.
int CopySheetRectShaded(Canvas& dst, int dx, int dy, int w, int h, const Canvas& sheet, int sx,
                        int sy, int factor, int markR, int markG, int markB);

// For every pixel position of the three canvases: where the mask pixel's
// blue byte equals value, the src pixel is copied to dst.
int CopyWhereMask(Canvas& dst, const Canvas& src, const Canvas& mask, int value);

// The blue byte of the pixel at (x, y); 0 outside the 640x480 canvas.
// Region masks paint each clickable region in its own grey level.
uint8_t GetMaskValue(int x, int y, const Canvas& canvas);

// Copies the pixel at (x, y) from src to dst; 0 and nothing copied when the
// point lies outside the canvas.
int CopyPixel(Canvas& dst, const Canvas& src, int x, int y);

// A destination rectangle (dx, dy, w, h) and the source position it is
// copied from, in 64 bits so that no script number overflows.
struct CopySpan {
  int64_t dx = 0, dy = 0, w = 0, h = 0, sx = 0, sy = 0;
};

// Cuts away the parts of the span that lie outside the destination
// (dstW x dstH) or the source (srcW x srcH), moving both origins together,
// as a bit-block copy between two surfaces does. False when nothing is left.
bool FitSpan(CopySpan& s, int64_t dstW, int64_t dstH, int64_t srcW, int64_t srcH);

}  // namespace vok::graphics

// The direct canvas and tile commands (DGS, DGP, DGSS, DGSC, NGS, NGP, NGPS,
// NGT, NGGC, NGPSF), and the rectangle helpers that every drawing command
// of the script shares: the plain bit-block copy between canvases and onto
// the window, and the fitting of rectangles for the primitives that do not
// clip.
#pragma once
#include <cstdint>

#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "script/interpreter.h"

namespace vok::script {

// The span of a rectangle copy and its fitting (graphics/primitives.h).
using graphics::CopySpan;
using graphics::FitSpan;

// The plain bit-block copy of (sx, sy, w, h) of src to (dx, dy) of dst;
// canvases of any size (the sheet and the strip included).
void BlitCanvas(graphics::Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h,
                const graphics::Canvas& src, int64_t sx, int64_t sy);
// The same onto the window surface.
void BlitWindow(int64_t dx, int64_t dy, int64_t w, int64_t h, const graphics::Canvas& src,
                int64_t sx, int64_t sy);
// A rectangle of the screen canvas onto the window, at the same place.
void ScreenRectToWindow(int64_t x, int64_t y, int64_t w, int64_t h);

// The sheet copies and CopyPixel do not clip: these call them only with
// the part of the rectangle that lies inside both canvases.
void SheetCopy(graphics::Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h,
               const graphics::Canvas& sheet, int64_t sx, int64_t sy);
void SheetCopyKeyed(graphics::Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h,
                    const graphics::Canvas& sheet, int64_t sx, int64_t sy);
void SheetCopyShaded(graphics::Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h,
                     const graphics::Canvas& sheet, int64_t sx, int64_t sy, int factor, int markR,
                     int markG, int markB);

}  // namespace vok::script

// Per-frame image operations behind the screen transitions: cross-fade, rule
// wipe, mosaic and horizontal blur. Each call computes one frame into a
// destination canvas; the caller steps the parameter, presents the result and
// paces the frames.
//
// Every operand must be a canvas with pixels, and all operands of one call
// must have the same width and height; otherwise nothing is drawn and the
// call returns 0. Bands and rectangles are clipped to the canvas, so no
// argument makes a call read or write outside its canvases.
#pragma once

#include "graphics/canvas.h"

namespace vok::graphics {

// The mosaic block sizes, indexed by level 0-7.
inline constexpr int kMosaicBlockSizes[8] = {2, 4, 8, 16, 32, 40, 80, 160};

// For every byte of the band of full rows whose top line is y and which is h
// lines high: dst := (a * alpha + b * (256 - alpha)) >> 8. alpha 256 gives a,
// 0 gives b; alpha is clamped to 0-256. mode 0 works byte by byte, mode 1 is
// the packed path (MmxEnabled); both give the same bytes. Returns 1, or 0
// without drawing when mode is neither 0 nor 1. Lines outside the canvas are
// skipped. dst may be a or b.
int CrossFadeRows(int mode, Canvas& dst, const Canvas& a, const Canvas& b, int y, int h, int alpha);

// For each pixel of the band (top line y, h lines), with r the blue byte of
// rule at that pixel and t the threshold: r > t + 50 takes b, r <= t takes a,
// and in between g = 5 * (r - t) blends each byte as
// ((a * (256 - g)) >> 8) + ((b * g) >> 8). mode is only validated (0 or 1);
// returns 1, or 0 without drawing for another mode. dst may be a, b or rule.
int RuleWipe(int mode, Canvas& dst, const Canvas& a, const Canvas& b, const Canvas& rule, int y,
             int h, int threshold);

// Tiles the canvas with n x n blocks (n = kMosaicBlockSizes[level]) aligned on
// the bottom-left corner of the picture (memory row 0, column 0) and paints
// every pixel of a block with the block's bottom-left pixel in src. The whole
// canvas is written; blocks cut by the top or right edge keep their size
// inside the canvas. dst may be src. Returns 1, or 0 without drawing for a
// level outside 0-7.
int Mosaic(Canvas& dst, const Canvas& src, int level);

// Horizontal box blur of memory rows y to y + h - 1 (memory row 0 is the
// bottom line), columns x to x + w - 1: each byte becomes the sum of the
// 2 * radius + 1 bytes of its row at columns x' - radius .. x' + radius,
// divided with truncation by 2 * radius + 1; a column outside the canvas
// contributes the centre pixel's own byte. radius 0 copies the rectangle.
// The rectangle is clipped to the canvas; an empty one draws nothing and
// returns 1. Returns 0 without drawing for a negative radius. dst and src are
// distinct canvases (src is read while dst is written).
int BlurRows(Canvas& dst, const Canvas& src, int x, int y, int w, int h, int radius);

// The 4x4 cell dissolve: position p of every cell is (column, line)
// kCellDissolveOrder[p], line 0 at the top. Step s (0 to 7) copies positions
// 2s and 2s + 1 of every cell of the 640x480 picture from src into dst, so
// that after the eighth step every pixel has been copied. A step outside 0
// to 7 copies nothing.
inline constexpr int kCellDissolveOrder[16][2] = {
    {0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
    {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2},
};
void CellDissolveStep(Canvas& dst, const Canvas& src, int step);

}  // namespace vok::graphics

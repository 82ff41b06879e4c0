// Glyph text: double-byte characters drawn one at a time from the grey
// glyph bitmaps of the screen canvas's font and blended into canvas memory
// with the program's own arithmetic; the scaled fonts that the script asks
// for; the two text fonts of the window.
//
// Text is bytes of code page 936, every character two bytes (ASCII letters
// included): a lead byte and the byte after it. Colours are colour
// references: red in the low byte, then green, then blue.
#pragma once
#include <cstdint>
#include <string_view>

#include "graphics/canvas.h"

namespace vok::graphics {

// The face "黑体" as the program names it (code page 936).
inline constexpr char kFaceHeiti[] = "\xBA\xDA\xCC\xE5";
inline constexpr uint32_t kWhite = 0xFFFFFF;
// The glyph bitmap buffer of every glyph request.
inline constexpr uint32_t kGlyphBufferSize = 2000;
// The character that tells whether the current font gives grey bitmaps.
inline constexpr unsigned kProbeGlyphCode = 0x82A0;

// The ratio that converts the script's font sizes into point sizes for this
// machine: the average character width of a 16-point probe font of the
// face, divided by 11; 255.0 when the probe font cannot be created. The
// canvas keeps its font.
double MeasureFontScale(Canvas& dc, std::string_view faceCp936);

// Deletes the font in the canvas's slot, creates the font of
// trunc(size / FontScale) points (FontScale of the live scene record) with
// the weight and face, selects it into the canvas and puts the font it
// displaced into the slot. 1 on success; 0 when the font cannot be created
// (the slot is then empty and the canvas keeps its font).
int SelectScaledFont(int size, int weight, std::string_view faceCp936, Canvas& dc);

// Draws one character (its one or two bytes) with the top of its cell at
// line y. With GlyphOutlineOk set, the glyph comes from the screen canvas's
// font whatever dc is, its top row lands on line y + (height - descent) -
// originY + 1 and it is blended into `pixels` (laid out as dc; dc's own
// when null). Otherwise the platform's plain text output writes it into dc
// in dc's font. Nothing is written outside the canvas. 1, or 0 when the
// plain path is given an empty character.
int DrawGlyph(Canvas& dc, int x, int y, int descent, int height, uint32_t colour,
              std::string_view ch, uint8_t* pixels = nullptr);

// One line of text from (x, y), advancing by charStep of the live scene
// record, with its fontDescent and fontHeight. "R" and up to four bytes
// show a register in white full-width digits on the screen canvas. 1 at
// the end of the text (a NUL, the end of the view, or 4,096 bytes); 0 when
// it contains a line break (reported; what is drawn stays).
int DrawTextLine(Canvas& dc, int x, int y, uint32_t colour, std::string_view text,
                 uint8_t* pixels = nullptr);

// Blends a grey bitmap of levels 0..64 (rows top-down, `pitch` bytes each)
// with its top-left at (left, top) into `pixels`, laid out as dc, in the
// colour; only what lies inside the canvas.
void BlendGray8(const Canvas& dc, uint8_t* pixels, long long left, long long top,
                const uint8_t* bitmap, unsigned rows, unsigned pitch, uint32_t colour);

// 1 when the screen canvas's font gives a grey bitmap of the probe
// character that fits the glyph buffer, else 0 (the value of
// GlyphOutlineOk after a font change).
int ProbeGlyphOutline();

// Window creation: FontScale of the live scene record from the screen
// canvas with "黑体", then the screen font and the work font (24 points,
// weight 800, "黑体") selected into their canvases, each displaced font
// kept in the canvas's slot. 1 on success; 0 with failedFont 1 or 2.
int CreateTextFonts(int& failedFont);
// Releases the text fonts of the screen and work canvases and their slots.
void ReleaseTextFonts();

// The blend of one pixel byte p with colour byte c at grey level 0..64.
inline uint8_t BlendGlyphByte(int level, uint8_t p, uint8_t c) {
  if (level >= 63) return c;
  if (level <= 0) return p;
  const int w = 4 * level - 1;
  return static_cast<uint8_t>(((p * (255 - w)) >> 8) + ((c * w) >> 8));
}

}  // namespace vok::graphics

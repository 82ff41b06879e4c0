// Shaped text for translations: a face at one pixel size through FreeType,
// its glyph runs through HarfBuzz (kerning, ligatures, combining marks
// placed on their base), the 65-level grey bitmaps of its glyphs and the
// line break opportunities of UAX #14 through libunibreak.
//
// Any thread may call these; the layer serialises its calls to the font
// libraries itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vok::platform {

class ShapingFont;
using ShapingFontHandle = std::shared_ptr<const ShapingFont>;

// Sizes out of this range give no font.
constexpr int kMaxShapingPixels = 1024;

// The face of `nameOrFile` (a font file, or a family name; "" the default
// face, see ResolveTextFace) at an em of `pixelSize` pixels. Null when no
// such face can be opened or the size is out of range.
ShapingFontHandle OpenShapingFont(std::string_view nameOrFile, int pixelSize);

struct ShapingMetrics {
  std::string file;  // the font file the face came from
  int pixelSize = 0;
  int ascent = 0;   // pixels above the baseline (typographic metrics)
  int descent = 0;  // pixels below it
};
const ShapingMetrics& GetShapingMetrics(const ShapingFont& font);

// One glyph of a shaped run, in 26.6 fixed point pixels. `cluster` is the
// byte offset in the run of the first character it stands for; glyphs come
// in text order (left to right), the glyphs of one cluster together.
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;
  int32_t xAdvance = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;  // upward
};
enum class Shaping { Full, NoKerningNoLigatures };
// The glyphs of a run of valid UTF-8 text on one line (left to right).
std::vector<ShapedGlyph> ShapeUtf8(const ShapingFont& font, std::string_view utf8,
                                   Shaping shaping = Shaping::Full);

// A glyph's grey bitmap: levels 0..64, rows top-down, `pitch` bytes each;
// `left` and `top` place its top-left corner from the pen on the baseline
// (top upward). An empty bitmap (width 0) for a glyph with no ink.
struct GrayBitmap {
  int left = 0;
  int top = 0;
  unsigned width = 0;
  unsigned rows = 0;
  unsigned pitch = 0;
  std::vector<uint8_t> bits;
};
// Null when the glyph cannot be rendered. Kept by the font: rendering a
// glyph again costs a lookup.
std::shared_ptr<const GrayBitmap> GetShapedGlyphGray(const ShapingFont& font, uint32_t glyph);

// The line break opportunity after each byte of valid UTF-8 text: out[i]
// is for the character ending at byte i (kBreakInside for the other bytes
// of a character). The text's end is a mandatory break.
constexpr char kBreakMust = 0;
constexpr char kBreakAllowed = 1;
constexpr char kBreakNo = 2;
constexpr char kBreakInside = 3;
void LineBreaksUtf8(std::string_view utf8, std::vector<char>& out);

}  // namespace vok::platform

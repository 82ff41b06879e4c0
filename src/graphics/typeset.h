// The typesetter of translated text: UTF-8 shaped in a face with wide
// Latin, Greek and Cyrillic coverage, broken into lines at the
// opportunities of UAX #14 inside a text area, and drawn one grapheme
// cluster at a time with the glyph text's blending. The game's own
// two-byte text keeps its own path (glyph_text.h).
//
// A cluster is what the shaper keeps together: a base letter with its
// combining marks, or the letters of a ligature. Typing goes a cluster at a
// time; a word wider than the line is broken between clusters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/canvas.h"
#include "platform/shaping.h"

namespace vok::graphics {

using TypesetFace = platform::ShapingFontHandle;

// The em in pixels of translated text for a `CS` size: the size in points
// at 96 dots per inch, as the game's own text has it (its face's scale is
// 1), times the scale a translation asks for (X-Vok-Font-Scale). 0 when
// that is out of the typesetter's range (no face then).
int TypesetPixelSize(int fontSize, double scale = 1.0);

// The face of `nameOrFile` (a font file or a family name, as
// `--latin-font` and X-Vok-Font give it; "" for DejaVu Sans, else Noto
// Sans) at `pixelSize`. Null when none can be opened.
TypesetFace OpenTypesetFace(std::string_view nameOrFile, int pixelSize);

// A rectangle of the picture that translated text stays inside: lines
// start at `left`, end at or before `right`, and a line fits when its
// bottom (top + line step) is at or above `bottom`.
struct TextArea {
  int left = 0;
  int top = 0;
  int right = 640;
  int bottom = 480;
  bool operator==(const TextArea&) const = default;
};
// "LEFT,TOP,RIGHT,BOTTOM" (X-Vok-Text-Area): four integers, spaces allowed
// around them, with left < right and top < bottom, each within ±100,000.
std::optional<TextArea> ParseTextArea(std::string_view text);
// A positive scale of at most 10 (X-Vok-Font-Scale: "0.9").
std::optional<double> ParseFontScale(std::string_view text);

struct TypesetOptions {
  TextArea area;
  int lineStep = 0;  // the `CS` line step: the height of a line
};

struct TypesetGlyph {
  uint32_t glyph = 0;
  int x = 0;  // pen position on the baseline, pixels
  int y = 0;
};
struct TypesetCluster {
  uint32_t begin = 0;  // byte range in TypesetPage::text
  uint32_t end = 0;
  int line = 0;
  int x = 0;  // left of its advance, and the top of its line
  int y = 0;
  int width = 0;  // its advance
  uint32_t firstGlyph = 0;
  uint32_t glyphCount = 0;
};
struct TypesetLine {
  uint32_t firstCluster = 0;
  uint32_t clusterCount = 0;
  int top = 0;
  int width = 0;  // from the line's start to the end of its last non-space cluster
};
struct TypesetPage {
  // The text laid out: the input, with bytes that are not UTF-8 each
  // replaced by U+FFFD.
  std::string text;
  std::vector<TypesetCluster> clusters;  // in text order; none for line breaks
  std::vector<TypesetGlyph> glyphs;
  std::vector<TypesetLine> lines;
  // The pen after the last glyph (the top of its line): where the
  // click-wait icon goes, and where more text would go on.
  int endX = 0;
  int endY = 0;
  // Lines with text whose bottom runs past the area's bottom (empty lines
  // after the last text do not count); 0 when the page fits.
  int overflowLines = 0;
};

// Lays out `utf8` with its first line starting at (startX, startY) and the
// lines after it at the area's left, each lineStep lower. "\n" (or "\r\n")
// is a forced line break; a text ending in one ends at the start of a new
// line. A line never runs past the area's right edge, save for a cluster
// alone on a line wider than the area. A register display is the caller's
// to expand beforehand. With no face the page is empty, its end the start.
TypesetPage Typeset(const TypesetFace& face, std::string_view utf8, const TypesetOptions& options,
                    int startX, int startY);

// The text of each line of a page, trailing spaces included.
std::vector<std::string> LineTexts(const TypesetPage& page);

// The advance width of one line of text in pixels (a choice caption), with
// kerning and ligatures; 0 with no face.
int MeasureLine(const TypesetFace& face, std::string_view utf8);

// Blends clusters [from, to) of the page into `pixels` (laid out as dc;
// dc's own when null) in `colour` (a colour reference), as the glyph text
// blends its glyphs. Nothing is written outside the canvas.
void DrawClusters(Canvas& dc, const TypesetFace& face, const TypesetPage& page, size_t from,
                  size_t to, uint32_t colour, uint8_t* pixels = nullptr);

}  // namespace vok::graphics

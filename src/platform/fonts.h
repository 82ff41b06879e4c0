// Fonts from a logical description, their metrics, 8-bit grey glyph
// bitmaps and plain text output, through FreeType and fontconfig.
//
// The face "黑体" is the platform's fixed-pitch Chinese sans face, whose
// average character width is half its em and whose ascent plus descent is
// its em; it resolves to an installed CJK face with the same habits
// ("WenQuanYi Zen Hei Mono"). A height of -h means an em of h pixels at the
// display's 96 dots per inch.
//
// Any thread may call any of these at any time: the layer serialises its
// calls to the font libraries itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vok::platform {

constexpr int kDotsPerInch = 96;
// a * b / c rounded to nearest, as the platform's multiply-divide does.
int MulDiv(int a, int b, int c);

struct FontSpec {
  int height = 0;  // negative: em height in pixels; positive: cell height
  int width = 0;
  int weight = 400;
  bool italic = false;
  int charSet = 134;
  int pitchAndFamily = 1;
  std::string faceUtf8;
};

class Font;
using FontHandle = std::shared_ptr<Font>;

// Null when the font cannot be created: no face file with the glyphs of
// the character set, or a size out of reach (an em or width of more than
// kMaxFontPixels). A height of 0 asks for the default em of 16 pixels.
// Weights of 600 and more are drawn emboldened (the face has no bold).
constexpr int kMaxFontPixels = 2048;
FontHandle CreateFont(const FontSpec& spec);
// The description the font was created from.
const FontSpec& GetFontSpec(const Font& font);

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};
TextMetrics GetTextMetrics(const Font& font);

struct GlyphMetrics {
  unsigned blackBoxX = 0;  // width of the black box
  unsigned blackBoxY = 0;  // rows
  int originX = 0;         // pen position to the black box's left edge
  int originY = 0;         // pen position (baseline) to its top edge, upward
  int cellIncX = 0;
  int cellIncY = 0;
};

// The 65-level (0..64) grey bitmap of a Unicode character: rows top-down,
// each padded to a multiple of 4 bytes. With buffer null, returns the byte
// count needed. Otherwise writes the bitmap and returns its byte count;
// -1 on failure or when the buffer is too small. A glyph with no ink
// returns 0 with blackBoxX/Y of 1.
int32_t GetGlyphGray8(const Font& font, char32_t ch, GlyphMetrics& metrics, uint8_t* buffer,
                      uint32_t bufferSize);

// Plain text output: the text (code page 936 bytes) drawn with its cell's
// top-left at (x, y) in `colorRef` (red in the low byte, green, blue),
// transparent background, antialiasing off, into a 24-bit bottom-up canvas.
void DrawPlainText(const Font& font, uint8_t* pixels, int width, int height, int stride, int x,
                   int y, uint32_t colorRef, std::string_view cp936Text);

// The path of the font file that a face resolves to for a character set
// ("" when no installed file has the glyphs of that set), for diagnostics
// and tests. An empty face lets the layer choose the set's usual face; a
// face that is not installed falls back, as the font mapper does, to a
// face of the set.
std::string ResolveFaceFile(std::string_view faceUtf8, int charSet = 134);

// The face of translated text: a font file when `nameOrFile` names one,
// else the outline face that fontconfig finds for that family name among
// those with Latin, Greek and Cyrillic letters; an empty name asks for
// DejaVu Sans, else Noto Sans, else any face with those letters. The path
// is "" when no installed face has them.
struct FaceLocation {
  std::string path;
  int index = 0;
};
FaceLocation ResolveTextFace(std::string_view nameOrFile);

// The player's font file (TrueType or OpenType) for the face "黑体"; "" for
// the installed face again. It must have the glyphs of the character set:
// when it lacks some, standard error says which and fonts of that face
// cannot be created.
void SetFaceFile(const std::string& path);

// Test hook: look faces up only among the font files of these directories
// (no configuration, no aliases); an empty list goes back to the system's
// fonts. Fonts already created keep their faces.
void SetFontDirectoriesForTesting(const std::vector<std::string>& dirs);

}  // namespace vok::platform

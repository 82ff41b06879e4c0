/*
 * Lays UTF-8 text out into positioned clusters and glyphs inside a text area, and blends them onto
 * a canvas. Typeset repairs the text, cuts it at CR, LF or CRLF and feeds each stretch to one
 * Layout, which shapes it, wraps it and appends lines, clusters and glyphs to the page;
 * DrawClusters then blends a range of those clusters. Byte offsets refer to page.text, the
 * repaired copy, not to the caller's string. The pen runs in 26.6 fixed point and is rounded only
 * when a position is stored or compared, so rounding errors do not add up.
 */
#include "graphics/typeset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "graphics/glyph_text.h"
#include "platform/fonts.h"

namespace vok::graphics {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the UTF-8 character at s[i]; 0 when the bytes there are not
// one (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF).
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  char32_t c = 0, least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, c = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, c = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the string is refused here, before the loop could read past
  // it.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // The shape of the bytes alone is not enough: E0 80 80 passes the loop but gives c = 0, below
  // least = 0x800, and is refused as overlong.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

std::string RepairUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Length(s, i);
    if (n == 0) {
      out += kReplacement;
      // Moving on by one byte keeps a good character that follows a broken one: E3 41 becomes the
      // replacement and then 'A'.
      i += 1;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// A cluster of blanks: it hangs past the right edge at a line's end.
bool IsBlank(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\t') {
      i += 1;
    } else if (s.substr(i, 3) == "\xE3\x80\x80") {  // the ideographic space
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// 26.6 fixed point to whole pixels, halves up.
int Pixels(int64_t v) {
  // For example 96 (1.5 pixels) gives 128 >> 6 = 2, and -96 gives -64 >> 6 = -1. The clamp keeps
  // the cast within int.
  return static_cast<int>(std::clamp<int64_t>((v + 32) >> 6, -(1 << 24), 1 << 24));
}

// One cluster of a shaped paragraph, before it has a place.
struct Piece {
  uint32_t begin = 0, end = 0;  // bytes, in the page's text
  uint32_t firstGlyph = 0, glyphCount = 0;
  int64_t advance = 0;  // 26.6
  bool blank = false;
  char breakAfter = platform::kBreakNo;
};

// Holds references to the page, font and options, so these must outlive it. The page's text must
// not change after construction, as breaks_ is indexed by its bytes. Finish comes after the last
// Paragraph or NewLine.
class Layout {
 public:
  Layout(TypesetPage& page, const platform::ShapingFont& font, const TypesetOptions& options,
         int startX, int startY)
      : page_(page),
        font_(font),
        options_(options),
        ascent_(platform::GetShapingMetrics(font).ascent),
        lineStartX_(startX),
        top_(startY),
        pen_(static_cast<int64_t>(startX) * 64) {
    // With a first line present from the start, page_.lines.back() is valid in every later call.
    page_.lines.push_back({0, 0, startY, 0});
    platform::LineBreaksUtf8(page_.text, breaks_);
  }

  // Shapes the text, gathers its glyphs into pieces, then places them segment by segment. offset
  // is where text starts in the page's text; empty text places nothing.
  void Paragraph(uint32_t offset, std::string_view text) {
    const std::vector<platform::ShapedGlyph> glyphs = platform::ShapeUtf8(font_, text);
    std::vector<Piece> pieces;
    for (uint32_t g = 0; g < glyphs.size(); ++g) {
      const uint32_t begin = offset + std::min<uint32_t>(glyphs[g].cluster, text.size());
      // Cluster values only grow from left to right; one that does not is
      // kept with the cluster before it.
      if (pieces.empty() || begin > pieces.back().begin) {
        pieces.push_back({begin, begin, g, 0, 0, false, platform::kBreakNo});
      }
      pieces.back().glyphCount += 1;
      pieces.back().advance += glyphs[g].xAdvance;
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
      Piece& p = pieces[k];
      // A piece reaches to the start of the next one, so characters merged into one cluster by
      // shaping stay covered.
      p.end = k + 1 < pieces.size() ? pieces[k + 1].begin : offset + text.size();
      p.blank = IsBlank(std::string_view(page_.text).substr(p.begin, p.end - p.begin));
      p.breakAfter = breaks_[p.end - 1];
    }
    const int right = options_.area.right;
    for (size_t i = 0; i < pieces.size();) {
      // A segment: the clusters up to the next break opportunity.
      size_t j = i;
      while (j + 1 < pieces.size() && pieces[j].breakAfter != platform::kBreakAllowed &&
             pieces[j].breakAfter != platform::kBreakMust) {
        ++j;
      }
      // inked leaves out trailing blanks, so they never force a wrap: advances of 640 and 640 and
      // a blank of 320 give width 1600 but inked 1280.
      int64_t width = 0, inked = 0;
      for (size_t k = i; k <= j; ++k) {
        width += pieces[k].advance;
        if (!pieces[k].blank) inked = width;
      }
      // What fits is decided on whole pixels, as the text is drawn.
      auto past = [this, right](int64_t width) { return Pixels(pen_ + width) > right; };
      // The first line may start to the right of the area's left edge; a wrap gains room there
      // even with no cluster placed. On a fresh line at the left edge it would only add an empty
      // line.
      const bool lineBegun =
          page_.lines.back().clusterCount > 0 || pen_ > int64_t{options_.area.left} * 64;
      if (past(inked) && lineBegun) NewLine();
      // Measured again because NewLine has moved the pen.
      const bool tooWide = past(inked);
      for (size_t k = i; k <= j; ++k) {
        // A word wider than the line goes on between its clusters.
        if (tooWide && page_.lines.back().clusterCount > 0 && !pieces[k].blank &&
            past(pieces[k].advance)) {
          NewLine();
        }
        Place(pieces[k], glyphs);
      }
      // A mandatory break inside the paragraph (U+2028 and the like).
      if (pieces[j].breakAfter == platform::kBreakMust && j + 1 < pieces.size()) NewLine();
      i = j + 1;
    }
  }

  // Continues at the area's left edge, not at startX, which holds for the first line only.
  void NewLine() {
    top_ += options_.lineStep;
    lineStartX_ = options_.area.left;
    pen_ = static_cast<int64_t>(lineStartX_) * 64;
    page_.lines.push_back(
        {static_cast<uint32_t>(page_.clusters.size()), 0, static_cast<int>(top_), 0});
  }

  void Finish() {
    page_.endX = Pixels(pen_);
    page_.endY = static_cast<int>(top_);
    // Up to the last line with text: an empty line after a final break
    // shows nothing (the icon goes there, beside the text area's edge).
    size_t shown = page_.lines.size();
    while (shown > 0 && page_.lines[shown - 1].clusterCount == 0) --shown;
    for (size_t k = 0; k < shown; ++k) {
      // With lineStep 30 and bottom 100, a line at top 70 fits and one at 71 overflows. Empty
      // lines between lines of text count too.
      if (static_cast<int64_t>(page_.lines[k].top) + options_.lineStep > options_.area.bottom) {
        page_.overflowLines += 1;
      }
    }
  }

 private:
  // Appends one cluster with its glyphs and advances the pen; glyphs must be the array the piece
  // was cut from.
  void Place(const Piece& p, const std::vector<platform::ShapedGlyph>& glyphs) {
    TypesetCluster c;
    c.begin = p.begin;
    c.end = p.end;
    c.line = static_cast<int>(page_.lines.size()) - 1;
    c.x = Pixels(pen_);
    c.y = static_cast<int>(top_);
    c.firstGlyph = static_cast<uint32_t>(page_.glyphs.size());
    c.glyphCount = p.glyphCount;
    const int64_t baseline = top_ + ascent_;
    for (uint32_t g = p.firstGlyph; g < p.firstGlyph + p.glyphCount; ++g) {
      const platform::ShapedGlyph& s = glyphs[g];
      page_.glyphs.push_back(
          {s.glyph, Pixels(pen_ + s.xOffset), static_cast<int>(baseline - Pixels(s.yOffset))});
      pen_ += s.xAdvance;
    }
    // A difference of rounded positions, so neighbours meet without gaps: two advances of 96 from
    // pen 0 give x 0, width 2, then x 2, width 1.
    c.width = Pixels(pen_) - c.x;
    page_.clusters.push_back(c);
    TypesetLine& line = page_.lines.back();
    line.clusterCount += 1;
    // Trailing blanks leave the width alone, while blanks between words are taken in by the next
    // inked cluster.
    if (!p.blank) line.width = Pixels(pen_) - lineStartX_;
  }

  TypesetPage& page_;
  const platform::ShapingFont& font_;
  const TypesetOptions& options_;
  int ascent_;
  int lineStartX_;
  int64_t top_;
  int64_t pen_;  // 26.6
  std::vector<char> breaks_;
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // std::from_chars accepts no leading plus, so one is dropped here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return s;
}

// The whole text must be a number: "12px" fails, though value may already have been written.
bool ParseNumber(std::string_view text, int& value) {
  const std::string_view s = Trimmed(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

// In the classic locale whatever the program's: "0.9" is always a number.
bool ParseNumber(std::string_view text, double& value) {
  const std::string_view s = Trimmed(text);
  if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  std::istringstream in{std::string(s)};
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail() && in.eof();
}

}  // namespace

int TypesetPixelSize(int fontSize, double scale) {
  // The negated comparison also refuses NaN.
  if (fontSize <= 0 || !(scale > 0) || !std::isfinite(scale)) return 0;
  const double em = std::round(fontSize * (platform::kDotsPerInch / 72.0) * scale);
  if (em < 1 || em > platform::kMaxShapingPixels) return 0;
  return static_cast<int>(em);
}

TypesetFace OpenTypesetFace(std::string_view nameOrFile, int pixelSize) {
  return platform::OpenShapingFont(nameOrFile, pixelSize);
}

std::optional<TextArea> ParseTextArea(std::string_view text) {
  int v[4];
  for (int k = 0; k < 4; ++k) {
    // The fourth field takes all that is left, so a fifth number leaves a comma in it and fails to
    // parse.
    const size_t comma = k < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    if (!ParseNumber(text.substr(0, comma), v[k]) || v[k] < -100000 || v[k] > 100000) {
      return std::nullopt;
    }
    text.remove_prefix(k < 3 ? comma + 1 : comma);
  }
  if (v[0] >= v[2] || v[1] >= v[3]) return std::nullopt;
  return TextArea{v[0], v[1], v[2], v[3]};
}

std::optional<double> ParseFontScale(std::string_view text) {
  double scale = 0;
  if (!ParseNumber(text, scale) || !(scale > 0) || scale > 10) return std::nullopt;
  return scale;
}

TypesetPage Typeset(const TypesetFace& face, std::string_view utf8, const TypesetOptions& options,
                    int startX, int startY) {
  TypesetPage page;
  page.text = RepairUtf8(utf8);
  page.endX = startX;
  page.endY = startY;
  // Without a face the page has its repaired text and end position but no lines.
  if (!face) return page;
  Layout layout(page, *face, options, startX, startY);
  const std::string_view text = page.text;
  for (size_t p = 0;;) {
    const size_t e = std::min(text.find_first_of("\r\n", p), text.size());
    layout.Paragraph(static_cast<uint32_t>(p), text.substr(p, e - p));
    if (e == text.size()) break;
    // CRLF is one break, so "a\r\n\nb" gives three lines, the middle one empty. A final break
    // still opens a last, empty line.
    p = e + (text.substr(e, 2) == "\r\n" ? 2 : 1);
    layout.NewLine();
  }
  layout.Finish();
  return page;
}

// One string per line, so indexes match page.lines; trailing blanks are included.
std::vector<std::string> LineTexts(const TypesetPage& page) {
  std::vector<std::string> out;
  for (const TypesetLine& line : page.lines) {
    if (line.clusterCount == 0) {
      out.emplace_back();
      continue;
    }
    const uint32_t begin = page.clusters[line.firstCluster].begin;
    const uint32_t end = page.clusters[line.firstCluster + line.clusterCount - 1].end;
    out.push_back(page.text.substr(begin, end - begin));
  }
  return out;
}

// The width as a single unwrapped line, trailing blanks included, rounded once on the sum.
int MeasureLine(const TypesetFace& face, std::string_view utf8) {
  if (!face) return 0;
  int64_t width = 0;
  for (const platform::ShapedGlyph& g : platform::ShapeUtf8(*face, RepairUtf8(utf8))) {
    width += g.xAdvance;
  }
  return Pixels(width);
}

// Draws the clusters from `from` up to but not including `to`. Glyph numbers belong to a font, so
// face should be the one the page was typeset with.
void DrawClusters(Canvas& dc, const TypesetFace& face, const TypesetPage& page, size_t from,
                  size_t to, uint32_t colour, uint8_t* pixels) {
  if (!pixels) pixels = dc.pixels;
  if (!face || !pixels) return;
  to = std::min(to, page.clusters.size());
  for (size_t k = from; k < to; ++k) {
    const TypesetCluster& c = page.clusters[k];
    for (uint32_t g = c.firstGlyph; g < c.firstGlyph + c.glyphCount && g < page.glyphs.size();
         ++g) {
      const TypesetGlyph& glyph = page.glyphs[g];
      const auto bitmap = platform::GetShapedGlyphGray(*face, glyph.glyph);
      if (!bitmap || bitmap->width == 0) continue;
      // glyph.y is the baseline and the bitmap's top is counted upwards from it, hence the
      // subtraction.
      BlendGray8(dc, pixels, static_cast<long long>(glyph.x) + bitmap->left,
                 static_cast<long long>(glyph.y) - bitmap->top, bitmap->bits.data(), bitmap->rows,
                 bitmap->pitch, colour);
    }
  }
}

}  // namespace vok::graphics

// voktool sheet layout: where the built-in screens cut their pieces from the
// parts sheet, drawn as one labelled 1,280x960 picture per screen and
// printed as the manual's tables, from the rectangles the screens use.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/image_io.h"
#include "output_file.h"
#include "platform/fonts.h"
#include "screens/sheet_layout.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using screens::sheet::ScreenLayout;
using screens::sheet::SheetPiece;

// Draws one picture for each built-in screen layout, with every piece's rectangle tinted, outlined
// and labelled, or prints the same rectangles as Markdown tables. Layout reads the options and
// picks one of the two; both run over screens::sheet::kScreenLayouts, so the pictures and the
// tables agree. For a picture, DrawLayout fills a Picture in memory, has Text blend glyphs over it
// and then calls Write, so no output file is begun before the whole picture is drawn. The first
// picture that cannot be written ends the run with 1.
constexpr int kSheetWidth = 1280, kSheetHeight = 960;

struct Rgb {
  int r, g, b;
};

class Picture {
 public:
  Picture() : bgr_(static_cast<size_t>(kSheetWidth) * kSheetHeight * 3) {}
  // Pixels off the picture are dropped here, so callers need not clip: a label near the right or
  // bottom edge simply loses the part that sticks out.
  void Blend(int x, int y, Rgb c, int level) {  // level 0 to 64
    if (x < 0 || y < 0 || x >= kSheetWidth || y >= kSheetHeight) return;
    // Rows are stored bottom up while y counts from the top: y 0 lands in row 959, which starts at
    // byte 959 * 1280 * 3 = 3,682,560.
    uint8_t* p = &bgr_[(static_cast<size_t>(kSheetHeight - 1 - y) * kSheetWidth + x) * 3];
    // Level 64 replaces the pixel and level 0 leaves it. At level 24, a blue of 80 over 54 gives
    // (80 * 24 + 54 * 40) / 64 = 63.
    p[0] = static_cast<uint8_t>((c.b * level + p[0] * (64 - level)) / 64);
    p[1] = static_cast<uint8_t>((c.g * level + p[1] * (64 - level)) / 64);
    p[2] = static_cast<uint8_t>((c.r * level + p[2] * (64 - level)) / 64);
  }
  void Put(int x, int y, Rgb c) { Blend(x, y, c, 64); }
  bool Write(const std::string& path) const {
    OutputFile out;
    if (!out.Begin(path)) return false;
    // Cleared first, so that a value left by an earlier call is not taken for the cause of a
    // failed write.
    errno = 0;
    if (!formats::WritePng(out.TemporaryPath(), bgr_.data(), kSheetWidth, kSheetHeight,
                           kSheetWidth * 3)) {
      return out.LibraryWriteFailed(errno);
    }
    return out.Commit();
  }

 private:
  std::vector<uint8_t> bgr_;
};

// The next UTF-8 character of text at i (advancing i).
char32_t NextChar(const std::string& s, size_t& i) {
  const unsigned c = static_cast<unsigned char>(s[i]);
  // The lead byte tells how many bytes follow, and the mask below keeps its payload bits. E9 BB 91
  // has 14 in its top four bits, so two bytes follow and the three join to U+9ED1.
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
  char32_t ch = extra == 0 ? c : c & (0x3F >> extra);
  // The size test keeps a character cut off at the end from reading past the string. i can then
  // end up beyond the size, so callers must loop on i < size and not on equality.
  for (int k = 1; k <= extra && i + k < s.size(); ++k) {
    ch = (ch << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  i += extra + 1;
  return ch;
}

// Draws text in the program's face with the top of its em at y; returns
// the width it took (with no picture, it only measures).
int Text(Picture* p, const platform::Font& font, int x, int y, const std::string& text, Rgb c) {
  const int ascent = platform::GetTextMetrics(font).ascent;
  std::vector<uint8_t> bits;
  int pen = x;
  for (size_t i = 0; i < text.size();) {
    const char32_t ch = NextChar(text, i);
    platform::GlyphMetrics gm;
    // The call without a buffer fills the metrics and returns the bytes needed. A character
    // without pixels, or a run that only measures, skips the drawing but still moves the pen, so
    // measured and drawn widths are the same.
    const int32_t need = platform::GetGlyphGray8(font, ch, gm, nullptr, 0);
    if (need > 0 && p) {
      bits.assign(static_cast<size_t>(need), 0);
      platform::GetGlyphGray8(font, ch, gm, bits.data(), static_cast<uint32_t>(need));
      // Bitmap rows are padded to a multiple of four bytes: a glyph 5 pixels wide has rows of 8.
      const unsigned rowBytes = (gm.blackBoxX + 3) & ~3u;
      for (unsigned row = 0; row < gm.blackBoxY; ++row) {
        for (unsigned col = 0; col < gm.blackBoxX; ++col) {
          // The baseline lies at y + ascent and originY counts upwards from it, so with ascent 10
          // and originY 9 the glyph's top row is y + 1.
          p->Blend(pen + gm.originX + static_cast<int>(col),
                   y + ascent - gm.originY + static_cast<int>(row), c, bits[row * rowBytes + col]);
        }
      }
    }
    pen += gm.cellIncX;
  }
  return pen - x;
}

// A colour of its own for piece k.
Rgb Hue(size_t k) {
  static constexpr Rgb kHues[] = {{230, 90, 80},  {80, 170, 230},  {110, 200, 90},
                                  {230, 180, 60}, {170, 110, 220}, {60, 200, 190}};
  return kHues[k % std::size(kHues)];
}

bool DrawLayout(const ScreenLayout& layout, const platform::Font& font, const std::string& path) {
  Picture p;
  // A checkerboard shows the parts of the sheet that this screen leaves free.
  for (int y = 0; y < kSheetHeight; ++y) {
    for (int x = 0; x < kSheetWidth; ++x) {
      const int v = ((x / 16) + (y / 16)) % 2 ? 70 : 54;
      p.Put(x, y, {v, v, v});
    }
  }
  // Pieces are painted in table order, so where two overlap, the later one tints and outlines over
  // the earlier.
  for (size_t k = 0; k < layout.pieces.size(); ++k) {
    const SheetPiece& s = layout.pieces[k];
    const Rgb c = Hue(k);
    for (int y = s.sheetY; y < s.sheetY + s.height; ++y) {
      for (int x = s.sheetX; x < s.sheetX + s.width; ++x) {
        // The edge is the outermost row or column inside the rectangle, so the outline never
        // covers a pixel that the piece does not own.
        const bool edge = x == s.sheetX || y == s.sheetY || x == s.sheetX + s.width - 1 ||
                          y == s.sheetY + s.height - 1;
        p.Blend(x, y, c, edge ? 64 : 24);
      }
    }
    // The name where it fits, else the piece's number of the table.
    std::string label = s.name;
    // The 4 leaves two pixels free on each side. The number counts from 1, as the first column of
    // the Markdown table does.
    if (Text(nullptr, font, 0, 0, label, c) + 4 > s.width || s.height < 14) {
      label = std::to_string(k + 1);
    }
    // Measured again because the label may now be the number. When that does not fit either, it
    // goes below the piece: one 10 pixels high at sheetY 100 gets its number at y 111.
    if (s.height >= 14 && Text(nullptr, font, 0, 0, label, c) + 4 <= s.width) {
      Text(&p, font, s.sheetX + 2, s.sheetY + 1, label, {255, 255, 255});
    } else {
      Text(&p, font, s.sheetX, s.sheetY + s.height + 1, label, {255, 255, 255});
    }
  }
  // Drawn last, so the title lies over any piece that reaches the bottom 20 rows.
  Text(&p, font, 8, kSheetHeight - 20, layout.title, {255, 255, 255});
  return p.Write(path);
}

// The tables of the manual, one per screen.
std::string Markdown() {
  std::string out;
  for (const ScreenLayout& layout : screens::sheet::kScreenLayouts) {
    out += "### " + std::string(layout.title) + "\n\n";
    out += "Drawn as `" + std::string(layout.file) + ".png`.\n\n";
    out += "| No. | piece | x | y | width | height |\n|---|---|---|---|---|---|\n";
    for (size_t k = 0; k < layout.pieces.size(); ++k) {
      const SheetPiece& s = layout.pieces[k];
      char row[160];
      std::snprintf(row, sizeof row, "| %zu | %s | %d | %d | %d | %d |\n", k + 1, s.name, s.sheetX,
                    s.sheetY, s.width, s.height);
      out += row;
    }
    out += "\n";
  }
  return out;
}

int Layout(const std::vector<std::string>& args) {
  std::string outDir = ".";
  bool markdown = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An -o without a directory after it fails this test and ends in the usage message.
    if (args[i] == "-o" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (args[i] == "--markdown") {
      markdown = true;
    } else {
      std::fprintf(stderr, "usage: voktool sheet layout [-o DIR] [--markdown]\n");
      return 2;
    }
  }
  // The tables need neither the font nor the directory, so this returns before both, and -o has no
  // effect here.
  if (markdown) {
    std::fputs(Markdown().c_str(), stdout);
    return 0;
  }
  platform::FontSpec spec;
  spec.height = -12;
  spec.faceUtf8 = "黑体";
  platform::FontHandle font = platform::CreateFont(spec);
  if (!font) {
    std::fprintf(stderr, "voktool sheet layout: the text face cannot be had\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const ScreenLayout& layout : screens::sheet::kScreenLayouts) {
    const std::string path = (fs::path(outDir) / (std::string(layout.file) + ".png")).string();
    if (!DrawLayout(layout, *font, path)) return 1;
    std::printf("%s: %zu pieces\n", path.c_str(), layout.pieces.size());
  }
  return 0;
}

constexpr const char* kLayoutHelp =
    "Draws, for each built-in screen that cuts pieces from the parts sheet (system menu,\n"
    "save and load pages, yes/no panel, settings), a 1,280x960 picture of the sheet with\n"
    "every piece's rectangle outlined and labelled, from the rectangles the screens use.\n"
    "\n"
    "  -o DIR        where to write the pictures (default: the current directory)\n"
    "  --markdown    print the pieces as tables instead (the manual's)\n"
    "\n"
    "Exit codes: 0 done, 1 a file error, 2 bad options.\n";
const ToolRegistrar kLayout({"sheet", "layout", "sheet layout [-o DIR] [--markdown]", Layout,
                             kLayoutHelp});

}  // namespace
}  // namespace vok::tool

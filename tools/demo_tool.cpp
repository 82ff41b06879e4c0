// The game builder: script chapters, picture and sound recipes into a
// complete game directory, for voktool build (a maker's game), voktool demo
// build (the demo) and voktool new.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "archive/lzss_encode.h"
#include "archive/pack.h"
#include "game_build.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/profile.h"
#include "printable.h"
#include "resources/builtin.h"
#include "script/script_file.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;

// The demo's own title: its caption, its lock and its save directory.
constexpr const char kDemoTitle[] = "VOK Demo";

// Builds a playable game directory from text recipes. DemoBuild drives the steps in a fixed order:
// ReadParts collects the shared drawing blocks of the recipe files, BuildPictures draws each
// picture into a Picture in memory and writes it out, the pack command packs the results,
// BuildSounds synthesises WAV files, and the script chapters are joined and compiled. The readers
// share ForEachRecipeLine, which hands them one line at a time while they keep their state in
// captured locals. Steps return 0 or an exit code, and the first non-zero one ends the build,
// leaving what was already written.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // bottom-up rows, as the bitmap file holds them
  bool loose = false;        // a file beside the pack, not in it

  void Put(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Rows run from the bottom up: in a 640 x 480 picture, y = 0 is stored row 479, so pixel (2,
    // 0) begins at byte (479 * 640 + 2) * 3 = 919686.
    uint8_t* p = &bgr[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
  }
};

void Le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

// The next UTF-8 character of text at i (advancing i); U+FFFD when broken.
char32_t NextChar(const std::string& text, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned c = b(i);
  // The top bits of the first byte tell how many bytes follow: 0xE9 >> 4 is 14, so two. A stray
  // continuation byte such as 0x85 fits no pattern and gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // Only one byte is consumed on an error, so the callers' loops still move on and decoding can
  // pick up at the next good character.
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t ch = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) ch = (ch << 6) | (b(i + k) & 0x3F);
  i += extra + 1;
  return ch;
}

// The words in the program's text face, em pixels high, the top of the em
// at y, blended by the glyphs' grey levels; x is the left end of the line,
// or its middle when centred.
bool DrawWords(Picture& p, int x, int y, int em, int weight, const int rgb[3], bool centred,
               const std::string& text) {
  if (em < 4 || em > 200 || text.empty()) return false;
  platform::FontSpec spec;
  spec.height = -em;
  spec.weight = weight;
  spec.faceUtf8 = "黑体";
  platform::FontHandle font = platform::CreateFont(spec);
  if (!font) return false;
  const int ascent = platform::GetTextMetrics(*font).ascent;
  // Centring needs the full width before anything is drawn, so a first pass adds up the advances
  // alone; NextChar moves i, which is why the loop has no step of its own.
  if (centred) {
    int width = 0;
    for (size_t i = 0; i < text.size();) {
      platform::GlyphMetrics gm;
      platform::GetGlyphGray8(*font, NextChar(text, i), gm, nullptr, 0);
      width += gm.cellIncX;
    }
    x -= width / 2;
  }
  std::vector<uint8_t> bits;
  for (size_t i = 0; i < text.size();) {
    char32_t ch = NextChar(text, i);
    platform::GlyphMetrics gm;
    // Called without a buffer, the function gives the number of bytes the glyph needs; the second
    // call fills them. A glyph with none is not drawn, yet still moves x on below.
    int32_t need = platform::GetGlyphGray8(*font, ch, gm, nullptr, 0);
    if (need > 0) {
      bits.assign(static_cast<size_t>(need), 0);
      platform::GetGlyphGray8(*font, ch, gm, bits.data(), static_cast<uint32_t>(need));
      // Glyph rows are padded to a multiple of four bytes: a glyph 13 pixels wide has rows of 16.
      // Indexing by blackBoxX would slant it.
      const unsigned rowBytes = (gm.blackBoxX + 3) & ~3u;
      for (unsigned row = 0; row < gm.blackBoxY; ++row) {
        for (unsigned col = 0; col < gm.blackBoxX; ++col) {
          const int level = bits[row * rowBytes + col];  // 0 to 64
          if (level == 0) continue;
          const int px = x + gm.originX + static_cast<int>(col);
          const int py = y + ascent - gm.originY + static_cast<int>(row);
          if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
          uint8_t* q = &p.bgr[(static_cast<size_t>(p.height - 1 - py) * p.width + px) * 3];
          q[0] = static_cast<uint8_t>((rgb[2] * level + q[0] * (64 - level)) / 64);
          q[1] = static_cast<uint8_t>((rgb[1] * level + q[1] * (64 - level)) / 64);
          q[2] = static_cast<uint8_t>((rgb[0] * level + q[2] * (64 - level)) / 64);
        }
      }
    }
    x += gm.cellIncX;
  }
  return true;
}

// How far the centre of pixel (x, y) lies outside the rectangle (x0, y0,
// w, h) whose corners are rounded with radius r; 0 inside.
double OutsideRounded(int x, int y, int x0, int y0, int w, int h, int r) {
  // A radius over half the shorter side would make the corner arcs overlap, so it is cut: a 100 x
  // 20 box asked for 50 gets 10.
  r = std::clamp(r, 0, std::min(w, h) / 2);
  const double cx = x + 0.5, cy = y + 0.5;
  const double left = x0 + r, right = x0 + w - r, top = y0 + r, bottom = y0 + h - r;
  // The distance is taken to the rectangle shrunk by r, then r is taken off. For a 20 x 20 box at
  // (0, 0) with r 5, pixel (0, 0) is 4.5 off both ways, so 6.36 - 5 = 1.36 outside; pixel (2, 2)
  // gives 3.54, under 5, so 0.
  const double dx = std::max({left - cx, 0.0, cx - right});
  const double dy = std::max({top - cy, 0.0, cy - bottom});
  return std::max(0.0, std::sqrt(dx * dx + dy * dy) - r);
}

// Colour c1 at t = 0 to c2 at t = 255.
void Mix(const int* c1, const int* c2, int t, int out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = (c1[k] * (255 - t) + c2[k] * t) / 255;
}

// Carries out one operation whose name is already read from the stream. Text operations are parsed
// first because their last argument is free text; the others take numbers only, and each checks
// their exact count before using them. False means an unknown name or unfit arguments.
bool Draw(Picture& p, const std::string& op, std::istringstream& in) {
  const bool centred = op == "ctext" || op == "boldctext";
  if (op == "text" || centred || op == "boldtext") {
    int x, y, em, rgb[3];
    if (!(in >> x >> y >> em >> rgb[0] >> rgb[1] >> rgb[2])) return false;
    std::string text;
    std::getline(in >> std::ws, text);
    return DrawWords(p, x, y, em, op.rfind("bold", 0) == 0 ? 700 : 400, rgb, centred, text);
  }
  std::vector<int> a;
  for (int v; in >> v;) a.push_back(v);
  // The loop stops at the first failed read. Having reached the end of the line then means that it
  // held nothing but numbers.
  if (!in.eof()) return false;  // a word where a number belongs
  auto need = [&](size_t n) { return a.size() == n; };
  if (op == "fill" && need(3)) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.Put(x, y, a[0], a[1], a[2]);
  } else if (op == "rect" && need(7)) {
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) p.Put(x, y, a[4], a[5], a[6]);
  } else if ((op == "vgradient" && need(10)) || (op == "hgradient" && need(10))) {
    const bool across = op == "hgradient";
    const int span = across ? a[2] : a[3];
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) {
        const int along = across ? x - a[0] : y - a[1];
        int c[3];
        // Dividing by span - 1 lets the last row or column reach the second colour exactly: with
        // 101 rows, row 50 has t = 50 * 255 / 100 = 127. A span of 1 would divide by zero, so it
        // takes the first colour.
        Mix(&a[4], &a[7], span > 1 ? along * 255 / (span - 1) : 0, c);
        p.Put(x, y, c[0], c[1], c[2]);
      }
  } else if ((op == "round" && need(8)) || (op == "panel" && need(11))) {
    // A rectangle with rounded corners, plain or in a top-to-bottom
    // gradient. No smoothing at the rim: on a keyed sheet every pixel is
    // either the piece or the key.
    const int* top = &a[5];
    const int* bottom = op == "panel" ? &a[8] : &a[5];
    for (int y = a[1]; y < a[1] + a[3]; ++y) {
      int c[3];
      Mix(top, bottom, a[3] > 1 ? (y - a[1]) * 255 / (a[3] - 1) : 0, c);
      for (int x = a[0]; x < a[0] + a[2]; ++x)
        if (OutsideRounded(x, y, a[0], a[1], a[2], a[3], a[4]) == 0) p.Put(x, y, c[0], c[1], c[2]);
    }
  } else if (op == "border" && need(9)) {
    // The rim of a rounded rectangle, THICK pixels wide.
    const int t = a[5];
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) {
        if (OutsideRounded(x, y, a[0], a[1], a[2], a[3], a[4]) > 0) continue;
        // The rim is what is left after cutting out an inner rectangle: 100 x 40 with THICK 3 and
        // radius 8 leaves out 94 x 34 with radius 5. A box too small for a hole is filled.
        const bool hollow = a[2] > 2 * t && a[3] > 2 * t;
        if (!hollow || OutsideRounded(x, y, a[0] + t, a[1] + t, a[2] - 2 * t, a[3] - 2 * t,
                                      std::max(0, a[4] - t)) > 0) {
          p.Put(x, y, a[6], a[7], a[8]);
        }
      }
  } else if (op == "shade" && need(7)) {
    // A soft shadow: the picture under a rounded rectangle darkened by
    // PERCENT, fading out over SOFT pixels around it.
    const int soft = std::max(a[5], 0);
    for (int y = a[1] - soft; y < a[1] + a[3] + soft; ++y)
      for (int x = a[0] - soft; x < a[0] + a[2] + soft; ++x) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        const double out = OutsideRounded(x, y, a[0], a[1], a[2], a[3], a[4]);
        // The weight falls evenly outside the box: with SOFT 10, a pixel 4 away has 0.6, so
        // PERCENT 50 takes off 30 and a channel of 200 becomes 140. SOFT 0 gives a hard edge and
        // avoids the division.
        const double weight = soft > 0 ? std::max(0.0, 1.0 - out / soft) : (out == 0 ? 1.0 : 0.0);
        const int keep = 100 - static_cast<int>(std::lround(std::clamp(a[6], 0, 100) * weight));
        uint8_t* q = &p.bgr[(static_cast<size_t>(p.height - 1 - y) * p.width + x) * 3];
        for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(q[k] * keep / 100);
      }
  } else if (op == "arrow" && need(8)) {
    // A triangle filling the box, its point up (UP 1) or down (UP 0).
    for (int y = a[1]; y < a[1] + a[3]; ++y) {
      // row counts from the tip, wherever it points, so the width grows with it: in a box 10 wide
      // and 5 high the rows are 2, 4, 6, 8 and 10 pixels, each centred.
      const int row = a[4] != 0 ? y - a[1] : a[1] + a[3] - 1 - y;
      const int span = a[3] > 0 ? (row + 1) * a[2] / a[3] : 0;
      const int left = a[0] + (a[2] - span) / 2;
      for (int x = left; x < left + span; ++x) p.Put(x, y, a[5], a[6], a[7]);
    }
  } else if (op == "disc" && need(6)) {
    for (int y = a[1] - a[2]; y <= a[1] + a[2]; ++y)
      for (int x = a[0] - a[2]; x <= a[0] + a[2]; ++x)
        if ((x - a[0]) * (x - a[0]) + (y - a[1]) * (y - a[1]) <= a[2] * a[2])
          p.Put(x, y, a[3], a[4], a[5]);
  } else if (op == "checker" && need(11)) {
    int size = a[4] > 0 ? a[4] : 1;
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) {
        bool odd = (((x - a[0]) / size) + ((y - a[1]) / size)) % 2 != 0;
        const int* c = odd ? &a[8] : &a[5];
        p.Put(x, y, c[0], c[1], c[2]);
      }
  } else {
    return false;
  }
  return true;
}

// A sine tone, or white noise when frequency is 0.
struct Tone {
  // Times are in seconds from the start of the sound and the frequency is in hertz; amplitude 1 is
  // full scale.
  double frequency, amplitude, start, duration;
};

// A canonical 44-byte-header 16-bit PCM file.
std::string WavBytes(int rate, int channels, double seconds, const std::vector<Tone>& tones) {
  // A part frame is cut off: 22050 Hz for 1.5 seconds gives 33075 frames, 66150 bytes in mono.
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  const uint32_t dataBytes = frames * channels * 2;
  std::string out = "RIFF";
  Le32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Le32(out, 16);
  Le16(out, 1);
  Le16(out, channels);
  Le32(out, rate);
  Le32(out, rate * channels * 2);
  Le16(out, channels * 2);
  Le16(out, 16);
  out += "data";
  Le32(out, dataBytes);
  const double kPi = 3.14159265358979323846;
  uint32_t noise = 1;
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate, v = 0;
    for (const Tone& tone : tones) {
      double local = t - tone.start;
      if (local < 0 || local >= tone.duration) continue;
      // 10 ms ramps keep the tones free of clicks.
      double ramp = std::min({1.0, local / 0.01, (tone.duration - local) / 0.01});
      if (tone.frequency > 0) {
        v += tone.amplitude * ramp * std::sin(2 * kPi * tone.frequency * local);
      } else {
        // A fixed generator, so that every build makes the same bytes.
        noise = noise * 1103515245u + 12345u;
        v += tone.amplitude * ramp * (static_cast<double>((noise >> 8) & 0xFFFF) / 32768.0 - 1.0);
      }
    }
    // Overlapping tones add up, so the sum is clamped before scaling; without that a loud mix
    // would wrap round in 16 bits.
    int s = static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    for (int c = 0; c < channels; ++c) Le16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return out;
}

// Reports its own failure.
bool WriteBytes(const fs::path& path, std::string_view bytes) {
  return WriteOutputFile(path.string(), bytes);
}

// The command the messages name.
std::string gWho = "voktool demo build";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", gWho.c_str(), message.c_str());
  return 1;
}

// Runs another voktool command in-process.
int RunTool(const std::string& group, const std::string& verb,
            const std::vector<std::string>& args) {
  for (const ToolCommand& c : Commands()) {
    if (c.group == group && c.verb == verb) return c.run(args);
  }
  std::fprintf(stderr, "%s: voktool %s %s is missing\n", gWho.c_str(), group.c_str(), verb.c_str());
  return 1;
}

// Calls `line` with the first word, the rest and a "file:line: " prefix for
// every line of a recipe file that is not blank or a comment; stops at the
// first non-zero result.
int ForEachRecipeLine(const fs::path& recipes,
                      const std::function<int(const std::string& op, std::istringstream& words,
                                              const std::string& where)>& line) {
  std::ifstream in(recipes);
  if (!in) return Fail("cannot read " + recipes.string());
  std::string text;
  for (int lineNo = 1; std::getline(in, text); ++lineNo) {
    std::istringstream words(text);
    std::string op;
    // Only a leading # marks a comment; later in the line it is data. Reading op leaves the stream
    // just behind it, where the handlers go on.
    if (!(words >> op) || op[0] == '#') continue;
    if (int rc =
            line(op, words, recipes.filename().string() + ":" + std::to_string(lineNo) + ": ")) {
      return rc;
    }
  }
  return 0;
}

// A named block of drawing operations that pictures draw with `use NAME DX
// DY`, shifted by (DX, DY): pieces that several parts sheets share.
struct PartsLine {
  // where is the line's own place in its recipe file, so an error inside a block points there and
  // not at the use.
  std::string text, where;
};
using PartsBlocks = std::map<std::string, std::vector<PartsLine>>;

// One operation line, shifted by (dx, dy): every operation but fill starts
// with its X and Y.
int Apply(Picture& p, const PartsBlocks& blocks, const std::string& line, const std::string& where,
          int dx, int dy, int depth) {
  std::istringstream words(line);
  std::string op;
  words >> op;
  if (op == "use") {
    std::string name;
    int ux = 0, uy = 0;
    if (!(words >> name >> ux >> uy)) return Fail(where + "expected: use NAME DX DY");
    auto found = blocks.find(name);
    if (found == blocks.end()) return Fail(where + "no parts named " + name);
    // Guards against a block that uses itself, directly or through others, which would recurse
    // without end. A picture's own lines have depth 0, so nine nested uses pass and the tenth is
    // refused.
    if (depth > 8) return Fail(where + "parts used within themselves: " + name);
    for (const PartsLine& l : found->second) {
      if (int rc = Apply(p, blocks, l.text, l.where, dx + ux, dy + uy, depth + 1)) return rc;
    }
    return 0;
  }
  if (op != "fill" && (dx != 0 || dy != 0)) {
    int x, y;
    if (!(words >> x >> y)) return Fail(where + "bad operation: " + op);
    std::string rest;
    std::getline(words, rest);
    // Only X and Y are rewritten; rest still begins with its blank. Shifted by (100, 20), rect 5 6
    // 10 10 255 0 0 reads 105 26 10 10 255 0 0.
    words = std::istringstream(std::to_string(x + dx) + " " + std::to_string(y + dy) + rest);
  }
  if (!Draw(p, op, words)) return Fail(where + "bad operation: " + op);
  return 0;
}

// The parts blocks of every recipe file are read first, so that a picture
// may use parts defined in any file.
int ReadParts(const fs::path& recipes, PartsBlocks& blocks) {
  std::string partsName;  // the parts block being defined, if any
  int rc = ForEachRecipeLine(
      recipes, [&](const std::string& op, std::istringstream& words, const std::string& where) {
        if (partsName.empty()) {
          if (op != "parts") return 0;
          if (!(words >> partsName) || blocks.count(partsName) != 0) {
            partsName.clear();
            return Fail(where + "expected: parts NAME (a name not used before)");
          }
          // Creates the entry at once, so that a block without lines can still be used and its
          // name counts as taken.
          blocks[partsName];
        } else if (op == "end") {
          partsName.clear();
        } else if (op == "picture" || op == "parts") {
          return Fail(where + op + " inside parts " + partsName);
        } else {
          std::string rest;
          std::getline(words, rest);
          // Lines are stored unchecked; a mistake shows up when a picture uses the block.
          blocks[partsName].push_back({op + rest, where});
        }
        return 0;
      });
  if (rc != 0) return rc;
  if (!partsName.empty()) return Fail("parts " + partsName + " has no end");
  return 0;
}

// What a picture is made from: its recipe lines, every parts block (any of
// them may be drawn with) and the voktool that draws it. A picture whose
// fingerprint is the one kept beside its coded bytes is not drawn again.
std::string PictureFingerprint(const Picture& p, const std::vector<std::string>& lines,
                               const PartsBlocks& blocks) {
  std::string all = std::string(VOK_VERSION) + "\n" + p.name + " " + std::to_string(p.width) + " " +
                    std::to_string(p.height) + (p.loose ? " loose" : "") + "\n";
  for (const std::string& l : lines) all += l + "\n";
  for (const auto& [name, block] : blocks) {
    all += "parts " + name + "\n";
    for (const PartsLine& l : block) all += l.text + "\n";
  }
  uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char c : all) h = (h ^ c) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(hex) + " " + std::to_string(all.size()) + "\n";
}

// How many pictures a build drew, and how many it took as they were.
struct PictureCounts {
  int drawn = 0, kept = 0;
  std::set<std::string> names;  // the pictures of the recipes, by file name in the cache
};

// Draws the pictures of one recipe file that changed since the last build:
// a picture of the pack is kept LZSS-coded in `cache` (NAME.gr, with its
// fingerprint in NAME.key), a loose one beside the pack in `looseDir`.
// Where a build keeps the coded pictures of the pack between builds.
constexpr const char* kPictureCache = ".pictures";

int BuildPictures(const fs::path& recipes, const fs::path& cache, const fs::path& looseDir,
                  const PartsBlocks& blocks, PictureCounts& counts) {
  Picture current;
  std::vector<std::string> lines;  // the operations of the open picture, and where each is
  std::vector<std::string> wheres;
  bool open = false;
  bool inParts = false;  // skipping a parts block, read before
  int rc = ForEachRecipeLine(
      recipes, [&](const std::string& op, std::istringstream& words, const std::string& where) {
        if (inParts) {
          inParts = op != "end";
          return 0;
        }
        if (op == "parts") {
          if (open) return Fail(where + "parts inside a picture");
          inParts = true;
          return 0;
        }
        if (op == "picture") {
          if (open) return Fail(where + "picture inside a picture");
          current = Picture{};
          std::string place;
          if (!(words >> current.name >> current.width >> current.height) || current.width <= 0 ||
              current.height <= 0 || current.width > 4096 || current.height > 4096 ||
              ((words >> place) && place != "loose")) {
            return Fail(where + "expected: picture NAME WIDTH HEIGHT [loose]");
          }
          current.loose = place == "loose";
          lines.clear();
          wheres.clear();
          open = true;
          return 0;
        }
        if (op == "end") {
          if (!open) return Fail(where + "end without picture");
          open = false;
          const fs::path coded = (current.loose ? looseDir : cache) / (current.name + ".gr");
          const fs::path keyFile = cache / (current.name + (current.loose ? ".loose.key" : ".key"));
          counts.names.insert(current.name + ".gr");
          counts.names.insert(keyFile.filename().string());
          const std::string key = PictureFingerprint(current, lines, blocks);
          std::string kept;
          std::error_code ec;
          if (fs::is_regular_file(coded, ec) && platform::ReadWholeFile(keyFile.string(), kept) &&
              kept == key) {
            ++counts.kept;
            return 0;
          }
          current.bgr.assign(static_cast<size_t>(current.width) * current.height * 3, 0);
          for (size_t k = 0; k < lines.size(); ++k) {
            if (int rc = Apply(current, blocks, lines[k], wheres[k], 0, 0, 0)) return rc;
          }
          const std::vector<uint8_t> bmpBytes = archive::MakeBmp(current.bgr.data(), current.width,
                                                                 current.height, current.width * 3);
          if (bmpBytes.empty()) return Fail(current.name + ": not a picture of positive size");
          const std::vector<uint8_t> gr = archive::EncodeLzss(bmpBytes.data(), bmpBytes.size());
          // The fingerprint goes last: a build cut short draws the picture again.
          fs::remove(keyFile, ec);
          if (!WriteBytes(coded, {reinterpret_cast<const char*>(gr.data()), gr.size()}) ||
              !WriteBytes(keyFile, key)) {
            return 1;
          }
          ++counts.drawn;
          return 0;
        }
        if (!open) return Fail(where + "bad operation outside a picture: " + op);
        std::string rest;
        std::getline(words, rest);
        lines.push_back(op + rest);
        wheres.push_back(where);
        return 0;
      });
  if (rc != 0) return rc;
  if (open) return Fail("picture " + current.name + " has no end");
  return 0;
}

int BuildSounds(const fs::path& recipes, const fs::path& out) {
  std::string name;
  int rate = 0, channels = 0;
  double seconds = 0;
  std::vector<Tone> tones;
  bool open = false;
  int rc = ForEachRecipeLine(
      recipes, [&](const std::string& op, std::istringstream& words, const std::string& where) {
        if (op == "sound") {
          tones.clear();
          if (open || !(words >> name >> rate >> channels >> seconds) ||
              (rate != 22050 && rate != 44100) || (channels != 1 && channels != 2) ||
              seconds <= 0 || seconds > 600) {
            return Fail(where + "expected: sound NAME 22050|44100 1|2 SECONDS");
          }
          open = true;
          return 0;
        }
        Tone t{};
        if (op == "tone" && open) {
          if (!(words >> t.frequency >> t.amplitude >> t.start >> t.duration) || t.frequency <= 0) {
            return Fail(where + "expected: tone FREQUENCY AMPLITUDE START DURATION");
          }
          tones.push_back(t);
          return 0;
        }
        if (op == "noise" && open) {
          if (!(words >> t.amplitude >> t.start >> t.duration)) {
            return Fail(where + "expected: noise AMPLITUDE START DURATION");
          }
          tones.push_back(t);
          return 0;
        }
        if (op == "end" && open) {
          open = false;
          bool music = !name.empty() && (name[0] == 'B' || name[0] == 'b');
          fs::path dir = music ? out : out / "wave";
          if (!WriteBytes(dir / name, WavBytes(rate, channels, seconds, tones))) return 1;
          return 0;
        }
        return Fail(where + "bad line: " + op);
      });
  if (rc != 0) return rc;
  if (open) return Fail("sound " + name + " has no end");
  return 0;
}

// What a product of the build was made from, as the stamp file keeps it:
// a line "NAME FINGERPRINT" for each product.
constexpr const char* kStampFile = ".build-stamp";

std::map<std::string, std::string> ReadStamp(const fs::path& file) {
  std::map<std::string, std::string> stamp;
  std::ifstream in(file);
  std::string name, value;
  while (in >> name >> value) stamp[name] = value;
  return stamp;
}

bool WriteStamp(const fs::path& file, const std::map<std::string, std::string>& stamp) {
  std::string text;
  for (const auto& [name, value] : stamp) text += name + " " + value + "\n";
  return WriteBytes(file, text);
}

// The builder itself: a new voktool may draw or compile differently.
std::string ToolIdentity() {
  std::error_code ec;
  const fs::path exe = fs::path(platform::ExecutableDir()) / "voktool";
  std::string id = VOK_VERSION;
  const auto size = fs::file_size(exe, ec);
  if (!ec) id += " " + std::to_string(size);
  const auto time = fs::last_write_time(exe, ec);
  if (!ec) id += " " + std::to_string(time.time_since_epoch().count());
  return id;
}

// The fingerprint of a product's inputs: the builder, the settings given
// and the names and bytes of the files.
std::string InputsFingerprint(const std::string& tool, const std::string& settings,
                              const std::vector<fs::path>& files) {
  std::string all = tool + '\0' + settings + '\0';
  for (const fs::path& f : files) {
    std::string bytes;
    if (!platform::ReadWholeFile(f.string(), bytes)) bytes = "\x01missing";
    all += f.filename().string() + '\0' + std::to_string(bytes.size()) + '\0' + bytes;
  }
  return Fingerprint(all);
}

// The files that the recipe files make beside the pack: the loose pictures
// ("picture NAME W H loose", as NAME.gr) or the sounds ("sound NAME", music
// beside the script, the rest in wave/), so that a build notices one gone.
std::vector<fs::path> RecipeOutputs(const std::vector<fs::path>& recipeFiles, const fs::path& out,
                                    bool sounds) {
  std::vector<fs::path> outputs;
  for (const fs::path& recipes : recipeFiles) {
    std::ifstream in(recipes);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string op, name, w, h, place;
      if (!(words >> op >> name)) continue;
      if (sounds && op == "sound") {
        outputs.push_back((name[0] == 'B' || name[0] == 'b') ? out / name : out / "wave" / name);
      } else if (!sounds && op == "picture" && (words >> w >> h >> place) && place == "loose") {
        outputs.push_back(out / (name + ".gr"));
      }
    }
  }
  return outputs;
}

// Copies the translations into the game's lang/, as a player's vok reads them.
int CopyTranslations(const std::vector<fs::path>& files, const fs::path& out) {
  std::error_code ec;
  if (files.empty()) return 0;
  fs::create_directories(out / "lang", ec);
  for (const fs::path& f : files) {
    std::string bytes;
    if (!platform::ReadWholeFile(f.string(), bytes)) return Fail("cannot read " + f.string());
    if (!WriteOutputFile((out / "lang" / f.filename()).string(), bytes)) return 1;
  }
  std::printf("%s: %zu translation files\n", (out / "lang").string().c_str(), files.size());
  return 0;
}

int BuildAllPictures(const std::vector<fs::path>& recipeFiles, const fs::path& out) {
  std::error_code ec;
  // The pictures of the pack, coded, are kept between builds in a folder of
  // their own, so that a build draws only those whose recipe changed.
  const fs::path cache = out / kPictureCache;
  fs::remove_all(out / ".pictures-staging", ec);  // what older builds left
  fs::create_directories(cache, ec);
  if (ec || !fs::is_directory(cache, ec) || fs::is_symlink(cache, ec)) {
    return Fail("cannot use " + cache.string());
  }
  PartsBlocks blocks;  // shared by all the recipe files
  for (const fs::path& recipes : recipeFiles) {
    if (int rc = ReadParts(recipes, blocks)) return rc;
  }
  PictureCounts counts;
  for (const fs::path& recipes : recipeFiles) {
    if (int rc = BuildPictures(recipes, cache, out, blocks, counts)) return rc;
  }
  // A picture no recipe makes any more leaves the pack.
  for (const auto& e : fs::directory_iterator(cache, ec)) {
    if (!counts.names.count(e.path().filename().string())) fs::remove(e.path(), ec);
  }
  std::printf("%s: %d pictures drawn, %d unchanged\n", out.string().c_str(), counts.drawn,
              counts.kept);
  return RunTool("pack", "build", {cache.string(), "-o", out.string(), "--lzss"});
}

// A chapter file's name as the map keeps it: relative to the game
// directory when it lies inside, so that the game can be moved.
std::string MapName(const fs::path& file, const fs::path& out) {
  std::error_code ec;
  const fs::path abs = fs::absolute(file, ec).lexically_normal();
  const fs::path rel = abs.lexically_relative(fs::absolute(out, ec).lexically_normal());
  if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  return abs.generic_string();
}

// The chapters joined in name order into script.txt, compiled into
// script.chs; every message names the chapter file and its line.
int BuildScript(const std::vector<fs::path>& chapters, const fs::path& out,
                const std::string& key) {
  JoinedScript joinedScript;
  for (const fs::path& c : chapters) {
    std::string text;
    if (!platform::ReadWholeFile(c.string(), text)) return Fail("cannot read " + c.string());
    AppendChapter(joinedScript, c.string(), std::move(text));
  }
  const std::string& joined = joinedScript.text;
  const std::vector<script::SourcePart>& parts = joinedScript.parts;
  const fs::path scriptSource = out / "script.txt";
  if (!WriteBytes(scriptSource, joined)) return 1;
  script::CompileResult r = script::CompileScript(joined, {}, parts);
  auto print = [&](const char* kind, const script::CompileMessage& m) {
    const std::string file = m.file.empty() ? scriptSource.string() : m.file;
    if (m.line > 0) {
      std::fprintf(stderr, "%s:%d:%d: %s: %s\n", file.c_str(), m.line, m.column, kind,
                   Printable(m.text).c_str());
    } else {
      std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), kind, Printable(m.text).c_str());
    }
  };
  for (const auto& w : r.warnings) print("warning", w);
  for (const auto& e : r.errors) print("error", e);
  if (!r.Ok()) return 1;
  std::string file;
  const fs::path chs = out / "script.chs";
  if (!script::BuildScriptFile(r.labels, r.text, key, file)) {
    return Fail("cannot build " + chs.string());
  }
  if (!WriteBytes(chs, file)) return 1;
  std::string map = "# the chapter files that script.txt was joined from: FIRST-LINE FILE\n";
  map += "script.chs " + Fingerprint(file) + "\n";
  for (const script::SourcePart& p : parts) {
    map += std::to_string(p.firstLine) + " " + MapName(p.file, out) + "\n";
  }
  if (!WriteBytes(out / kSourceMapFile, map)) return 1;
  std::printf("%s: %zu labels, %zu bytes of script text\n", chs.string().c_str(), r.labels.size(),
              r.text.size());
  return 0;
}

int DemoBuild(const std::vector<std::string>& args) {
  std::string outDir, from = DemoSourceDir();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--from" && i + 1 < args.size()) {
      from = args[++i];
    } else if (outDir.empty() && !args[i].empty() && args[i][0] != '-') {
      outDir = args[i];
    } else {
      return Fail("usage: voktool demo build OUTDIR [--from DEMO_SOURCE_DIR]");
    }
  }
  if (outDir.empty()) return Fail("usage: voktool demo build OUTDIR [--from DEMO_SOURCE_DIR]");
  const fs::path out(outDir);
  // A game of the maker's own is never turned into the demo: its title is
  // also its lock, its save directory and its caption.
  const std::string ini = platform::ResolveExisting((out / "RUMO.INI").string());
  if (!ini.empty()) {
    const std::string title = platform::GetProfileString(ini, "INST_DAT", "TITLE");
    if (title != kDemoTitle) {
      return Fail(out.string() + " holds the game '" + title + "'; build it with 'voktool build " +
                  out.string() + "' (the demo's build would give it the demo's title)");
    }
  }
  if (int rc =
          BuildGame({from, out, "voktool demo build", std::string(resources::kDefaultScriptKey)})) {
    return rc;
  }
  if (!WriteBytes(out / "RUMO.INI", std::string("[INST_DAT]\nINSTMODE=0\nEXEFILE=.\nTITLE=") +
                                        kDemoTitle + "\nREPLAYLOCKED=1\n")) {
    return 1;
  }
  std::printf("demo game built in %s (play it with: vok %s)\n", out.string().c_str(),
              out.string().c_str());
  return 0;
}

}  // namespace

std::string Fingerprint(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

int BuildGame(const GameBuild& b) {
  gWho = b.who;
  const fs::path& out = b.out;
  const fs::path& src = b.source;
  std::error_code ec;
  if (!fs::is_directory(src, ec)) return Fail("no sources in " + src.string());
  fs::create_directories(out / "wave", ec);
  if (ec) return Fail("cannot create " + out.string());
  // pictures.txt, then the chapters' own recipe files in pictures.d/, in
  // name order.
  std::vector<fs::path> recipeFiles = {src / "pictures.txt"};
  for (const fs::path& f : TextFilesOf(src / "pictures.d")) recipeFiles.push_back(f);
  const std::vector<fs::path> chapters = TextFilesOf(src / "script");
  if (chapters.empty()) return Fail("no script chapters in " + (src / "script").string());

  const std::vector<fs::path> translations = script::FilesWithExtension(src / "lang", ".po");
  std::vector<fs::path> shipped;
  for (const fs::path& f : translations) shipped.push_back(out / "lang" / f.filename());

  const fs::path stampFile = out / kStampFile;
  std::map<std::string, std::string> stamp = ReadStamp(stampFile);
  const std::string tool = ToolIdentity();
  struct Product {
    const char* name;
    const char* upToDate;
    std::string inputs;
    std::vector<fs::path> outputs;  // rebuilt too when one of them is gone
    std::function<int()> build;
  };
  std::vector<fs::path> pictures = RecipeOutputs(recipeFiles, out, false);
  pictures.push_back(out / archive::kPackIndexFile);
  pictures.push_back(out / archive::kPackDataFile);
  Product products[] = {
      {"pictures", "pictures are", InputsFingerprint(tool, "", recipeFiles), pictures,
       [&] { return BuildAllPictures(recipeFiles, out); }},
      {"sounds", "sounds are", InputsFingerprint(tool, "", {src / "sounds.txt"}),
       RecipeOutputs({src / "sounds.txt"}, out, true),
       [&] { return BuildSounds(src / "sounds.txt", out); }},
      {"script",
       "script is",
       InputsFingerprint(tool, b.key, chapters),
       {out / "script.chs", out / kSourceMapFile},
       [&] { return BuildScript(chapters, out, b.key); }},
      {"translations", "translations are", InputsFingerprint(tool, "", translations), shipped,
       [&] { return CopyTranslations(translations, out); }},
  };
  for (Product& p : products) {
    bool current = stamp.count(p.name) && stamp[p.name] == p.inputs;
    for (const fs::path& f : p.outputs) current = current && fs::exists(f, ec);
    if (current) {
      std::printf("%s: the %s up to date\n", out.string().c_str(), p.upToDate);
      continue;
    }
    // Forgotten first, so that a build cut short is done again next time.
    stamp.erase(p.name);
    WriteStamp(stampFile, stamp);
    if (int rc = p.build()) return rc;
    stamp[p.name] = p.inputs;
    if (!WriteStamp(stampFile, stamp)) return Fail("cannot write " + stampFile.string());
  }
  return 0;
}

std::string DemoSourceDir() {
  std::error_code ec;
  const std::string exeDir = platform::ExecutableDir();
  if (!exeDir.empty()) {
    const fs::path installed = fs::path(exeDir) / ".." / "share" / "vok" / "demo-source";
    // pictures.txt stands for the whole directory: when it is there the installed copy is used,
    // else the path set when the program was compiled. The error code form gives false instead of
    // throwing.
    if (fs::is_regular_file(installed / "pictures.txt", ec))
      return installed.lexically_normal().string();
  }
  return VOK_DEMO_SOURCE_DIR;
}

namespace {

constexpr const char* kDemoBuildHelp =
    "Builds the demo game from its sources (script chapters, picture and sound recipes)\n"
    "into OUTDIR, ready for 'vok OUTDIR', as 'voktool build' does, titled 'VOK Demo'.\n"
    "It refuses an OUTDIR that holds a game of another title (build that with\n"
    "'voktool build').\n"
    "\n"
    "  --from DIR    the demo's sources (default: the demo/ of this build)\n"
    "\n"
    "Exit codes: 0 built, 1 a recipe or script error, a file error or another game.\n";
ToolRegistrar demoBuild({"demo", "build", "demo build OUTDIR [--from DEMO_SOURCE_DIR]", DemoBuild,
                         kDemoBuildHelp});

}  // namespace
}  // namespace vok::tool

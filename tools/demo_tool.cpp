// voktool demo build OUTDIR: turns demo/ (script text, picture and sound
// recipes) into a complete game directory.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "platform/fonts.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;

struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // bottom-up rows, as the bitmap file holds them
  bool loose = false;        // a file beside the pack, not in it

  void Put(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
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
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t ch = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) ch = (ch << 6) | (b(i + k) & 0x3F);
  i += extra + 1;
  return ch;
}

// text X Y EM R G B WORDS...: the words in the program's text face, the
// top of the em at y, blended by the glyphs' grey levels.
bool DrawText(Picture& p, std::istringstream& in) {
  int x, y, em, r, g, b;
  if (!(in >> x >> y >> em >> r >> g >> b) || em < 4 || em > 200) return false;
  std::string text;
  std::getline(in >> std::ws, text);
  if (text.empty()) return false;
  platform::FontSpec spec;
  spec.height = -em;
  spec.weight = 400;
  spec.faceUtf8 = "黑体";
  platform::FontHandle font = platform::CreateFont(spec);
  if (!font) return false;
  const int ascent = platform::GetTextMetrics(*font).ascent;
  std::vector<uint8_t> bits;
  for (size_t i = 0; i < text.size();) {
    char32_t ch = NextChar(text, i);
    platform::GlyphMetrics gm;
    int32_t need = platform::GetGlyphGray8(*font, ch, gm, nullptr, 0);
    if (need > 0) {
      bits.assign(static_cast<size_t>(need), 0);
      platform::GetGlyphGray8(*font, ch, gm, bits.data(), static_cast<uint32_t>(need));
      const unsigned rowBytes = (gm.blackBoxX + 3) & ~3u;
      for (unsigned row = 0; row < gm.blackBoxY; ++row) {
        for (unsigned col = 0; col < gm.blackBoxX; ++col) {
          const int level = bits[row * rowBytes + col];  // 0 to 64
          if (level == 0) continue;
          const int px = x + gm.originX + static_cast<int>(col);
          const int py = y + ascent - gm.originY + static_cast<int>(row);
          if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
          uint8_t* q = &p.bgr[(static_cast<size_t>(p.height - 1 - py) * p.width + px) * 3];
          q[0] = static_cast<uint8_t>((b * level + q[0] * (64 - level)) / 64);
          q[1] = static_cast<uint8_t>((g * level + q[1] * (64 - level)) / 64);
          q[2] = static_cast<uint8_t>((r * level + q[2] * (64 - level)) / 64);
        }
      }
    }
    x += gm.cellIncX;
  }
  return true;
}

bool Draw(Picture& p, const std::string& op, std::istringstream& in) {
  if (op == "text") return DrawText(p, in);
  std::vector<int> a;
  for (int v; in >> v;) a.push_back(v);
  auto need = [&](size_t n) { return a.size() == n; };
  if (op == "fill" && need(3)) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.Put(x, y, a[0], a[1], a[2]);
  } else if (op == "rect" && need(7)) {
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) p.Put(x, y, a[4], a[5], a[6]);
  } else if (op == "vgradient" && need(10)) {
    for (int y = a[1]; y < a[1] + a[3]; ++y) {
      int t = a[3] > 1 ? (y - a[1]) * 255 / (a[3] - 1) : 0;
      int c[3];
      for (int k = 0; k < 3; ++k) c[k] = (a[4 + k] * (255 - t) + a[7 + k] * t) / 255;
      for (int x = a[0]; x < a[0] + a[2]; ++x) p.Put(x, y, c[0], c[1], c[2]);
    }
  } else if (op == "checker" && need(11)) {
    int size = a[4] > 0 ? a[4] : 1;
    for (int y = a[1]; y < a[1] + a[3]; ++y)
      for (int x = a[0]; x < a[0] + a[2]; ++x) {
        bool odd = (((x - a[0]) / size) + ((y - a[1]) / size)) % 2 != 0;
        const int* c = odd ? &a[8] : &a[5];
        p.Put(x, y, c[0], c[1], c[2]);
      }
  } else if (op == "disc" && need(6)) {
    for (int y = a[1] - a[2]; y <= a[1] + a[2]; ++y)
      for (int x = a[0] - a[2]; x <= a[0] + a[2]; ++x)
        if ((x - a[0]) * (x - a[0]) + (y - a[1]) * (y - a[1]) <= a[2] * a[2])
          p.Put(x, y, a[3], a[4], a[5]);
  } else {
    return false;
  }
  return true;
}

// A sine tone, or white noise when frequency is 0.
struct Tone {
  double frequency, amplitude, start, duration;
};

// A canonical 44-byte-header 16-bit PCM file.
std::string WavBytes(int rate, int channels, double seconds, const std::vector<Tone>& tones) {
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
    int s = static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    for (int c = 0; c < channels; ++c) Le16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return out;
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "voktool demo build: %s\n", message.c_str());
  return 1;
}

// Runs another voktool command in-process.
int RunTool(const std::string& group, const std::string& verb,
            const std::vector<std::string>& args) {
  for (const ToolCommand& c : Commands()) {
    if (c.group == group && c.verb == verb) return c.run(args);
  }
  std::fprintf(stderr, "voktool demo build: voktool %s %s is missing\n", group.c_str(),
               verb.c_str());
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
    if (!(words >> op) || op[0] == '#') continue;
    if (int rc =
            line(op, words, recipes.filename().string() + ":" + std::to_string(lineNo) + ": ")) {
      return rc;
    }
  }
  return 0;
}

int BuildPictures(const fs::path& recipes, const fs::path& staging, const fs::path& looseDir) {
  Picture current;
  bool open = false;
  int rc = ForEachRecipeLine(
      recipes, [&](const std::string& op, std::istringstream& words, const std::string& where) {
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
          current.bgr.assign(static_cast<size_t>(current.width) * current.height * 3, 0);
          open = true;
          return 0;
        }
        if (op == "end") {
          if (!open) return Fail(where + "end without picture");
          open = false;
          fs::path dir = current.loose ? looseDir : staging;
          fs::path bmp = dir / (current.name + ".bmp");
          if (!archive::WriteBmpFile(bmp.string(), current.bgr.data(), current.width,
                                     current.height, current.width * 3)) {
            return Fail("cannot write " + current.name + ".bmp");
          }
          if (!current.loose) return 0;
          // Loose pictures go beside the pack LZSS-coded, as name.gr.
          int coded =
              RunTool("lzss", "encode", {bmp.string(), (dir / (current.name + ".gr")).string()});
          fs::remove(bmp);
          return coded;
        }
        if (!open || !Draw(current, op, words)) return Fail(where + "bad operation: " + op);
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
          if (!WriteBytes(dir / name, WavBytes(rate, channels, seconds, tones))) {
            return Fail("cannot write " + name);
          }
          return 0;
        }
        return Fail(where + "bad line: " + op);
      });
  if (rc != 0) return rc;
  if (open) return Fail("sound " + name + " has no end");
  return 0;
}

int DemoBuild(const std::vector<std::string>& args) {
  std::string outDir, from = VOK_DEMO_SOURCE_DIR;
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
  fs::path out(outDir), src(from);
  std::error_code ec;
  fs::create_directories(out / "wave", ec);
  fs::path staging = out / "pictures";
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) return Fail("cannot create " + out.string());
  // demo/pictures.txt, then the chapters' own recipe files in
  // demo/pictures.d/, in name order.
  std::vector<fs::path> recipeFiles = {src / "pictures.txt"};
  std::vector<fs::path> more;
  for (const auto& e : fs::directory_iterator(src / "pictures.d", ec)) {
    if (e.path().extension() == ".txt") more.push_back(e.path());
  }
  ec.clear();
  std::sort(more.begin(), more.end());
  recipeFiles.insert(recipeFiles.end(), more.begin(), more.end());
  for (const fs::path& recipes : recipeFiles) {
    if (int rc = BuildPictures(recipes, staging, out)) return rc;
  }
  if (int rc = RunTool("pack", "build", {staging.string(), "-o", out.string(), "--lzss"}))
    return rc;
  fs::remove_all(staging, ec);
  if (int rc = BuildSounds(src / "sounds.txt", out)) return rc;
  // The chapters of demo/script/, joined in name order.
  std::vector<fs::path> chapters;
  for (const auto& e : fs::directory_iterator(src / "script", ec)) {
    if (e.path().extension() == ".txt") chapters.push_back(e.path());
  }
  std::sort(chapters.begin(), chapters.end());
  if (chapters.empty()) return Fail("no script chapters in " + (src / "script").string());
  std::string joined;
  for (const fs::path& c : chapters) {
    std::ifstream in(c, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    joined += text.str();
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
  }
  fs::path scriptSource = out / "script.txt";
  if (!WriteBytes(scriptSource, joined)) return Fail("cannot write " + scriptSource.string());
  if (int rc = RunTool("script", "compile",
                       {scriptSource.string(), "-o", (out / "script.chs").string()})) {
    return rc;
  }
  if (!WriteBytes(out / "RUMO.INI", "[INST_DAT]\nINSTMODE=0\nEXEFILE=.\nTITLE=VOK Demo\n")) {
    return Fail("cannot write RUMO.INI");
  }
  std::printf("demo game built in %s (play it with: vok %s)\n", out.string().c_str(),
              out.string().c_str());
  return 0;
}

ToolRegistrar demoBuild({"demo", "build", "demo build OUTDIR [--from DEMO_SOURCE_DIR]", DemoBuild});

}  // namespace
}  // namespace vok::tool

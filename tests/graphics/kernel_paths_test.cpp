// Every vector path of the pixel kernels against the scalar path, through
// the public primitives and transitions: the same random pictures and
// arguments on each path must leave every canvas byte-identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/pixel_kernels.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"

namespace vok::graphics {
namespace {

constexpr uint8_t kKey[3] = {255, 0, 255};
constexpr uint8_t kMark[3] = {40, 40, 40};

struct OwnCanvas {
  std::vector<uint8_t> bytes;
  Canvas c;
  OwnCanvas(int w, int h, int stride) : bytes(static_cast<size_t>(stride) * h) {
    Point(w, h, stride);
  }
  OwnCanvas(const OwnCanvas& o) : bytes(o.bytes) { Point(o.c.width, o.c.height, o.c.stride); }
  OwnCanvas& operator=(const OwnCanvas&) = delete;
  void Point(int w, int h, int stride) {
    c.pixels = bytes.data();
    c.width = w;
    c.height = h;
    c.stride = stride;
  }
};

// A small fast generator for the pictures (the arguments use mt19937).
struct Noise {
  uint64_t state;
  uint32_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
};

// Pictures made of the colours the kernels treat specially: the key, the
// shadow marker, colours one byte away from either, a few grey levels (for
// masks and rules) and noise, in runs so that whole registers of each occur.
void Paint(OwnCanvas& canvas, Noise& rng, int kind) {
  std::vector<uint8_t>& b = canvas.bytes;
  if (kind == 1) {  // flat extremes: the widest sums and products
    std::memset(b.data(), rng() % 2 ? 255 : 0, b.size());
    return;
  }
  if (kind == 2) {  // plain noise
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return;
  }
  uint8_t colour[3] = {0, 0, 0};
  for (size_t i = 0; i + 3 <= b.size();) {
    const size_t run = std::min<size_t>((rng() % 40 + 1) * 3, b.size() / 3 * 3 - i);
    const int pick = static_cast<int>(rng() % 8);
    const uint8_t* base = pick < 4 ? kKey : kMark;
    std::memcpy(colour, base, 3);
    if (pick == 1 || pick == 5) colour[rng() % 3] ^= static_cast<uint8_t>(1 + rng() % 255);
    if (pick == 6) std::memset(colour, static_cast<int>(rng() % 256), 3);
    if (pick == 7) {
      for (auto& c : colour) c = static_cast<uint8_t>(rng());
    }
    for (size_t k = 0; k < run; k += 3) std::memcpy(b.data() + i + k, colour, 3);
    if (rng() % 4 == 0) b[i + rng() % run] = static_cast<uint8_t>(rng());
    i += run;
  }
}

// The operands of one trial: four screens (or four canvases of another
// shape for the transitions) and the parts sheet.
struct Scene {
  std::vector<OwnCanvas> canvases;
  Canvas& operator[](size_t i) { return canvases[i].c; }
};

struct Shape {
  int w, h, stride;
};

// The sheet (a quarter of the bytes of a full scene) only for the
// kernels that read it.
Scene MakeScene(uint32_t seed, Shape shape, bool withSheet) {
  Noise rng{0x9E3779B97F4A7C15ull * (seed + 1)};
  Scene s;
  s.canvases.reserve(5);
  for (int i = 0; i < 4; ++i) s.canvases.emplace_back(shape.w, shape.h, shape.stride);
  if (withSheet) s.canvases.emplace_back(kSheetWidth, kSheetHeight, kSheetWidth * 3);
  // Mostly the special colours; each scene also has a flat and a noise
  // canvas, in turns.
  constexpr int kKinds[4] = {0, 0, 1, 2};
  for (size_t i = 0; i < s.canvases.size(); ++i) Paint(s.canvases[i], rng, kKinds[(seed + i) % 4]);
  return s;
}

// A value from the edges the formulas turn on, or a random one.
int Pick(std::mt19937& rng, std::initializer_list<int> edges, int lo, int hi) {
  if (rng() % 2) return *(edges.begin() + rng() % edges.size());
  return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

// A position or length along one axis of `extent` pixels: edges, one pixel,
// odd lengths, and values that clipping has to cut.
int Coord(std::mt19937& rng, int extent) {
  return Pick(rng,
              {0, 1, -1, extent - 1, extent, extent / 2, -extent, 2 * extent, INT_MIN, INT_MAX},
              -extent / 4, extent + extent / 4);
}
int Length(std::mt19937& rng, int extent) {
  return Pick(rng, {1, 2, 3, 15, 16, 17, 31, 32, 33, extent, extent - 1, 0, -1, INT_MAX}, 1,
              extent);
}

int Weight(std::mt19937& rng) {
  return Pick(rng, {0, 1, 2, 127, 128, 255, 256, 257, -1, -256, 65536 + 128, INT_MIN, INT_MAX},
              -300, 600);
}

using Op = std::function<std::string(Scene&, std::mt19937&)>;

std::vector<KernelPath> VectorPaths() {
  std::vector<KernelPath> paths;
  for (KernelPath p : {KernelPath::Sse2, KernelPath::Avx2}) {
    if (KernelPathSupported(p)) paths.push_back(p);
  }
  return paths;
}

struct RestorePath {
  KernelPath saved = ActiveKernelPath();
  ~RestorePath() { SetKernelPath(saved); }
};

// Runs `op` on identical scenes under the scalar path and every vector
// path and compares all canvases. Four scenes are painted per shape and
// shared by the trials, whose arguments differ.
void ExpectSameBytes(const Op& op, int trials, std::vector<Shape> shapes = {{640, 480, 1920}},
                     bool withSheet = false) {
  const std::vector<KernelPath> paths = VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  std::vector<Scene> scenes;
  for (size_t i = 0; i < 4 * shapes.size(); ++i) {
    scenes.push_back(MakeScene(static_cast<uint32_t>(i), shapes[i % shapes.size()], withSheet));
  }
  for (int t = 0; t < trials; ++t) {
    const uint32_t seed = 1000u + static_cast<uint32_t>(t);
    ASSERT_TRUE(SetKernelPath(KernelPath::Scalar));
    const Scene& start = scenes[static_cast<size_t>(t) % scenes.size()];
    Scene expected = start;
    std::mt19937 argsRng(seed * 7919u);
    const std::string call = op(expected, argsRng);
    for (KernelPath p : paths) {
      ASSERT_TRUE(SetKernelPath(p));
      Scene got = start;
      std::mt19937 again(seed * 7919u);
      op(got, again);
      for (size_t c = 0; c < got.canvases.size(); ++c) {
        const std::vector<uint8_t>& have = got.canvases[c].bytes;
        const std::vector<uint8_t>& want = expected.canvases[c].bytes;
        if (have == want) continue;
        size_t i = 0;
        while (have[i] == want[i]) ++i;
        FAIL() << KernelPathName(p) << " differs from scalar in canvas " << c << " at byte " << i
               << " after " << call << " on scene " << t % scenes.size();
      }
    }
  }
}

std::string Args(std::initializer_list<int64_t> values) {
  std::ostringstream os;
  for (int64_t v : values) os << v << ' ';
  return os.str();
}

TEST(KernelPaths, KeyedCopies) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int dx = Coord(rng, 640), dy = Coord(rng, 480), w = Length(rng, 640),
                  h = Length(rng, 480);
        if (rng() % 2) {
          const int sx = Coord(rng, 640), sy = Coord(rng, 480);
          CopyRectKeyed(s[0], dx, dy, w, h, s[1], sx, sy);
          return "CopyRectKeyed " + Args({dx, dy, w, h, sx, sy});
        }
        const int sx = Coord(rng, 1280), sy = Coord(rng, 960);
        CopySheetRectKeyed(s[0], dx, dy, w, h, s[4], sx, sy);
        return "CopySheetRectKeyed " + Args({dx, dy, w, h, sx, sy});
      },
      150, {{640, 480, 1920}}, true);
}

TEST(KernelPaths, KeyedCopyWithinOneCanvas) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int dx = Coord(rng, 640), dy = Coord(rng, 480), w = Length(rng, 640),
                  h = Length(rng, 480), sy = dy;
        // A few pixels beside dx, held to 32 bits when dx is at an end.
        const int sx = static_cast<int>(std::clamp<int64_t>(
            int64_t{dx} + static_cast<int64_t>(rng() % 7) - 3, INT32_MIN, INT32_MAX));
        CopyRectKeyed(s[0], dx, dy, w, h, s[0], sx, sy);
        return "CopyRectKeyed in place " + Args({dx, dy, w, h, sx, sy});
      },
      60);
}

TEST(KernelPaths, BlendRectKeyed) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int dx = Coord(rng, 640), dy = Coord(rng, 480), w = Length(rng, 640),
                  h = Length(rng, 480), sx = Coord(rng, 640), sy = Coord(rng, 480),
                  alpha = Weight(rng);
        const int layout = static_cast<int>(rng() % 3);  // dst is base / distinct / src
        Canvas& base = layout == 0 ? s[0] : s[2];
        Canvas& src = layout == 2 ? s[0] : s[1];
        BlendRectKeyed(s[0], base, dx, dy, w, h, src, sx, sy, alpha);
        return "BlendRectKeyed " + Args({layout, dx, dy, w, h, sx, sy, alpha});
      },
      150);
}

TEST(KernelPaths, DarkenRect) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int x = Coord(rng, 640), y = Coord(rng, 480), w = Length(rng, 640),
                  h = Length(rng, 480), factor = Weight(rng);
        DarkenRect(s[0], x, y, w, h, factor);
        return "DarkenRect " + Args({x, y, w, h, factor});
      },
      120);
}

TEST(KernelPaths, CopySheetRectShaded) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int dx = Coord(rng, 640), dy = Coord(rng, 480), w = Length(rng, 640),
                  h = Length(rng, 480), sx = Coord(rng, 1280), sy = Coord(rng, 960),
                  factor = Weight(rng);
        // The marker as painted, one byte off it, or the key itself.
        int mark[3] = {kMark[2], kMark[1], kMark[0]};
        const int variant = static_cast<int>(rng() % 3);
        if (variant == 1) mark[rng() % 3] += 1;
        if (variant == 2) mark[0] = kKey[2], mark[1] = kKey[1], mark[2] = kKey[0];
        CopySheetRectShaded(s[0], dx, dy, w, h, s[4], sx, sy, factor, mark[0], mark[1], mark[2]);
        return "CopySheetRectShaded " + Args({dx, dy, w, h, sx, sy, factor, variant});
      },
      150, {{640, 480, 1920}}, true);
}

TEST(KernelPaths, CopyWhereMask) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int value = Pick(rng, {0, 40, 255, 256, -1, 511, INT_MIN}, 0, 255);
        const int layout = static_cast<int>(rng() % 3);  // distinct / dst is src / dst is mask
        Canvas& src = layout == 1 ? s[0] : s[1];
        Canvas& mask = layout == 2 ? s[0] : s[2];
        CopyWhereMask(s[0], src, mask, value);
        return "CopyWhereMask " + Args({layout, value});
      },
      100);
}

const std::vector<Shape> kTransitionShapes = {
    {640, 480, 1920}, {37, 5, 37 * 3}, {50, 9, 160}, {1, 3, 4}, {641, 2, 641 * 3}};

TEST(KernelPaths, CrossFadeRows) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int mode = static_cast<int>(rng() % 2), y = Coord(rng, s[0].height),
                  h = Length(rng, s[0].height), alpha = Weight(rng);
        const int layout = static_cast<int>(rng() % 3);  // distinct / dst is a / dst is b
        CrossFadeRows(mode, s[0], layout == 1 ? s[0] : s[1], layout == 2 ? s[0] : s[2], y, h,
                      alpha);
        return "CrossFadeRows " + Args({mode, layout, y, h, alpha});
      },
      150, kTransitionShapes);
}

TEST(KernelPaths, RuleWipe) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int y = Coord(rng, s[0].height), h = Length(rng, s[0].height);
        const int t = Pick(
            rng,
            {-52, -51, -50, -1, 0, 1, 50, 204, 205, 254, 255, 256, INT_MIN, INT_MAX, INT_MAX - 50},
            -60, 300);
        const int layout = static_cast<int>(rng() % 4);  // distinct / dst is a, b or the rule
        Canvas& a = layout == 1 ? s[0] : s[1];
        Canvas& b = layout == 2 ? s[0] : s[2];
        Canvas& rule = layout == 3 ? s[0] : s[3];
        RuleWipe(1, s[0], a, b, rule, y, h, t);
        return "RuleWipe " + Args({layout, y, h, t});
      },
      150, kTransitionShapes);
}

TEST(KernelPaths, Mosaic) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int level = static_cast<int>(rng() % 8);
        const bool inPlace = rng() % 2;
        Mosaic(s[0], inPlace ? s[0] : s[1], level);
        return "Mosaic " + Args({level, inPlace});
      },
      120, kTransitionShapes);
}

TEST(KernelPaths, BlurRows) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int x = Coord(rng, s[0].width), y = Coord(rng, s[0].height),
                  w = Length(rng, s[0].width), h = Length(rng, s[0].height);
        const int radius = Pick(
            rng, {0, 1, 2, 20, 100, 127, 128, 129, 319, 320, 639, 640, 2046, 2047, 2048, 40000}, 0,
            60);
        BlurRows(s[0], s[1], x, y, w, h, radius);
        return "BlurRows " + Args({x, y, w, h, radius});
      },
      300, kTransitionShapes);
}

TEST(KernelPaths, CellDissolveSteps) {
  ExpectSameBytes(
      [](Scene& s, std::mt19937& rng) {
        const int step = static_cast<int>(rng() % 10) - 1;
        CellDissolveStep(s[0], s[1], step);
        return "CellDissolveStep " + Args({step});
      },
      40);
}

// The dissolve as the plain per-pixel copies it replaces: after the eight
// steps every pixel is the source's, and before the last one some are not.
TEST(KernelPaths, CellDissolveCoversEveryPixelOnlyAtTheEnd) {
  RestorePath restore;
  for (KernelPath p : {KernelPath::Scalar, KernelPath::Sse2, KernelPath::Avx2}) {
    if (!SetKernelPath(p)) continue;
    Scene s = MakeScene(7, {640, 480, 1920}, false);
    for (int step = 0; step < 8; ++step) {
      EXPECT_EQ(s.canvases[0].bytes == s.canvases[1].bytes, false) << KernelPathName(p) << step;
      CellDissolveStep(s[0], s[1], step);
    }
    EXPECT_EQ(s.canvases[0].bytes, s.canvases[1].bytes) << KernelPathName(p);
  }
}

TEST(KernelPaths, KeyedRowsWithOneKeyLikePixel) {
  // One-line rectangles around the vector widths whose first pixel, the
  // key, recurs once more, exactly or with one byte changed, at each place
  // of the row on a background without the key: the pixel mask must
  // neither miss it, nor leak into its neighbours, nor take a near-key
  // pixel for the key, wherever the pixel falls in or across registers.
  const std::vector<KernelPath> paths = VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  OwnCanvas src(640, 480, 1920), dst(640, 480, 1920), base(640, 480, 1920);
  for (size_t i = 0; i < src.bytes.size(); ++i) {
    src.bytes[i] = static_cast<uint8_t>(i % 3 == 1 ? 1 + i % 7 : 255 - i % 5);
    dst.bytes[i] = static_cast<uint8_t>(17 * i);
    base.bytes[i] = static_cast<uint8_t>(29 * i + 3);
  }
  std::memcpy(src.c.At(0, 0), kKey, 3);
  OwnCanvas copied(dst), blended(dst);
  // Only line 0 is drawn on: it is reset before and compared after a run.
  auto line = [](OwnCanvas& c) { return c.c.At(0, 0); };
  for (int w : {2, 15, 16, 17, 31, 32, 33, 47, 48, 64, 95, 96, 97, 129}) {
    for (int place = 1; place < w; ++place) {
      for (int changed = -1; changed < 3; ++changed) {
        uint8_t* p = src.c.At(place, 0);
        uint8_t saved[3];
        std::memcpy(saved, p, 3);
        std::memcpy(p, kKey, 3);
        if (changed >= 0) p[changed] ^= 1;
        auto run = [&](KernelPath path) {
          EXPECT_TRUE(SetKernelPath(path));
          std::memcpy(line(copied), line(dst), 1920);
          std::memcpy(line(blended), line(dst), 1920);
          CopyRectKeyed(copied.c, 0, 0, w, 1, src.c, 0, 0);
          BlendRectKeyed(blended.c, base.c, 0, 0, w, 1, src.c, 0, 0, 100);
          return std::make_pair(std::vector<uint8_t>(line(copied), line(copied) + 1920),
                                std::vector<uint8_t>(line(blended), line(blended) + 1920));
        };
        const auto want = run(KernelPath::Scalar);
        for (KernelPath path : paths) {
          EXPECT_EQ(run(path), want) << KernelPathName(path) << " width " << w << " pixel " << place
                                     << " changed byte " << changed;
        }
        std::memcpy(p, saved, 3);
      }
    }
  }
}

// Runs `draw` on copies of `start` under the scalar path and every vector
// path and expects the same canvases after each of its steps: `draw` calls
// `step()` after each drawing call, so that a later call cannot hide an
// earlier difference by drawing over it.
template <class Draw>
void ExpectSameOnEveryPath(const std::vector<OwnCanvas>& start, const Draw& draw,
                           const std::string& what) {
  auto run = [&](KernelPath path) {
    EXPECT_TRUE(SetKernelPath(path));
    std::vector<OwnCanvas> c(start);
    std::vector<uint8_t> log;
    draw(c, [&] {
      for (const OwnCanvas& one : c) log.insert(log.end(), one.bytes.begin(), one.bytes.end());
    });
    return log;
  };
  const std::vector<uint8_t> want = run(KernelPath::Scalar);
  for (KernelPath path : VectorPaths()) {
    const std::vector<uint8_t> have = run(path);
    if (have == want) continue;
    size_t i = 0;
    while (i < have.size() && i < want.size() && have[i] == want[i]) ++i;
    ADD_FAILURE() << KernelPathName(path) << " differs from scalar at logged byte " << i << ": "
                  << what;
  }
}

std::vector<OwnCanvas> NoiseCanvases(int count, int w, int h, uint64_t seed) {
  Noise rng{seed * 0x9E3779B97F4A7C15ull + 1};
  std::vector<OwnCanvas> c;
  for (int i = 0; i < count; ++i) {
    c.emplace_back(w, h, w * 3);
    for (auto& b : c.back().bytes) b = static_cast<uint8_t>(rng());
  }
  return c;
}

TEST(KernelPaths, ShadedCopyWithOneKeyOrMarkerPixel) {
  // One-line copies from the sheet whose first pixel sets the key; one
  // pixel at each place is the key, the marker, or one byte off either,
  // and the last pixel is the marker: neither colour may be missed, leak
  // into a neighbour or be taken for a near colour, in or across
  // registers, and the key wins where the marker is the key colour too.
  const std::vector<KernelPath> paths = VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  constexpr uint8_t kSheetKey[3] = {0, 200, 9};
  OwnCanvas sheet(kSheetWidth, kSheetHeight, kSheetWidth * 3);
  OwnCanvas dst(640, 480, 1920);
  for (size_t i = 0; i < sheet.bytes.size(); ++i)
    sheet.bytes[i] = static_cast<uint8_t>(100 + i % 7);
  std::vector<uint8_t> line(1920);
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(31 * i + 5);
  std::memcpy(sheet.c.At(0, 0), kSheetKey, 3);
  for (int w : {2, 15, 16, 17, 31, 32, 33, 47, 48, 64, 95, 96, 97, 129}) {
    std::memcpy(sheet.c.At(w - 1, 0), kMark, 3);
    for (int place = 1; place < w - 1; ++place) {
      for (int variant = 0; variant < 5; ++variant) {
        uint8_t* p = sheet.c.At(place, 0);
        uint8_t saved[3];
        std::memcpy(saved, p, 3);
        std::memcpy(p, variant < 2 ? kSheetKey : kMark, 3);
        if (variant == 1 || variant == 3) p[place % 3] ^= 1;
        // Variant 4: the marker asked for is the key colour.
        const uint8_t* mark = variant == 4 ? kSheetKey : kMark;
        // Only line 0 of dst is drawn on; it is logged after each copy.
        auto run = [&](KernelPath path) {
          EXPECT_TRUE(SetKernelPath(path));
          std::memcpy(dst.c.At(0, 0), line.data(), line.size());
          std::vector<uint8_t> log;
          for (int factor : {0, 1, 128, 255, 256}) {
            CopySheetRectShaded(dst.c, factor % 5, 0, w, 1, sheet.c, 0, 0, factor, mark[2], mark[1],
                                mark[0]);
            log.insert(log.end(), dst.c.At(0, 0), dst.c.At(0, 0) + 1920);
          }
          return log;
        };
        const std::vector<uint8_t> want = run(KernelPath::Scalar);
        for (KernelPath path : paths) {
          EXPECT_EQ(run(path), want) << KernelPathName(path) << " width " << w << " pixel " << place
                                     << " variant " << variant;
        }
        std::memcpy(p, saved, 3);
      }
    }
  }
}

TEST(KernelPaths, RuleWipeOverEveryRuleValueAndThreshold) {
  // Each rule value at every byte phase of the registers (the rule's
  // first bytes step by 1 along a row and by 85 between rows of 293
  // pixels), for every threshold from one below the lowest that matters
  // to one above the highest, with the output on a distinct canvas and on
  // each of the inputs.
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  std::vector<OwnCanvas> start = NoiseCanvases(4, 293, 3, 11);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 293; ++x) start[3].c.At(x, y)[0] = static_cast<uint8_t>(x + 85 * y);
  }
  for (int layout = 0; layout < 4; ++layout) {
    ExpectSameOnEveryPath(
        start,
        [&](std::vector<OwnCanvas>& c, auto step) {
          for (int t = -52; t <= 256; ++t) {
            Canvas& dst = c[0].c;
            RuleWipe(1, dst, layout == 1 ? dst : c[1].c, layout == 2 ? dst : c[2].c,
                     layout == 3 ? dst : c[3].c, 0, 3, t);
            step();
          }
        },
        "layout " + std::to_string(layout));
  }
}

TEST(KernelPaths, RuleWipeOfExtremeBytesAtEveryWeight) {
  // The widest terms of the blend at each weight: every pair of a and b
  // bytes from the ends of the range (one pair to a row, over all three
  // bytes of its pixels), under rule values that step through every
  // weight at each byte phase, along rows of three whole 32-pixel runs and
  // a few pixels more, the rule's other two bytes being noise. Drawn on a
  // distinct canvas and over the rule itself.
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  constexpr uint8_t kEnds[] = {0, 1, 127, 128, 254, 255};
  constexpr int kWidth = 100, kRows = 36;
  std::vector<OwnCanvas> start = NoiseCanvases(4, kWidth, kRows, 23);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::memset(start[1].c.At(x, y), kEnds[y % 6], 3);
      std::memset(start[2].c.At(x, y), kEnds[y / 6], 3);
      start[3].c.At(x, y)[0] = static_cast<uint8_t>(x + 7 * y);
    }
  }
  for (int layout : {0, 3}) {
    ExpectSameOnEveryPath(
        start,
        [&](std::vector<OwnCanvas>& c, auto step) {
          for (int t = -52; t <= 256; ++t) {
            RuleWipe(1, c[0].c, c[1].c, c[2].c, layout == 3 ? c[0].c : c[3].c, 0, kRows, t);
            step();
          }
        },
        "layout " + std::to_string(layout));
  }
}

TEST(KernelPaths, MosaicOfSmallCanvases) {
  // Widths around the pair shuffle's 16-byte steps and odd heights, at
  // every level, from another canvas and in place.
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  for (int w = 1; w <= 13; ++w) {
    for (int h = 1; h <= 5; ++h) {
      ExpectSameOnEveryPath(
          NoiseCanvases(2, w, h, static_cast<uint64_t>(w * 8 + h)),
          [&](std::vector<OwnCanvas>& c, auto step) {
            for (int level = 0; level < 8; ++level) {
              Mosaic(c[0].c, c[1].c, level);
              Mosaic(c[1].c, c[1].c, level);
              step();
            }
          },
          std::to_string(w) + "x" + std::to_string(h));
    }
  }
}

TEST(KernelPaths, BlurRowsNearTheEdges) {
  // Rows in groups of one to five (the AVX2 path takes four at a time),
  // widths around the vector steps, radii up to the widest window of
  // 16-bit sums, and rectangles against either edge, inside, or of one
  // column: windows leaving the row on the left, the right, both sides,
  // or not at all.
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  for (int w : {1, 2, 3, 5, 8, 11, 16, 17, 21, 32, 33, 47, 48, 64, 65, 100, 129, 300}) {
    for (int h : {1, 3, 4, 5}) {
      const std::vector<std::pair<int, int>> spans = {
          {0, w}, {1, w - 2}, {w / 2, w}, {0, 1}, {w - 1, 1}};
      ExpectSameOnEveryPath(
          NoiseCanvases(2, w, h, static_cast<uint64_t>(w * 8 + h)),
          [&](std::vector<OwnCanvas>& c, auto step) {
            for (int radius : {0, 1, 2, 3, 5, 7, 10, 20, 42, 85, 127, 128}) {
              for (auto [x, width] : spans) {
                BlurRows(c[0].c, c[1].c, x, 0, width, h, radius);
                step();
              }
            }
          },
          std::to_string(w) + "x" + std::to_string(h));
    }
  }
}

TEST(KernelPaths, BlurRowsOfScreenWideRows) {
  // Rows of the screen's width in every count from one to nine (the AVX2
  // path sums four at a time and stores whole registers past each row's
  // sums), from flat white (each window's sum at its largest, 255 * 257
  // for the widest window of 16-bit sums) and from noise, at the radii the
  // title blur uses, the edges of the 16-bit sums and of the wider paths,
  // and the largest radius there is; rectangles of the whole row and
  // starting or ending a few columns in, so that the bytes left over past
  // the last whole register take each count.
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  RestorePath restore;
  for (int h = 1; h <= 9; ++h) {
    std::vector<OwnCanvas> start = NoiseCanvases(3, 640, h, static_cast<uint64_t>(h));
    std::fill(start[2].bytes.begin(), start[2].bytes.end(), uint8_t{255});
    ExpectSameOnEveryPath(
        start,
        [&](std::vector<OwnCanvas>& c, auto step) {
          for (int radius : {0, 1, 2, 20, 127, 128, 129, 2047, 2048, INT_MAX}) {
            for (int from : {1, 2}) {
              for (auto [x, w] : {std::pair{0, 640}, {1, 639}, {5, 630}, {0, 637}, {100, 300}}) {
                BlurRows(c[0].c, c[from].c, x, 0, w, h, radius);
                step();
              }
            }
          }
        },
        std::to_string(h) + " rows");
  }
}

TEST(KernelPaths, ChoiceAndSwitching) {
  RestorePath restore;
  EXPECT_TRUE(KernelPathSupported(KernelPath::Scalar));
  EXPECT_TRUE(SetKernelPath(KernelPath::Scalar));
  EXPECT_EQ(ActiveKernelPath(), KernelPath::Scalar);
  EXPECT_EQ(&Kernels(), &ScalarKernels());
#if defined(__x86_64__)
  EXPECT_TRUE(KernelPathSupported(KernelPath::Sse2));
  ASSERT_NE(Sse2Kernels(), nullptr);
#endif
  if (!KernelPathSupported(KernelPath::Avx2)) {
    EXPECT_FALSE(SetKernelPath(KernelPath::Avx2));
    EXPECT_EQ(ActiveKernelPath(), KernelPath::Scalar);
  }
}

}  // namespace
}  // namespace vok::graphics

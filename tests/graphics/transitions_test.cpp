// Cross-fade, rule wipe, mosaic and blur: exact bytes on small canvases,
// the two cross-fade paths against each other, bands and rectangles cut at
// the canvas edges, and the calls that must draw nothing.
#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace vok::graphics {
namespace {

struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// A canvas with its own pixels; `pad` spare bytes after each row make the
// rows non-contiguous.
struct Pic {
  std::vector<uint8_t> bytes;
  Canvas c;
  Pic(int w, int h, uint8_t fill = 0, int pad = 0) {
    c.width = w;
    c.height = h;
    c.stride = w * 3 + pad;
    bytes.assign(static_cast<size_t>(c.stride) * h, fill);
    c.pixels = bytes.data();
  }
  Pic(const Pic& o) : bytes(o.bytes), c(o.c) { c.pixels = bytes.data(); }
  Pic& operator=(const Pic&) = delete;
  // (x, line) with line 0 at the top.
  Bgr At(int x, int line) const {
    const uint8_t* p = c.At(x, line);
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int line, Bgr v) {
    uint8_t* p = c.At(x, line);
    p[0] = v.b;
    p[1] = v.g;
    p[2] = v.r;
  }
  void Fill(Bgr v) {
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) Set(x, y, v);
    }
  }
  void Random(uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  }
  // The picture bytes alone (no padding).
  std::vector<uint8_t> Pixels() const {
    const size_t row = static_cast<size_t>(c.width) * 3;
    std::vector<uint8_t> out(row * c.height);
    for (int m = 0; m < c.height; ++m) {
      std::copy_n(bytes.begin() + static_cast<long>(m * c.stride), row, out.begin() + m * row);
    }
    return out;
  }
};

// --- cross-fade -------------------------------------------------------------

TEST(CrossFadeRows, GivesTheWeightedSumInBothModes) {
  struct Case {
    uint8_t a, b;
    int alpha;
    uint8_t want;
  } cases[] = {
      {255, 0, 128, 127},    // half way, rounded down
      {200, 17, 256, 200},   // all a
      {200, 17, 0, 17},      // all b
      {200, 100, 16, 106},   // (3200 + 24000) >> 8
      {1, 254, 255, 1},      // (255 + 254) >> 8
      {255, 255, 256, 255},  // the largest sum, 65,280
      {255, 255, 100, 255}, {0, 0, 77, 0},
  };
  for (int mode : {0, 1}) {
    for (const Case& k : cases) {
      Pic a(8, 2, k.a), b(8, 2, k.b), dst(8, 2, 0x5A);
      EXPECT_EQ(CrossFadeRows(mode, dst.c, a.c, b.c, 0, 2, k.alpha), 1);
      EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), k.want))
          << "mode " << mode << " a " << int(k.a) << " b " << int(k.b) << " alpha " << k.alpha;
    }
  }
}

// An independent reference: one byte at a time, in plain integers.
std::vector<uint8_t> Fade(const Pic& a, const Pic& b, int alpha) {
  std::vector<uint8_t> pa = a.Pixels(), pb = b.Pixels(), out(pa.size());
  for (size_t i = 0; i < pa.size(); ++i) out[i] = (pa[i] * alpha + pb[i] * (256 - alpha)) / 256;
  return out;
}

TEST(CrossFadeRows, PackedAndByteWisePathsGiveTheSameBytes) {
  // Every alpha on rows whose length is a multiple of 16 bytes, on a width
  // whose rows are not, and on rows with spare bytes after them; then the
  // full screen at the alphas the callers step through.
  struct Shape {
    int w, h, pad;
    std::vector<int> alphas;
  };
  std::vector<int> all;
  for (int alpha = 0; alpha <= 256; ++alpha) all.push_back(alpha);
  const Shape shapes[] = {
      {64, 6, 0, all}, {7, 5, 0, all}, {13, 4, 5, all}, {640, 480, 0, {16, 128, 240, 256}}};
  for (const Shape& s : shapes) {
    Pic a(s.w, s.h, 0, s.pad), b(s.w, s.h, 0, s.pad);
    a.Random(1 + s.w);
    b.Random(2 + s.w);
    for (int alpha : s.alphas) {
      Pic d0(s.w, s.h, 0, s.pad), d1(s.w, s.h, 0, s.pad);
      ASSERT_EQ(CrossFadeRows(0, d0.c, a.c, b.c, 0, s.h, alpha), 1);
      ASSERT_EQ(CrossFadeRows(1, d1.c, a.c, b.c, 0, s.h, alpha), 1);
      ASSERT_EQ(d0.bytes, d1.bytes) << s.w << "x" << s.h << " alpha " << alpha;
      ASSERT_EQ(d0.Pixels(), Fade(a, b, alpha)) << s.w << "x" << s.h << " alpha " << alpha;
    }
  }
}

TEST(CrossFadeRows, WritesOnlyTheBandClippedToTheCanvas) {
  // Lines of a 3x6 canvas that each call may change; the others keep 0x5A.
  struct Case {
    int y, h;
    int first, last;  // changed lines, first > last for none
  } cases[] = {
      {1, 2, 1, 2},        {0, 6, 0, 5},
      {-2, 4, 0, 1},       {5, 10, 5, 5},
      {6, 3, 1, 0},        {-9, 3, 1, 0},
      {2, 0, 1, 0},        {2, -4, 1, 0},
      {INT_MIN, 8, 1, 0},  {INT_MAX, INT_MAX, 1, 0},
      {-3, INT_MAX, 0, 5},
  };
  for (int mode : {0, 1}) {
    for (const Case& k : cases) {
      Pic a(3, 6, 200), b(3, 6, 100), dst(3, 6, 0x5A);
      EXPECT_EQ(CrossFadeRows(mode, dst.c, a.c, b.c, k.y, k.h, 256), 1);
      for (int line = 0; line < 6; ++line) {
        uint8_t want = line >= k.first && line <= k.last ? 200 : 0x5A;
        EXPECT_EQ(dst.At(1, line), (Bgr{want, want, want}))
            << "mode " << mode << " y " << k.y << " h " << k.h << " line " << line;
      }
    }
  }
}

TEST(CrossFadeRows, RefusesOtherModesAndMismatchedCanvases) {
  Pic a(4, 4, 200), b(4, 4, 100), dst(4, 4, 0x5A), small(4, 3, 0);
  for (int mode : {2, -1, 255}) {
    EXPECT_EQ(CrossFadeRows(mode, dst.c, a.c, b.c, 0, 4, 128), 0);
  }
  EXPECT_EQ(CrossFadeRows(0, dst.c, a.c, small.c, 0, 4, 128), 0);
  Canvas none;  // a canvas whose pixels were never made
  EXPECT_EQ(CrossFadeRows(1, dst.c, none, b.c, 0, 4, 128), 0);
  EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x5A));
}

TEST(CrossFadeRows, MayWriteOverEitherSourceAndHoldsAlphaInRange) {
  for (int mode : {0, 1}) {
    Pic a(8, 3), b(8, 3);
    a.Random(5);
    b.Random(6);
    std::vector<uint8_t> want = Fade(a, b, 77);
    Pic a2 = a, b2 = b;
    CrossFadeRows(mode, a2.c, a2.c, b.c, 0, 3, 77);
    EXPECT_EQ(a2.Pixels(), want);
    CrossFadeRows(mode, b2.c, a.c, b2.c, 0, 3, 77);
    EXPECT_EQ(b2.Pixels(), want);
    // Beyond 256 is all a, below 0 all b, the same in both paths.
    Pic d(8, 3);
    CrossFadeRows(mode, d.c, a.c, b.c, 0, 3, 1000);
    EXPECT_EQ(d.Pixels(), a.Pixels());
    CrossFadeRows(mode, d.c, a.c, b.c, 0, 3, -5);
    EXPECT_EQ(d.Pixels(), b.Pixels());
  }
}

// --- rule wipe --------------------------------------------------------------

TEST(RuleWipe, SoftEdgeFiftyRuleLevelsWide) {
  // One line of pixels, each with its own rule value; threshold 100.
  const uint8_t rules[] = {0, 100, 101, 120, 150, 151, 255};
  const Bgr a{200, 10, 255}, b{200, 250, 0};
  const Bgr want[] = {
      a,                // r <= t
      a,                // r == t
      {199, 13, 250},   // g = 5
      {199, 103, 155},  // g = 100
      {199, 244, 5},    // g = 250: 6/256 of a, 250/256 of b
      b,                // r > t + 50
      b,
  };
  const int n = static_cast<int>(sizeof rules);
  for (int mode : {0, 1}) {
    Pic pa(n, 1), pb(n, 1), rule(n, 1), dst(n, 1, 0x5A);
    pa.Fill(a);
    pb.Fill(b);
    for (int x = 0; x < n; ++x) rule.Set(x, 0, {rules[x], 0xEE, 0x11});  // only blue counts
    EXPECT_EQ(RuleWipe(mode, dst.c, pa.c, pb.c, rule.c, 0, 1, 100), 1);
    for (int x = 0; x < n; ++x) EXPECT_EQ(dst.At(x, 0), want[x]) << "rule " << int(rules[x]);
  }
}

TEST(RuleWipe, ThresholdFromBelowZeroToAbove255) {
  // At the ends of its run the wipe shows all of b, then all of a, whatever
  // the rule; extreme thresholds do not overflow.
  Pic a(16, 16), b(16, 16), rule(16, 16);
  a.Random(7);
  b.Random(8);
  for (int i = 0; i < 256; ++i) rule.Set(i % 16, i / 16, {static_cast<uint8_t>(i), 0, 0});
  struct Case {
    int t;
    const Pic* want;
  } cases[] = {{-51, &b}, {INT_MIN, &b}, {255, &a}, {INT_MAX, &a}};
  for (const Case& k : cases) {
    Pic dst(16, 16);
    EXPECT_EQ(RuleWipe(0, dst.c, a.c, b.c, rule.c, 0, 16, k.t), 1);
    EXPECT_EQ(dst.Pixels(), k.want->Pixels()) << k.t;
  }
  // At -32 (the first frame of the script's wipe) rule 0 is already blended,
  // g = 160; rule 18 is the last blended one (g = 250), 19 is all b.
  Pic dst(16, 16);
  RuleWipe(1, dst.c, a.c, b.c, rule.c, 0, 16, -32);
  auto mix = [](uint8_t pa, uint8_t pb, int g) {
    return static_cast<uint8_t>(((pa * (256 - g)) >> 8) + ((pb * g) >> 8));
  };
  Bgr pa = a.At(0, 0), pb = b.At(0, 0);
  EXPECT_EQ(dst.At(0, 0), (Bgr{mix(pa.b, pb.b, 160), mix(pa.g, pb.g, 160), mix(pa.r, pb.r, 160)}));
  pa = a.At(2, 1);
  pb = b.At(2, 1);
  EXPECT_EQ(dst.At(2, 1), (Bgr{mix(pa.b, pb.b, 250), mix(pa.g, pb.g, 250), mix(pa.r, pb.r, 250)}));
  EXPECT_EQ(dst.At(3, 1), b.At(3, 1));
}

TEST(RuleWipe, WritesOnlyTheClippedBandAndRefusesOtherModes) {
  Pic a(3, 5, 200), b(3, 5, 100), rule(3, 5, 0), dst(3, 5, 0x5A);
  EXPECT_EQ(RuleWipe(0, dst.c, a.c, b.c, rule.c, 3, 9, 0), 1);  // lines 3 and 4
  for (int line = 0; line < 5; ++line) {
    uint8_t want = line >= 3 ? 200 : 0x5A;
    EXPECT_EQ(dst.At(2, line), (Bgr{want, want, want})) << line;
  }
  Pic before = dst;
  EXPECT_EQ(RuleWipe(0, dst.c, a.c, b.c, rule.c, -4, 4, 0), 1);
  EXPECT_EQ(RuleWipe(2, dst.c, a.c, b.c, rule.c, 0, 5, 0), 0);
  EXPECT_EQ(RuleWipe(-1, dst.c, a.c, b.c, rule.c, 0, 5, 0), 0);
  Pic small(3, 4, 0);
  EXPECT_EQ(RuleWipe(0, dst.c, a.c, b.c, small.c, 0, 5, 0), 0);
  EXPECT_EQ(dst.bytes, before.bytes);
}

TEST(RuleWipe, MayWriteOverTheRule) {
  Pic a(6, 2), b(6, 2), rule(6, 2);
  a.Random(9);
  b.Random(10);
  rule.Random(11);
  Pic dst(6, 2);
  RuleWipe(0, dst.c, a.c, b.c, rule.c, 0, 2, 90);
  Pic inPlace = rule;
  RuleWipe(0, inPlace.c, a.c, b.c, inPlace.c, 0, 2, 90);
  EXPECT_EQ(inPlace.Pixels(), dst.Pixels());
}

// --- mosaic -----------------------------------------------------------------

// Every pixel its own colour.
void Distinct(Pic& p) {
  for (int y = 0; y < p.c.height; ++y) {
    for (int x = 0; x < p.c.width; ++x) {
      p.Set(x, y,
            {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
             static_cast<uint8_t>(x >> 8 | (y >> 8) << 4)});
    }
  }
}

TEST(Mosaic, LevelZeroGivesEachTwoByTwoSquareItsBottomLeftPixel) {
  Pic src(4, 4), dst(4, 4, 0x5A);
  Distinct(src);
  EXPECT_EQ(Mosaic(dst.c, src.c, 0), 1);
  // Squares: lines 2-3 take line 3 (the bottom), lines 0-1 take line 1.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst.At(x, y), src.At(x & ~1, y < 2 ? 1 : 3)) << x << "," << y;
    }
  }
}

TEST(Mosaic, EveryLevelOnTheScreenAndInPlace) {
  Pic src(640, 480);
  Distinct(src);
  for (int level = 0; level < 8; ++level) {
    const int n = kMosaicBlockSizes[level];
    Pic dst(640, 480, 0x5A);
    ASSERT_EQ(Mosaic(dst.c, src.c, level), 1);
    int wrong = 0;
    for (int y = 0; y < 480 && wrong < 5; ++y) {
      // Blocks are aligned on the bottom line: line 479 is the bottom of the
      // lowest block, whose colour comes from there.
      const int memoryRow = 479 - y;
      const int bottomLine = 479 - (memoryRow - memoryRow % n);
      for (int x = 0; x < 640; ++x) {
        if (dst.At(x, y) != src.At(x - x % n, bottomLine)) {
          ADD_FAILURE() << "level " << level << " at " << x << "," << y;
          ++wrong;
          break;
        }
      }
    }
    Pic inPlace = src;
    Mosaic(inPlace.c, inPlace.c, level);
    EXPECT_EQ(inPlace.bytes, dst.bytes) << "level " << level;
  }
  // Level 7: 4 x 3 blocks of 160 pixels.
  Pic dst(640, 480);
  Mosaic(dst.c, src.c, 7);
  for (int by = 0; by < 3; ++by) {
    for (int bx = 0; bx < 4; ++bx) {
      Bgr want = src.At(bx * 160, by * 160 + 159);
      EXPECT_EQ(dst.At(bx * 160, by * 160), want);
      EXPECT_EQ(dst.At(bx * 160 + 159, by * 160 + 159), want);
    }
  }
}

TEST(Mosaic, BlocksCutByTheTopAndRightEdges) {
  // 5x3 with 2-pixel blocks: the top line and the right column are blocks
  // of their own, still taking their bottom-left pixel.
  Pic src(5, 3), dst(5, 3, 0x5A);
  Distinct(src);
  EXPECT_EQ(Mosaic(dst.c, src.c, 0), 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      int bottom = y == 0 ? 0 : 2;
      EXPECT_EQ(dst.At(x, y), src.At(x & ~1, bottom)) << x << "," << y;
    }
  }
}

TEST(Mosaic, RefusesLevelsOutsideTheTable) {
  Pic src(8, 8), dst(8, 8, 0x5A);
  Distinct(src);
  EXPECT_EQ(Mosaic(dst.c, src.c, 8), 0);
  EXPECT_EQ(Mosaic(dst.c, src.c, -1), 0);
  Pic other(8, 7);
  EXPECT_EQ(Mosaic(dst.c, other.c, 0), 0);
  EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x5A));
}

// --- blur -------------------------------------------------------------------

// An independent reference: each byte sums its window column by column.
void BlurReference(Pic& dst, const Pic& src, int x, int y, int w, int h, int radius) {
  const int width = src.c.width, height = src.c.height;
  for (int m = std::max(y, 0); m < std::min(y + h, height); ++m) {
    const int line = height - 1 - m;
    for (int px = std::max(x, 0); px < std::min(x + w, width); ++px) {
      int64_t sum[3] = {0, 0, 0};
      Bgr centre = src.At(px, line);
      for (int64_t c = static_cast<int64_t>(px) - radius; c <= static_cast<int64_t>(px) + radius;
           ++c) {
        Bgr v = c < 0 || c >= width ? centre : src.At(static_cast<int>(c), line);
        sum[0] += v.b;
        sum[1] += v.g;
        sum[2] += v.r;
      }
      const int64_t taps = 2 * static_cast<int64_t>(radius) + 1;
      dst.Set(px, line,
              {static_cast<uint8_t>(sum[0] / taps), static_cast<uint8_t>(sum[1] / taps),
               static_cast<uint8_t>(sum[2] / taps)});
    }
  }
}

TEST(BlurRows, EdgeColumnsCountTheCentrePixelForTheMissingOnes) {
  // One line: blue bytes 10, 20, 40, 80, 160.
  Pic src(5, 1), dst(5, 1, 0x5A);
  const uint8_t v[] = {10, 20, 40, 80, 160};
  for (int x = 0; x < 5; ++x) src.Set(x, 0, {v[x], static_cast<uint8_t>(255 - v[x]), 7});
  EXPECT_EQ(BlurRows(dst.c, src.c, 0, 0, 5, 1, 2), 1);
  // Column 0: itself three times with columns 1 and 2: (30 + 20 + 40) / 5.
  EXPECT_EQ(dst.At(0, 0).b, 18);
  EXPECT_EQ(dst.At(0, 0).g, (3 * 245 + 235 + 215) / 5);  // 237
  EXPECT_EQ(dst.At(0, 0).r, 7);
  EXPECT_EQ(dst.At(1, 0).b, (20 + 20 + 10 + 40 + 80) / 5);     // 34
  EXPECT_EQ(dst.At(2, 0).b, (10 + 20 + 40 + 80 + 160) / 5);    // 62
  EXPECT_EQ(dst.At(3, 0).b, (20 + 40 + 80 + 160 + 80) / 5);    // 76
  EXPECT_EQ(dst.At(4, 0).b, (40 + 80 + 160 + 160 + 160) / 5);  // 120
}

TEST(BlurRows, MatchesTheColumnByColumnSum) {
  Pic src(64, 8);
  src.Random(12);
  std::mt19937 rng(13);
  for (int trial = 0; trial < 300; ++trial) {
    int radius = trial < 70 ? trial : static_cast<int>(rng() % 200);
    int x = static_cast<int>(rng() % 80) - 8, w = static_cast<int>(rng() % 80);
    int y = static_cast<int>(rng() % 12) - 2, h = static_cast<int>(rng() % 12);
    Pic got(64, 8, 0x5A), want(64, 8, 0x5A);
    ASSERT_EQ(BlurRows(got.c, src.c, x, y, w, h, radius), 1);
    BlurReference(want, src, x, y, w, h, radius);
    ASSERT_EQ(got.bytes, want.bytes)
        << "x " << x << " y " << y << " w " << w << " h " << h << " radius " << radius;
  }
  // Windows wider than 65,535 taps, and the widest radius.
  for (int radius : {40000, INT_MAX}) {
    Pic narrow(9, 2), got(9, 2), want(9, 2);
    narrow.Random(14);
    ASSERT_EQ(BlurRows(got.c, narrow.c, 0, 0, 9, 2, radius), 1);
    if (radius == INT_MAX) {
      // The window holds the whole row; every other tap is the centre pixel.
      const int64_t taps = 2 * int64_t{INT_MAX} + 1;
      for (int m = 0; m < 2; ++m) {
        for (int k = 0; k < 3; ++k) {
          int64_t row = 0;
          for (int x = 0; x < 9; ++x) row += narrow.bytes[m * 27 + x * 3 + k];
          for (int x = 0; x < 9; ++x) {
            int64_t centre = narrow.bytes[m * 27 + x * 3 + k];
            want.bytes[m * 27 + x * 3 + k] =
                static_cast<uint8_t>(((taps - 9) * centre + row) / taps);
          }
        }
      }
    } else {
      BlurReference(want, narrow, 0, 0, 9, 2, radius);
    }
    EXPECT_EQ(got.bytes, want.bytes) << radius;
  }
}

TEST(BlurRows, RowsCountFromTheBottomAndRadiusZeroCopies) {
  Pic src(6, 4), dst(6, 4, 0x5A);
  src.Random(15);
  // Memory rows 1 and 2 are lines 2 and 1; columns 2 to 4.
  EXPECT_EQ(BlurRows(dst.c, src.c, 2, 1, 3, 2, 0), 1);
  for (int line = 0; line < 4; ++line) {
    for (int x = 0; x < 6; ++x) {
      bool inside = (line == 1 || line == 2) && x >= 2 && x <= 4;
      EXPECT_EQ(dst.At(x, line), (inside ? src.At(x, line) : Bgr{0x5A, 0x5A, 0x5A}))
          << x << "," << line;
    }
  }
}

TEST(BlurRows, TheTitleBandOfTheScreen) {
  // The title's call: columns 100-399 of the top 50 lines, nothing else.
  Pic src(640, 480), dst(640, 480, 0x5A);
  src.Random(16);
  EXPECT_EQ(BlurRows(dst.c, src.c, 100, 430, 300, 50, 20), 1);
  Pic want(640, 480, 0x5A);
  BlurReference(want, src, 100, 430, 300, 50, 20);
  EXPECT_EQ(dst.bytes, want.bytes);
  EXPECT_NE(dst.At(100, 0), (Bgr{0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(dst.At(100, 50), (Bgr{0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(dst.At(99, 0), (Bgr{0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(dst.At(400, 49), (Bgr{0x5A, 0x5A, 0x5A}));
}

TEST(BlurRows, EmptyOrOutsideRectanglesAndNegativeRadii) {
  Pic src(6, 4), dst(6, 4, 0x5A);
  src.Random(17);
  struct Case {
    int x, y, w, h, radius, result;
  } cases[] = {
      {0, 0, 6, 0, 1, 1},
      {0, 0, 6, -3, 1, 1},
      {0, 0, 0, 4, 1, 1},
      {6, 0, 4, 4, 1, 1},
      {-5, 0, 5, 4, 1, 1},
      {0, 4, 6, 4, 1, 1},
      {INT_MAX, 0, INT_MAX, 4, 1, 1},
      {0, 0, 6, 4, -1, 0},
      {INT_MIN, INT_MIN, 3, 3, 2, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(BlurRows(dst.c, src.c, k.x, k.y, k.w, k.h, k.radius), k.result);
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x5A))
        << k.x << " " << k.y << " " << k.w << " " << k.h << " " << k.radius;
  }
  // A rectangle reaching past every edge covers the whole canvas.
  Pic want(6, 4, 0x5A);
  EXPECT_EQ(BlurRows(dst.c, src.c, -10, -10, 100, 100, 1), 1);
  BlurReference(want, src, 0, 0, 6, 4, 1);
  EXPECT_EQ(dst.bytes, want.bytes);
}

}  // namespace
}  // namespace vok::graphics

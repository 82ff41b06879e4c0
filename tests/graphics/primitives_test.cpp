/*
 * Runs the drawing primitives on small in-memory canvases of three bytes per pixel and checks both
 * the return value and the pixels left behind. Sources are mostly painted so that a pixel's colour
 * tells where it came from, which exposes a copy shifted by a single column or line. Destinations
 * start in a known colour, so untouched pixels can be told from drawn ones. Coordinates count
 * lines from the top while the rows lie bottom-up in memory, and a keyed draw takes its
 * transparent colour from the bottom-left pixel of the source rectangle. Clipping, and the
 * difference between "nothing left to draw" (1) and "refused" (0), get the most attention.
 */
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/window.h"

namespace vok::graphics {
namespace {

// Members stand in memory order, blue first, so a braced value such as {0, 0, 255} is pure red.
struct Px {
  uint8_t b, g, r;
  bool operator==(const Px&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The int casts are
// needed because a uint8_t would be streamed as a character.
void PrintTo(const Px& p, std::ostream* os) {
  *os << "(b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << ")";
}

// A canvas with its own pixels.
struct TestCanvas {
  std::vector<uint8_t> bytes;
  Canvas c;
  explicit TestCanvas(int w = 640, int h = 480, Px fill = {0, 0, 0})
      : bytes(static_cast<size_t>(w) * h * 3) {
    // The canvas points into the vector, so bytes must not be resized afterwards. Returning a
    // TestCanvas by value works because moving a vector hands over its buffer; a copy would need
    // its pointer set again.
    c.pixels = bytes.data();
    c.width = w;
    c.height = h;
    // Rows have no padding. Fill, the raw index in the GetMaskValue test and the whole-buffer
    // comparisons in the Present test depend on that.
    c.stride = w * 3;
    Fill(fill);
  }
  void Fill(Px p) {
    for (size_t i = 0; i < bytes.size(); i += 3) {
      bytes[i] = p.b;
      bytes[i + 1] = p.g;
      bytes[i + 2] = p.r;
    }
  }
  Px Get(int x, int y) const {
    const uint8_t* p = c.At(x, y);
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Px v) {
    uint8_t* p = c.At(x, y);
    p[0] = v.b;
    p[1] = v.g;
    p[2] = v.r;
  }
};

// A pixel that names its own position (never black).
Px Coded(int x, int y) {
  // The low bytes of x and y go to blue and green; red holds their high bits, x in bits 0-3 and y
  // in bits 4-6. For (700, 809) that is blue 188, green 41, red 0x80 | 2 | 0x30 = 178. Colours
  // stay distinct for x below 4096 and y below 2048, which covers the 1280x960 sheets. Distinct
  // colours also mean that a key taken from one coded pixel hides no other.
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
          static_cast<uint8_t>(0x80 | (x >> 8) | ((y >> 8) << 4))};
}

TestCanvas CodedCanvas(int w = 640, int h = 480) {
  TestCanvas t(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t.Set(x, y, Coded(x, y));
  }
  return t;
}

// Checks that exactly the rectangle (dx, dy, w, h) of dst holds the source
// pixels from (sx, sy) of a coded canvas, everything else still black.
void ExpectCopied(const TestCanvas& dst, int dx, int dy, int w, int h, int sx, int sy) {
  int wrong = 0;
  // Both loops stop after five bad pixels, so a wholly wrong canvas does not flood the log.
  for (int y = 0; y < dst.c.height && wrong < 5; ++y) {
    for (int x = 0; x < dst.c.width && wrong < 5; ++x) {
      // With w or h zero no pixel is inside, so the same check proves that a canvas stayed
      // entirely black.
      const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
      const Px want = inside ? Coded(sx + x - dx, sy + y - dy) : Px{0, 0, 0};
      if (!(dst.Get(x, y) == want)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        ++wrong;
      }
    }
  }
}

struct ClipCase {
  const char* what;
  int dx, dy, w, h, sx, sy;
  // A zero width still gives 1; a negative size or a rectangle entirely off either canvas gives 0.
  int result;
  int cdx, cdy, cw, ch, csx, csy;  // what is drawn
};

// The destination is clipped before the source. In "negative dx then sx", dx -5 becomes 0, which
// cuts w from 50 to 45 and moves sx from -10 to -5; the negative sx then becomes 0 and cuts w to
// 40, while dx stays where it is. The INT_MIN and INT_MAX rows catch edge sums that overflow.
const ClipCase kCopyRectCases[] = {
    {"inside", 10, 20, 30, 40, 100, 200, 1, 10, 20, 30, 40, 100, 200},
    {"negative dx moves the source", -10, 0, 50, 10, 100, 0, 1, 0, 0, 40, 10, 110, 0},
    {"negative sx narrows in place", 20, 0, 50, 10, -10, 0, 1, 20, 0, 40, 10, 0, 0},
    {"negative dx then sx", -5, 0, 50, 10, -10, 0, 1, 0, 0, 40, 10, 0, 0},
    {"negative dx, sx back inside", -10, 0, 50, 10, -5, 0, 1, 0, 0, 40, 10, 5, 0},
    {"bottom beyond 480", 0, 470, 10, 20, 0, 0, 1, 0, 470, 10, 10, 0, 0},
    {"negative dy moves the source", 0, -5, 10, 20, 0, 100, 1, 0, 0, 10, 15, 0, 105},
    {"negative sy narrows in place", 0, 50, 10, 20, 0, -5, 1, 0, 50, 10, 15, 0, 0},
    {"right edge of the destination", 600, 0, 100, 10, 0, 0, 1, 600, 0, 40, 10, 0, 0},
    {"right edge of the source", 0, 0, 100, 10, 600, 0, 1, 0, 0, 40, 10, 600, 0},
    {"bottom edge of the source", 0, 0, 10, 100, 0, 450, 1, 0, 0, 10, 30, 0, 450},
    {"whole canvas from a huge size", 0, 0, INT_MAX, INT_MAX, 0, 0, 1, 0, 0, 640, 480, 0, 0},
    {"zero width draws nothing", 5, 5, 0, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {"right of the canvas is invalid", 700, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"left of the canvas is invalid", -50, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"source below the canvas is invalid", 0, 0, 10, 10, 0, 500, 0, 0, 0, 0, 0, 0, 0},
    {"most negative position", INT_MIN, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"negative height", 0, 0, 10, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(CopyRect, ClipsAsDocumented) {
  const TestCanvas src = CodedCanvas();
  for (const ClipCase& k : kCopyRectCases) {
    SCOPED_TRACE(k.what);
    // A new black canvas for each case keeps pixels from an earlier one from satisfying or
    // breaking the check.
    TestCanvas dst;
    EXPECT_EQ(CopyRect(dst.c, k.dx, k.dy, k.w, k.h, src.c, k.sx, k.sy), k.result);
    ExpectCopied(dst, k.cdx, k.cdy, k.cw, k.ch, k.csx, k.csy);
  }
}

TEST(CopyRect, RejectsCanvasesOfAnotherSize) {
  // The 10x10 rectangle fits both canvases, so the 0 can come only from the size of the sheet.
  TestCanvas sheet(1280, 960);
  TestCanvas dst;
  EXPECT_EQ(CopyRect(dst.c, 0, 0, 10, 10, sheet.c, 0, 0), 0);
  Canvas empty;
  EXPECT_EQ(CopyRect(empty, 0, 0, 10, 10, dst.c, 0, 0), 0);
}

TEST(CopyRectKeyed, KeyFromTheBottomLeftPixelIsTransparent) {
  const Px red{0, 0, 255};
  const Px dstColour{1, 2, 3};
  TestCanvas src = CodedCanvas();
  // Rectangle (10, 20, 8, 6): its bottom-left pixel is (10, 25).
  src.Set(10, 25, red);
  src.Set(12, 21, red);
  src.Set(17, 20, red);
  TestCanvas dst(640, 480, dstColour);
  EXPECT_EQ(CopyRectKeyed(dst.c, 100, 200, 8, 6, src.c, 10, 20), 1);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Px s = src.Get(10 + x, 20 + y);
      // Key pixels must leave the destination colour showing, wherever they lie in the rectangle;
      // the others must arrive unchanged.
      EXPECT_EQ(dst.Get(100 + x, 200 + y), s == red ? dstColour : s) << x << "," << y;
    }
  }
  EXPECT_EQ(dst.Get(99, 200), dstColour);
  EXPECT_EQ(dst.Get(108, 205), dstColour);
}

TEST(CopyRectKeyed, KeyIsTakenBeforeClipping) {
  const Px key{9, 9, 9};
  TestCanvas src = CodedCanvas();
  src.Set(0, 9, key);   // corner of the rectangle as given
  src.Set(15, 3, key);  // inside the part that stays visible
  TestCanvas dst;
  // dx = -10: the visible part starts at source column 10 and leaves the
  // corner out, but its colour is still the key.
  EXPECT_EQ(CopyRectKeyed(dst.c, -10, 0, 30, 10, src.c, 0, 0), 1);
  // Destination column 5 shows source column 15, which holds the key colour.
  EXPECT_EQ(dst.Get(5, 3), (Px{0, 0, 0}));
  EXPECT_EQ(dst.Get(4, 3), Coded(14, 3));
  // This tells the two orders apart: had the key been read after clipping, (10, 9) would be the
  // key and this pixel would still be black.
  EXPECT_EQ(dst.Get(0, 9), Coded(10, 9));
}

TEST(CopyRectKeyed, CornerOutsideTheSourceFallsBackToTheClippedCorner) {
  TestCanvas src = CodedCanvas();
  TestCanvas dst;
  // The bottom line as given (sy + h - 1 = 499) lies below the canvas; the
  // clipped rectangle ends at line 479, whose first pixel becomes the key.
  EXPECT_EQ(CopyRectKeyed(dst.c, 0, 0, 4, 30, src.c, 0, 470), 1);
  EXPECT_EQ(dst.Get(0, 9), (Px{0, 0, 0}));
  EXPECT_EQ(dst.Get(1, 9), Coded(1, 479));
  EXPECT_EQ(dst.Get(0, 0), Coded(0, 470));
}

TEST(CopyRectKeyed, InvalidRectangleDrawsNothing) {
  TestCanvas src = CodedCanvas();
  TestCanvas dst;
  EXPECT_EQ(CopyRectKeyed(dst.c, 0, -600, 10, 10, src.c, 0, 0), 0);
  ExpectCopied(dst, 0, 0, 0, 0, 0, 0);
}

TEST(BlendRectKeyed, AlphaEndsAndKeyPixels) {
  const Px key{7, 7, 7};
  TestCanvas src(640, 480, {100, 100, 100});
  src.Set(0, 3, key);  // bottom-left of (0, 0, 4, 4): the key
  src.Set(2, 1, key);
  TestCanvas base(640, 480, {200, 200, 200});
  struct {
    // The source weighs alpha and the base 256 - alpha, divided by 256: at 64, (100 * 64 + 200 *
    // 192) / 256 = 175. The weight is not held to 256, so 512 gives (51200 - 51200) / 256 = 0.
    int alpha;
    uint8_t want;
  } cases[] = {{0, 200}, {256, 100}, {128, 150}, {64, 175}, {512, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.alpha);
    // The destination differs from the base, so a key pixel filled from the base would be noticed.
    TestCanvas dst(640, 480, {1, 2, 3});
    EXPECT_EQ(BlendRectKeyed(dst.c, base.c, 10, 10, 4, 4, src.c, 0, 0, k.alpha), 1);
    EXPECT_EQ(dst.Get(11, 10), (Px{k.want, k.want, k.want}));
    EXPECT_EQ(dst.Get(10, 13), (Px{1, 2, 3}));  // key: dst keeps its own content
    EXPECT_EQ(dst.Get(12, 11), (Px{1, 2, 3}));
    EXPECT_EQ(dst.Get(14, 10), (Px{1, 2, 3}));  // outside
  }
}

TEST(BlendRectKeyed, DestinationMayBeTheBase) {
  TestCanvas src(640, 480, {100, 0, 255});
  src.Set(0, 1, {5, 5, 5});
  TestCanvas both(640, 480, {200, 50, 0});
  EXPECT_EQ(BlendRectKeyed(both.c, both.c, 0, 0, 2, 2, src.c, 0, 0, 128), 1);
  // Halves round down: red is 255 * 128 / 256 = 127.5, stored as 127.
  EXPECT_EQ(both.Get(1, 0), (Px{150, 25, 127}));
  EXPECT_EQ(both.Get(0, 1), (Px{200, 50, 0}));
}

TEST(BlendRectKeyed, KeyFromTheClippedBottomLine) {
  TestCanvas src = CodedCanvas();
  TestCanvas base(640, 480, {0, 0, 0});
  TestCanvas dst(640, 480, {1, 1, 1});
  // Bottom clipped to line 479; the key is the pixel (0, 479) of the source.
  EXPECT_EQ(BlendRectKeyed(dst.c, base.c, 0, 470, 3, 20, src.c, 0, 470, 256), 1);
  EXPECT_EQ(dst.Get(0, 479), (Px{1, 1, 1}));
  EXPECT_EQ(dst.Get(1, 479), Coded(1, 479));
  EXPECT_EQ(dst.Get(0, 470), Coded(0, 470));
}

TEST(BlendRectKeyed, NegativePositionsAreCutOff) {
  TestCanvas src = CodedCanvas();
  TestCanvas base;
  TestCanvas dst;
  // The key is the corner as given, source pixel (20, 35), which is cut off here. Were it the
  // clipped corner (25, 35), destination pixel (0, 3) would stay black and the check below would
  // fail.
  EXPECT_EQ(BlendRectKeyed(dst.c, base.c, -5, -2, 10, 6, src.c, 20, 30, 256), 1);
  // The visible part starts 5 columns and 2 lines into the source.
  ExpectCopied(dst, 0, 0, 5, 4, 25, 32);
  TestCanvas dst2;
  // Nothing remains after clipping, yet the result is 1, whereas CopyRectKeyed returns 0 for a
  // destination at line -600.
  EXPECT_EQ(BlendRectKeyed(dst2.c, base.c, 0, 0, 10, 10, src.c, -3, -600, 256), 1);
  ExpectCopied(dst2, 0, 0, 0, 0, 0, 0);
}

TEST(DarkenRect, Factors) {
  struct {
    int factor;
    // Each byte becomes value * factor / 256, rounded down: 255 * 255 / 256 gives 254, and 1 at
    // factor 255 drops to 0. A factor above 256 brightens, as 100 at 512 becomes 200.
    uint8_t from, to;
  } cases[] = {{256, 255, 255}, {256, 1, 1}, {255, 255, 254}, {255, 1, 0},
               {128, 200, 100}, {0, 255, 0}, {512, 100, 200}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.factor);
    TestCanvas t(640, 480, {k.from, k.from, k.from});
    EXPECT_EQ(DarkenRect(t.c, 5, 5, 3, 3, k.factor), 1);
    EXPECT_EQ(t.Get(6, 6), (Px{k.to, k.to, k.to}));
    EXPECT_EQ(t.Get(8, 6), (Px{k.from, k.from, k.from}));
    EXPECT_EQ(t.Get(6, 4), (Px{k.from, k.from, k.from}));
  }
}

TEST(DarkenRect, ClipsToTheCanvas) {
  TestCanvas t(640, 480, {200, 200, 200});
  EXPECT_EQ(DarkenRect(t.c, 630, 470, 100, 100, 128), 1);
  EXPECT_EQ(t.Get(639, 479), (Px{100, 100, 100}));
  EXPECT_EQ(t.Get(629, 479), (Px{200, 200, 200}));
  TestCanvas u(640, 480, {200, 200, 200});
  EXPECT_EQ(DarkenRect(u.c, -10, -10, 15, 12, 0), 1);
  EXPECT_EQ(u.Get(4, 1), (Px{0, 0, 0}));
  EXPECT_EQ(u.Get(5, 1), (Px{200, 200, 200}));
  EXPECT_EQ(u.Get(4, 2), (Px{200, 200, 200}));
  EXPECT_EQ(u.Get(639, 0), (Px{200, 200, 200}));  // no wrap into the row before
}

TEST(SheetCopies, RowsComeFromTheSheet) {
  const TestCanvas sheet = CodedCanvas(1280, 960);
  TestCanvas dst;
  EXPECT_EQ(CopySheetRect(dst.c, 30, 40, 20, 10, sheet.c, 1000, 900), 1);
  ExpectCopied(dst, 30, 40, 20, 10, 1000, 900);
}

TEST(SheetCopies, KeyedCopyUsesTheSheetCorner) {
  TestCanvas sheet = CodedCanvas(1280, 960);
  const Px key{0, 255, 0};
  sheet.Set(700, 809, key);  // bottom-left of (700, 800, 5, 10)
  sheet.Set(702, 801, key);
  TestCanvas dst(640, 480, {4, 4, 4});
  EXPECT_EQ(CopySheetRectKeyed(dst.c, 0, 0, 5, 10, sheet.c, 700, 800), 1);
  EXPECT_EQ(dst.Get(0, 9), (Px{4, 4, 4}));
  EXPECT_EQ(dst.Get(2, 1), (Px{4, 4, 4}));
  EXPECT_EQ(dst.Get(1, 9), Coded(701, 809));
}

TEST(SheetCopies, ShadedCopyDarkensUnderTheMarker) {
  TestCanvas sheet(1280, 960, {30, 20, 10});  // markR 10, markG 20, markB 30
  const Px key{1, 1, 1};
  const Px art{90, 80, 70};
  sheet.Set(0, 3, key);
  sheet.Set(1, 0, art);
  TestCanvas dst(640, 480, {50, 100, 200});  // red 200, green 100, blue 50
  // The marker colour is passed as red, green, blue, the reverse of the order in Px.
  EXPECT_EQ(CopySheetRectShaded(dst.c, 10, 10, 4, 4, sheet.c, 0, 0, 128, 10, 20, 30), 1);
  EXPECT_EQ(dst.Get(10, 10), (Px{25, 50, 100}));   // marker: darkened
  EXPECT_EQ(dst.Get(11, 10), art);                 // art: copied
  EXPECT_EQ(dst.Get(10, 13), (Px{50, 100, 200}));  // key: untouched
  EXPECT_EQ(dst.Get(14, 10), (Px{50, 100, 200}));  // outside
}

TEST(SheetCopies, RectanglesOutsideTheirCanvasesAreCutOff) {
  const TestCanvas sheet = CodedCanvas(1280, 960);
  TestCanvas dst;
  // The destination sets the limit here: 640 - 630 = 10 columns and 480 - 475 = 5 lines, though
  // the sheet still has 10 lines to give.
  EXPECT_EQ(CopySheetRect(dst.c, 630, 475, 20, 20, sheet.c, 1270, 950), 1);
  ExpectCopied(dst, 630, 475, 10, 5, 1270, 950);
  TestCanvas dst2;
  EXPECT_EQ(CopySheetRectKeyed(dst2.c, -4, 0, 10, 3, sheet.c, 0, 958), 1);
  // The corner (0, 960) is outside the sheet; the clipped corner is the key.
  EXPECT_EQ(dst2.Get(0, 1), (Px{0, 0, 0}));
  EXPECT_EQ(dst2.Get(1, 1), Coded(5, 959));
  TestCanvas dst3;
  EXPECT_EQ(CopySheetRectShaded(dst3.c, 0, 0, 5, 5, sheet.c, -5, -5, 128, 0, 0, 0), 1);
  ExpectCopied(dst3, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(CopySheetRect(dst.c, 0, 0, 5, 5, dst.c, 0, 0), 0);  // not a sheet
}

TEST(CopyWhereMask, CopiesWhereTheBlueByteMatches) {
  const TestCanvas src = CodedCanvas();
  TestCanvas mask;
  mask.Set(3, 4, {7, 0, 0});
  mask.Set(639, 479, {7, 1, 2});
  // Green and red hold the wanted value but blue does not, so this pixel must not be copied.
  mask.Set(5, 5, {6, 7, 7});
  TestCanvas dst;
  EXPECT_EQ(CopyWhereMask(dst.c, src.c, mask.c, 7), 1);
  EXPECT_EQ(dst.Get(3, 4), Coded(3, 4));
  EXPECT_EQ(dst.Get(639, 479), Coded(639, 479));
  EXPECT_EQ(dst.Get(5, 5), (Px{0, 0, 0}));
  TestCanvas dst2;
  // Cut down to a byte, 263 would be 7 and match (3, 4).
  EXPECT_EQ(CopyWhereMask(dst2.c, src.c, mask.c, 7 + 256), 1);  // compared as a number
  EXPECT_EQ(dst2.Get(3, 4), (Px{0, 0, 0}));
}

TEST(GetMaskValue, BlueByteInsideZeroOutside) {
  TestCanvas mask(640, 480, {9, 9, 9});
  mask.Set(0, 0, {42, 1, 1});
  mask.Set(639, 479, {43, 1, 1});
  EXPECT_EQ(mask.bytes[479 * 1920], 42);  // line 0 is the last row in memory
  EXPECT_EQ(GetMaskValue(0, 0, mask.c), 42);
  EXPECT_EQ(GetMaskValue(639, 479, mask.c), 43);
  EXPECT_EQ(GetMaskValue(100, 100, mask.c), 9);
  for (auto [x, y] : std::initializer_list<std::pair<int, int>>{
           {640, 0}, {-1, 0}, {0, -1}, {0, 480}, {INT_MIN, INT_MAX}}) {
    EXPECT_EQ(GetMaskValue(x, y, mask.c), 0) << x << "," << y;
  }
}

TEST(CopyPixel, CopiesOnePixelInsideOnly) {
  const TestCanvas src = CodedCanvas();
  TestCanvas dst;
  EXPECT_EQ(CopyPixel(dst.c, src.c, 17, 33), 1);
  ExpectCopied(dst, 17, 33, 1, 1, 17, 33);
  EXPECT_EQ(CopyPixel(dst.c, src.c, 640, 0), 0);
  EXPECT_EQ(CopyPixel(dst.c, src.c, 0, -1), 0);
  // The two refused calls must leave the first copied pixel as the sole change.
  ExpectCopied(dst, 17, 33, 1, 1, 17, 33);
}

TEST(Present, WholeCanvasOntoAnotherAndOntoTheWindow) {
  const TestCanvas src = CodedCanvas();
  TestCanvas dst;
  EXPECT_EQ(Present(dst.c, src.c), 1);
  EXPECT_EQ(dst.bytes, src.bytes);
  EXPECT_EQ(Present(kWindowDC, src.c), 1);
  EXPECT_EQ(std::memcmp(platform::WindowSurfacePixels(), src.bytes.data(), src.bytes.size()), 0);
  // The strip canvas: its top-left 640x480 part.
  const TestCanvas strip = CodedCanvas(1280, 240);
  TestCanvas dst2;
  EXPECT_EQ(Present(dst2.c, strip.c), 1);
  // The strip has 240 lines, so the lower half of the destination stays black. Lines are matched
  // from the top although the two canvases differ in height and row length.
  ExpectCopied(dst2, 0, 0, 640, 240, 0, 0);
}

}  // namespace
}  // namespace vok::graphics

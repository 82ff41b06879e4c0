// Glyph text: the blend, placement and clipping of glyphs, text lines with
// register displays, the scaled fonts and the window's two text fonts.
#include "graphics/glyph_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/report.h"
#include "graphics/canvas.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "reset_state.h"
#include "state/store.h"

namespace vok::graphics {
namespace {

using platform::FontHandle;

// A canvas of its own size with guard bytes on both sides of its pixels.
struct TestCanvas {
  // Rows of the 40-pixel canvases take 120 bytes, so the guard catches a write up to two whole
  // rows outside the pixels.
  static constexpr int kGuard = 256;
  std::vector<uint8_t> bytes;
  Canvas canvas;
  TestCanvas(int w, int h) : bytes(static_cast<size_t>(w) * h * 3 + 2 * kGuard, 0) {
    canvas.pixels = bytes.data() + kGuard;
    canvas.width = w;
    canvas.height = h;
    canvas.stride = w * 3;
    // A background that differs in every byte, so that a mixed-up byte or
    // a misplaced pixel shows.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = canvas.At(x, y);
        p[0] = static_cast<uint8_t>(x * 7 + y);
        p[1] = static_cast<uint8_t>(x + y * 5 + 60);
        p[2] = static_cast<uint8_t>(200 - x - y);
      }
    }
  }
  // A plain member copy would leave the pixel pointer in the other object's buffer, and drawing on
  // one canvas would change both. The size and the font are taken over as they are.
  TestCanvas(const TestCanvas& other) : bytes(other.bytes), canvas(other.canvas) {
    canvas.pixels = bytes.data() + kGuard;
  }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (bytes[i] != 0 || bytes[bytes.size() - 1 - i] != 0) return false;
    }
    return true;
  }
};

// The tests' own model of the blend: level v of colour c over pixel p. The ends need their own
// cases: the formula would give level 0 a weight of -1, and level 64 with colour 255 only 254.
int Blend(int v, int p, int c) {
  if (v >= 63) return c;
  if (v == 0) return p;
  int w = 4 * v - 1;
  // The two products are shifted separately and each loses its fraction. At level 62 with both
  // bytes 255 this gives 7 + 246 = 253; one shift of the sum would give 254.
  return (((p * (255 - w)) >> 8) + ((c * w) >> 8)) & 0xFF;
}

// A glyph as the font delivers it: blackBoxY rows of grey levels, each row pitch bytes long.
struct ScreenGlyph {
  platform::GlyphMetrics m;
  std::vector<uint8_t> bits;
  unsigned pitch = 0;
};

// Takes the glyph from the screen canvas's font, so the fonts must exist already. The pitch is
// worked out from the returned byte count and the number of rows; on failure it stays 0 and
// DrawModel draws nothing.
ScreenGlyph GlyphOf(char32_t u) {
  ScreenGlyph g;
  g.bits.resize(kGlyphBufferSize);
  int32_t n = platform::GetGlyphGray8(*ProgramCanvases().screen.font, u, g.m, g.bits.data(),
                                      kGlyphBufferSize);
  EXPECT_GT(n, 0);
  if (n > 0) g.pitch = static_cast<unsigned>(n) / g.m.blackBoxY;
  return g;
}

// What a glyph drawn at (x, y) with the descent and height should leave on
// the canvas: the grey levels blended into the canvas's own bytes, with the
// colour's bytes in the order blue <- third, green <- low, red <- second.
void DrawModel(Canvas& c, const ScreenGlyph& g, long long x, long long y, int descent, int height,
               uint32_t colour) {
  // y + height - descent is the baseline, and originY is how far the glyph's top lies above it.
  // With y 2, height 32, descent 6 and originY 20 the first row is 9. The sums are 64 bits wide
  // because the tests pass INT_MAX and INT_MIN as positions.
  const long long top = y + height - descent - g.m.originY + 1;
  const long long left = x + g.m.originX;
  // The colour 0x00C08040 gives cb 0xC0, cg 0x80 and cr 0x40, and a full level leaves the bytes C0
  // 40 80 in the pixel.
  const int cb = (colour >> 16) & 0xFF, cr = colour & 0xFF, cg = (colour >> 8) & 0xFF;
  for (unsigned r = 0; r < g.m.blackBoxY; ++r) {
    // Runs over the whole pitch and not just blackBoxX, so the bytes that pad a row go through the
    // blend too; a level of 0 leaves the pixel alone.
    for (unsigned k = 0; k < g.pitch; ++k) {
      long long px = left + k, py = top + r;
      if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
      int v = g.bits[r * g.pitch + k];
      uint8_t* p = c.At(static_cast<int>(px), static_cast<int>(py));
      p[0] = static_cast<uint8_t>(Blend(v, p[0], cb));
      p[1] = static_cast<uint8_t>(Blend(v, p[1], cr));
      p[2] = static_cast<uint8_t>(Blend(v, p[2], cg));
    }
  }
}

// Characters as their code page 936 bytes, the form DrawGlyph takes; GlyphOf wants the same
// characters as Unicode.
constexpr char kHei[] = "\xBA\xDA";    // 黑
constexpr char kTi[] = "\xCC\xE5";     // 体
constexpr char kSpace[] = "\xA1\xA1";  // the full-width space

// Gives each test fresh state, canvases with the two text fonts on them, and reports switched on.
// The order in SetUp matters: the fonts are put on the canvases, and the live metrics are then
// read from the screen canvas's font.
class GlyphText : public ::testing::Test {
 protected:
  void SetUp() override {
    vok::test::ResetAllState();
    AllocateCanvases();
    core::Reports().enabled = true;
    int failed = 0;
    ASSERT_EQ(CreateTextFonts(failed), 1);
    platform::TextMetrics tm = platform::GetTextMetrics(*ProgramCanvases().screen.font);
    Live().fontHeight = tm.height;
    Live().fontDescent = tm.descent;
    // The pen moves 20 pixels per character; the positions expected in the line tests, such as 3,
    // 23 and 43, follow from this.
    Live().charStep = 20;
    // Selects the blended glyph path; with 0 DrawGlyph takes the plain text path instead.
    state::Store().systemData.GlyphOutlineOk = 1;
  }
  void TearDown() override {
    // The fonts hang on the canvases, so they go first. The empty directory list below undoes what
    // some tests set, also when such a test stopped early.
    ReleaseTextFonts();
    ReleaseCanvases();
    platform::SetFontDirectoriesForTesting({});
    core::Reports().enabled = false;
  }
  state::SceneState& Live() { return state::Store().live; }
  std::vector<std::string>& Reports() { return core::Reports().lines; }
  static bool Same(const Canvas& a, const Canvas& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels, b.pixels, a.Bytes()) == 0;
  }
};

// The expected values are literals, so the test does not lean on Blend above. Level 32 has the
// weight 127: pixel 100 and colour 200 give 50 + 99 = 149. Level 40 over an equal byte of 10 gives
// 3 + 6 = 9, one less than it was.
TEST(GlyphBlend, GreyLevelsTable) {
  struct Case {
    int level, p, c, expected;
  } cases[] = {
      {62, 0, 255, 246},  // (0 * 8 >> 8) + (255 * 247 >> 8)
      {63, 0, 255, 255},   {64, 17, 200, 200}, {63, 255, 0, 0},     {0, 99, 255, 99},
      {1, 200, 0, 196},    {1, 0, 255, 2},     {32, 100, 200, 149}, {62, 255, 255, 253},
      {16, 255, 255, 253}, {40, 10, 10, 9},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(BlendGlyphByte(k.level, static_cast<uint8_t>(k.p), static_cast<uint8_t>(k.c)),
              k.expected)
        << "level " << k.level << " p " << k.p << " c " << k.c;
  }
}

TEST_F(GlyphText, WindowFontsAreTheBold24PointFaceAndTheScaleIsOne) {
  EXPECT_DOUBLE_EQ(Live().FontScale, 1.0);
  for (Canvas* c : {&ProgramCanvases().screen, &ProgramCanvases().work}) {
    ASSERT_NE(c->font, nullptr);
    EXPECT_EQ(c->fontSlot, nullptr);  // the canvases had no font before
    const platform::FontSpec& spec = platform::GetFontSpec(*c->font);
    // 24 points at 96 dots per inch are 24 * 96 / 72 = 32 pixels; the minus sign asks for an em
    // height rather than a cell height.
    EXPECT_EQ(spec.height, -32);
    EXPECT_EQ(spec.weight, 800);
    EXPECT_EQ(spec.charSet, 134);
    EXPECT_EQ(spec.pitchAndFamily, 1);
    EXPECT_EQ(spec.faceUtf8, "黑体");
    EXPECT_EQ(platform::GetTextMetrics(*c->font).height, 32);
    EXPECT_EQ(platform::GetTextMetrics(*c->font).aveCharWidth, 16);
  }
  // Each canvas has a font object of its own, so changing the font of one leaves the other's
  // alone.
  EXPECT_NE(ProgramCanvases().screen.font, ProgramCanvases().work.font);
  EXPECT_EQ(ProbeGlyphOutline(), 1);
  ReleaseTextFonts();
  EXPECT_EQ(ProgramCanvases().screen.font, nullptr);
  EXPECT_EQ(ProgramCanvases().work.font, nullptr);
  EXPECT_EQ(ProbeGlyphOutline(), 0);
}

TEST_F(GlyphText, WithoutTheFaceTheScaleIs255AndTheFirstFontFails) {
  // The fonts from SetUp must go first, or the null check below would meet the old screen font.
  ReleaseTextFonts();
  std::filesystem::path empty =
      std::filesystem::temp_directory_path() /
      ("vok_glyph_empty_" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(empty);
  platform::SetFontDirectoriesForTesting({empty.string()});
  // 255 is the scale that stands for a face that could not be measured; CreateTextFonts stores the
  // same value in the live state.
  EXPECT_EQ(MeasureFontScale(ProgramCanvases().screen, kFaceHeiti), 255.0);
  int failed = 0;
  EXPECT_EQ(CreateTextFonts(failed), 0);
  // The number of the font that failed, counted from 1; it was 0 before the call, so the call did
  // set it.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Live().FontScale, 255.0);
  EXPECT_EQ(ProgramCanvases().screen.font, nullptr);
  std::filesystem::remove_all(empty);
}

TEST_F(GlyphText, ScaledFontHeights) {
  // The size is divided by the scale to whole points and then turned into pixels at 96 dots per
  // inch. 12 / 0.7 is 17 points, 22.67 pixels, so -23; 24 / 1.3 is 18 points, so -24. A negative
  // size turns the sign round and gives a positive height.
  struct Case {
    double scale;
    int size, weight, height;
  } cases[] = {
      {0.5, 12, 400, -32},                                            // 24 points
      {0.7, 12, 400, -23},                                            // 17 points
      {1.0, 13, 400, -17},                                            // the save pages' font
      {1.0, 12, 300, -16},                                            // the item names
      {1.0, 24, 800, -32}, {1.3, 24, 700, -24}, {1.0, -12, 400, 16},  // a cell height
      {1.0, 0, 400, 0},                                               // the default size
  };
  for (const Case& k : cases) {
    Live().FontScale = k.scale;
    ASSERT_EQ(SelectScaledFont(k.size, k.weight, kFaceHeiti, ProgramCanvases().work), 1) << k.size;
    const platform::FontSpec& spec = platform::GetFontSpec(*ProgramCanvases().work.font);
    EXPECT_EQ(spec.height, k.height) << k.scale << " " << k.size;
    EXPECT_EQ(spec.weight, k.weight);
    EXPECT_EQ(spec.faceUtf8, "黑体");
  }
}

TEST_F(GlyphText, TheSlotKeepsTheDisplacedFontAndEachChangeDeletesTheOneBefore) {
  Canvas& s = ProgramCanvases().screen;
  // Weak pointers, so that the test itself does not keep the fonts alive and can see when they are
  // deleted.
  std::weak_ptr<platform::Font> windowFont = s.font;
  ASSERT_EQ(SelectScaledFont(16, 400, kFaceHeiti, s), 1);
  std::weak_ptr<platform::Font> first = s.font;
  // The slot now holds the displaced window font and keeps it alive.
  EXPECT_EQ(s.fontSlot, windowFont.lock());
  ASSERT_EQ(SelectScaledFont(20, 400, kFaceHeiti, s), 1);
  // The second change put the first scaled font in the slot, which dropped the last owner of the
  // window font.
  EXPECT_TRUE(windowFont.expired());
  EXPECT_EQ(s.fontSlot, first.lock());
  EXPECT_EQ(platform::GetFontSpec(*s.font).height, -27);
}

TEST_F(GlyphText, AFontThatCannotBeCreatedLeavesTheCurrentOneAndAnEmptySlot) {
  Canvas& w = ProgramCanvases().work;
  // This first change fills the slot, so that the checks below can see a failure empty it.
  ASSERT_EQ(SelectScaledFont(16, 400, kFaceHeiti, w), 1);
  FontHandle current = w.font;
  // Scales that give no usable size when divided by: both zeros, not-a-number, and one so small
  // that the quotient is far beyond any integer.
  for (double scale : {0.0, -0.0, std::nan(""), 1e-300}) {
    Live().FontScale = scale;
    EXPECT_EQ(SelectScaledFont(16, 400, kFaceHeiti, w), 0) << scale;
    EXPECT_EQ(w.font, current);
    EXPECT_EQ(w.fontSlot, nullptr);
  }
  Live().FontScale = 1.0;
  // Here the scale is good and the face cannot be found, which is the other way to fail; the
  // outcome for the current font is the same.
  platform::SetFontDirectoriesForTesting({"/nonexistent-vok-fonts"});
  EXPECT_EQ(SelectScaledFont(16, 400, kFaceHeiti, w), 0);
  EXPECT_EQ(w.font, current);
}

// Every position of a glyph relative to a small canvas: inside, over each
// edge and corner, and far away on every side.
TEST_F(GlyphText, GlyphPixelsExactlyAndClippedAtEveryEdge) {
  const ScreenGlyph hei = GlyphOf(U'黑');
  const uint32_t colour = 0x00C08040;  // red 0x40, green 0x80, blue 0xC0
  // The canvas is 40 by 36. The INT_MAX and INT_MIN entries would bring the glyph back into view,
  // or write outside the pixels, if the position arithmetic wrapped round.
  const int positions[][2] = {
      {4, 2},
      {-12, 2},
      {30, 2},
      {4, -20},
      {4, 16},
      {-20, -22},
      {28, 18},
      {-25, 20},
      {30, -25},
      {-40, 0},
      {0, 60},
      {INT_MAX, 0},
      {0, INT_MAX},
      {INT_MIN, 0},
      {0, INT_MIN},
      {INT_MIN, INT_MAX},
      {INT_MAX, INT_MIN},
  };
  for (const auto& pos : positions) {
    SCOPED_TRACE(testing::Message() << "at " << pos[0] << "," << pos[1]);
    TestCanvas drawn(40, 36);
    // The dc's own font differs: the glyph still comes from the screen font.
    drawn.canvas.font = platform::CreateFont({-16, 0, 400, false, 134, 1, "黑体"});
    // Copied before the drawing, so both canvases start from the same background.
    TestCanvas expected(drawn);
    // The result is 1 even where the glyph lies wholly outside the canvas: clipping is not a
    // failure.
    EXPECT_EQ(DrawGlyph(drawn.canvas, pos[0], pos[1], Live().fontDescent, Live().fontHeight, colour,
                        kHei),
              1);
    DrawModel(expected.canvas, hei, pos[0], pos[1], Live().fontDescent, Live().fontHeight, colour);
    // The comparison below covers the guard bytes as well; this check tells a write outside the
    // pixels from a wrong pixel inside.
    EXPECT_TRUE(drawn.GuardsIntact());
    EXPECT_EQ(drawn.bytes, expected.bytes);
  }
  // Inside, the glyph really is there: the colour's bytes in their places
  // where the level is full.
  TestCanvas c(40, 36);
  DrawGlyph(c.canvas, 4, 2, Live().fontDescent, Live().fontHeight, colour, kHei);
  int full = 0;
  for (unsigned r = 0; r < hei.m.blackBoxY; ++r) {
    for (unsigned k = 0; k < hei.m.blackBoxX; ++k) {
      // Only a level of 63 or more leaves the colour's exact bytes; lower levels mix in the
      // background.
      if (hei.bits[r * hei.pitch + k] < 63) continue;
      const uint8_t* p =
          c.canvas.At(4 + hei.m.originX + k,
                      2 + Live().fontHeight - Live().fontDescent - hei.m.originY + 1 + r);
      EXPECT_EQ(p[0], 0xC0);
      EXPECT_EQ(p[1], 0x40);
      EXPECT_EQ(p[2], 0x80);
      ++full;
    }
  }
  // Without a minimum count the loop would also pass for a glyph that has no full levels at all.
  EXPECT_GT(full, 20);
}

TEST_F(GlyphText, GlyphsAreBlendedIntoTheGivenPixels) {
  // The pixels argument receives the glyph; the dc is only the context.
  TestCanvas dc(40, 36), target(40, 36);
  // Both canvases start with the same pattern, so the one that received the glyph is told by its
  // change alone.
  TestCanvas before(dc), expected(target);
  // The target has the same size as the dc, so the dc's width, height and stride fit the other
  // pixels too.
  DrawGlyph(dc.canvas, 3, 1, Live().fontDescent, Live().fontHeight, kWhite, kTi,
            target.canvas.pixels);
  DrawModel(expected.canvas, GlyphOf(U'体'), 3, 1, Live().fontDescent, Live().fontHeight, kWhite);
  EXPECT_EQ(dc.bytes, before.bytes);
  EXPECT_EQ(target.bytes, expected.bytes);
}

TEST_F(GlyphText, PlainTextPathWhenGlyphOutlinesAreOff) {
  state::Store().systemData.GlyphOutlineOk = 0;
  TestCanvas c(40, 36);
  c.canvas.font = platform::CreateFont({-16, 0, 400, false, 134, 1, "黑体"});
  TestCanvas expected(c);
  EXPECT_EQ(DrawGlyph(c.canvas, 5, 4, Live().fontDescent, Live().fontHeight, 0x0000FF, kHei), 1);
  // 40, 36 and 120 are the canvas's width, height and stride. The font is the canvas's own
  // 16-pixel one: this path does not use the screen canvas's font as the blended path does.
  platform::DrawPlainText(*c.canvas.font, expected.canvas.pixels, 40, 36, 120, 5, 4, 0x0000FF,
                          kHei);
  EXPECT_EQ(c.bytes, expected.bytes);
  // Red stays red on this path: the colour reference's own meaning.
  int red = 0;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint8_t* p = c.canvas.At(x, y);
      // The low byte of 0x0000FF ends up as the third byte of the pixel; the blended path would
      // put it in the second.
      red += p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
  }
  EXPECT_GT(red, 20);
  // An empty character is refused on this path only.
  TestCanvas untouched(c);
  EXPECT_EQ(DrawGlyph(c.canvas, 5, 4, 6, 32, 0xFF, ""), 0);
  EXPECT_EQ(c.bytes, untouched.bytes);
  state::Store().systemData.GlyphOutlineOk = 1;
  EXPECT_EQ(DrawGlyph(c.canvas, 5, 4, 6, 32, 0xFF, ""), 1);
  EXPECT_EQ(c.bytes, untouched.bytes);
}

// Reference: the characters drawn one by one with DrawGlyph at the pen
// positions given.
void DrawReference(Canvas& c, int y, uint32_t colour,
                   std::vector<std::pair<int, std::string>> chars) {
  // Uses the live metrics, as a text line does. DrawGlyph has tests of its own above, so comparing
  // with this checks which characters are drawn and where.
  for (auto& [x, ch] : chars) {
    DrawGlyph(c, x, y, state::Store().live.fontDescent, state::Store().live.fontHeight, colour, ch);
  }
}

TEST_F(GlyphText, LineIsCharactersAtTheCharacterAdvanceAndSpacesOnlyAdvance) {
  // The pen starts at 3 and a space moves it like any character: in the second case the cells
  // begin at 3, 23, 43, 63 and 83, and the last character, at 83, is beyond the 40-pixel canvas.
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> chars;
  } cases[] = {
      {std::string(kHei) + kTi, {{3, kHei}, {23, kTi}}},
      {std::string(kSpace) + kHei + kSpace + kSpace + kTi, {{23, kHei}, {83, kTi}}},
      {kSpace, {}},
      {"", {}},
      // Two ASCII bytes are one character, and it shows its first letter.
      {std::string("AB") + kHei, {{3, "A"}, {23, kHei}}},
      // A lone last byte is a character of its own and ends the line.
      {std::string(kHei) + "A", {{3, kHei}, {23, "A"}}},
      // Off the right and bottom edges: clipped.
      {std::string(kHei) + kTi + kHei, {{3, kHei}, {23, kTi}, {43, kHei}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    TestCanvas drawn(40, 36);
    TestCanvas expected(drawn);
    // A view of exactly the text: nothing past it is read.
    std::vector<char> exact(k.text.begin(), k.text.end());
    EXPECT_EQ(
        DrawTextLine(drawn.canvas, 3, 10, 0x00336699, std::string_view(exact.data(), exact.size())),
        1);
    DrawReference(expected.canvas, 10, 0x00336699, k.chars);
    EXPECT_EQ(drawn.bytes, expected.bytes);
    EXPECT_TRUE(drawn.GuardsIntact());
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(GlyphText, ALineBreakEndsTheLineWithItsMessage) {
  for (char brk : {'\r', '\n'}) {
    // The second pass must find its own message alone.
    Reports().clear();
    TestCanvas drawn(40, 36);
    TestCanvas expected(drawn);
    std::string text = std::string(kHei) + brk + kTi;
    // The line returns 0 here, but what came before the break stays drawn; the character after it
    // is left out.
    EXPECT_EQ(DrawTextLine(drawn.canvas, 0, 0, kWhite, text), 0);
    DrawReference(expected.canvas, 0, kWhite, {{0, kHei}});
    EXPECT_EQ(drawn.bytes, expected.bytes);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "行文字无法输入回车");
  }
}

TEST_F(GlyphText, TextStopsAt4096Bytes) {
  std::string text;
  // 2048 two-byte spaces fill the 4096 bytes exactly, so the visible character after them lies
  // past the limit.
  for (int i = 0; i < 2048; ++i) text += kSpace;
  text += kHei;
  Live().charStep = 0;  // every character at the same place
  TestCanvas drawn(40, 36);
  TestCanvas expected(drawn);
  EXPECT_EQ(DrawTextLine(drawn.canvas, 0, 0, kWhite, text), 1);
  EXPECT_EQ(drawn.bytes, expected.bytes);
  // With one space less the character takes bytes 4094 and 4095, the last two that are read, and
  // it appears.
  text.erase(0, 2);
  EXPECT_EQ(DrawTextLine(drawn.canvas, 0, 0, kWhite, text), 1);
  EXPECT_NE(drawn.bytes, expected.bytes);
}

// The full-width digits run from A3B0 for 0 to A3B9 for 9, so d must be 0 to 9.
std::string FullWidthDigit(int d) { return std::string{'\xA3', static_cast<char>(0xB0 + d)}; }

// Register displays: digits in white on the screen canvas whatever the
// target, without leading zeros; the target gets the other characters.
TEST_F(GlyphText, RegisterDisplays) {
  // At most nine digits are shown, the lowest ones: INT_MAX, 2147483647, appears as 147483647.
  // Negative values appear as 0.
  struct Case {
    int32_t value;
    const char* digits;
  } cases[] = {
      {0, "0"},
      {120, "120"},
      {-7, "0"},
      {1205, "1205"},
      {7, "7"},
      {100000, "100000"},
      {999999999, "999999999"},
      {1234567890, "234567890"},  // the leading digit is lost
      {INT_MIN, "0"},
      {INT_MAX, "147483647"},
  };
  Canvas& screen = ProgramCanvases().screen;
  Canvas& work = ProgramCanvases().work;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    // Cleared for each value, because a longer number from the case before would otherwise remain
    // beside a shorter one.
    std::memset(screen.pixels, 0, screen.Bytes());
    std::memset(work.pixels, 0, work.Bytes());
    Live().registers[5] = k.value;
    std::string text = std::string(kHei) + "R5" + kTi;
    EXPECT_EQ(DrawTextLine(work, 100, 50, 0x0000FF, text), 1);

    std::vector<uint8_t> refScreen(screen.Bytes(), 0), refWork(work.Bytes(), 0);
    // Copies that keep the canvases' size and font but point at the reference buffers, so the
    // reference drawing leaves the real pixels alone.
    Canvas rs = screen, rw = work;
    rs.pixels = refScreen.data();
    rw.pixels = refWork.data();
    std::vector<std::pair<int, std::string>> digits;
    // The first character stands at 100, so the digits start one step on. For 1205 they take 120
    // to 180, and the pen is left at 200 for the character after them.
    int pen = 120;
    for (const char* d = k.digits; *d; ++d, pen += 20)
      digits.push_back({pen, FullWidthDigit(*d - '0')});
    DrawReference(rs, 50, kWhite, digits);
    DrawReference(rw, 50, 0x0000FF, {{100, kHei}, {pen, kTi}});
    EXPECT_EQ(std::memcmp(screen.pixels, refScreen.data(), screen.Bytes()), 0);
    EXPECT_EQ(std::memcmp(work.pixels, refWork.data(), work.Bytes()), 0);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(GlyphText, RegisterNumbersStopAtFourBytesALeadByteOrAnotherR) {
  // A number takes at most four bytes after the R, and a minus sign can be one of them. In the
  // first case register 1000 shows its 8 at 0, the pen moves to 20, and the remaining two bytes
  // form one character there.
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> screen, dc;
    std::vector<std::string> reports;
  } cases[] = {
      // R10005A: register 1000, then "5A" is one character.
      {"R10005A", {{0, FullWidthDigit(8)}}, {{20, "5A"}}, {}},
      // Two displays back to back.
      {"R5R7", {{0, FullWidthDigit(3)}, {20, FullWidthDigit(4)}}, {}, {}},
      // No number before a double-byte character: the message, then the
      // character at the same pen position.
      {std::string("R") + kHei,
       {},
       {{0, kHei}},
       {"CP()命令内のレジスタ表示のレジスタ番号が指定されていません"}},
      {"R", {}, {}, {"CP()命令内のレジスタ表示のレジスタ番号が指定されていません"}},
      // Outside the register file: reported, nothing drawn, no advance.
      {std::string("R2000") + kHei,
       {},
       {{0, kHei}},
       {"CP()命令のレジスタ番号 2000 は範囲外です (R0～R1000)"}},
      {"R-1", {}, {}, {"CP()命令のレジスタ番号 -1 は範囲外です (R0～R1000)"}},
      {"R1000", {{0, FullWidthDigit(8)}}, {}, {}},
  };
  Canvas& screen = ProgramCanvases().screen;
  Live().registers[5] = 3;
  Live().registers[7] = 4;
  // 1000 is the highest register number accepted; the cases with 2000 and -1 lie on either side of
  // the range.
  Live().registers[1000] = 8;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Reports().clear();
    std::memset(screen.pixels, 0, screen.Bytes());
    TestCanvas drawn(60, 40);
    TestCanvas expected(drawn);
    // A bad register number is reported, yet the line goes on and returns 1, unlike a line break.
    EXPECT_EQ(DrawTextLine(drawn.canvas, 0, 0, kWhite, k.text), 1);
    std::vector<uint8_t> ref(screen.Bytes(), 0);
    Canvas rs = screen;
    rs.pixels = ref.data();
    DrawReference(rs, 0, kWhite, k.screen);
    DrawReference(expected.canvas, 0, kWhite, k.dc);
    EXPECT_EQ(std::memcmp(screen.pixels, ref.data(), ref.size()), 0);
    EXPECT_EQ(drawn.bytes, expected.bytes);
    EXPECT_EQ(Reports(), k.reports);
  }
}

TEST_F(GlyphText, WithATextDelayEachDigitCellGoesToTheWindowAtOnce) {
  Canvas& screen = ProgramCanvases().screen;
  std::vector<uint8_t> black(screen.Bytes(), 0);
  auto windowCell = [](int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    const uint8_t* s = platform::WindowSurfacePixels();
    for (int r = y; r < y + h; ++r) {
      // The window's rows are stored from the bottom up, 640 * 3 = 1920 bytes each: the window's
      // row 100 is row 379 in memory.
      const uint8_t* row = s + static_cast<size_t>(479 - r) * 1920 + x * 3;
      out.insert(out.end(), row, row + w * 3);
    }
    return out;
  };
  auto screenCell = [&screen](int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    for (int r = y; r < y + h; ++r) out.insert(out.end(), screen.At(x, r), screen.At(x, r) + w * 3);
    return out;
  };
  Live().registers[5] = 42;
  for (int delay : {0, 30}) {
    SCOPED_TRACE(delay);
    state::Store().systemData.TextDelay = delay;
    std::memset(screen.pixels, 0, screen.Bytes());
    // Paints the window black again, so that nothing shown earlier can pass for a digit copied in
    // this round.
    platform::BlitToWindow(black.data(), 1920, 480, 0, 0, 640, 480, 0, 0);
    // The character takes the cell at 200 on the work canvas; the digits 4 and 2 go to the screen
    // canvas at 220 and 240, hence the 40-pixel width checked below.
    EXPECT_EQ(DrawTextLine(ProgramCanvases().work, 200, 100, kWhite, std::string(kHei) + "R5"), 1);
    const std::vector<uint8_t> dark(20 * 32 * 3, 0);
    // The digits sit after the first character; the character itself is
    // never copied.
    EXPECT_EQ(windowCell(200, 100, 20, 32), dark);
    // With or without a delay the digits are on the screen canvas; the delay decides only whether
    // the line itself copies them to the window.
    EXPECT_NE(screenCell(220, 100, 40, 32), std::vector<uint8_t>(40 * 32 * 3, 0));
    if (delay) {
      EXPECT_EQ(windowCell(220, 100, 40, 32), screenCell(220, 100, 40, 32));
    } else {
      EXPECT_EQ(windowCell(220, 100, 40, 32), std::vector<uint8_t>(40 * 32 * 3, 0));
    }
  }
}

TEST_F(GlyphText, ProbeNeedsAGlyphThatFitsTheBuffer) {
  EXPECT_EQ(ProbeGlyphOutline(), 1);
  Live().FontScale = 1.0;
  // 48 points are 64 pixels, and the glyph's bitmap is then larger than the glyph buffer.
  ASSERT_EQ(SelectScaledFont(48, 400, kFaceHeiti, ProgramCanvases().screen), 1);  // an em of 64
  EXPECT_EQ(ProbeGlyphOutline(), 0);
  // Going back to a small font makes the probe succeed again: it judges the font selected now and
  // keeps no earlier result.
  ASSERT_EQ(SelectScaledFont(12, 400, kFaceHeiti, ProgramCanvases().screen), 1);
  EXPECT_EQ(ProbeGlyphOutline(), 1);
}

}  // namespace
}  // namespace vok::graphics

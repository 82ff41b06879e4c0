// The font layer: face resolution, metrics of the text face at the sizes the
// program uses, the grey glyph bitmap format and plain text output.
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

namespace vok::platform {
namespace {

constexpr const char* kHeiti = "黑体";

// A negative height asks for an em of that many pixels, a positive one for the cell height, and 0
// for the default size. A width of 0 leaves the average width to the face. The result is null when
// the size is out of reach or no font file fits, so callers check it before use where that can
// happen.
FontHandle Heiti(int height, int weight = 400, int width = 0) {
  FontSpec spec;
  spec.height = height;
  spec.width = width;
  spec.weight = weight;
  spec.faceUtf8 = kHeiti;
  return CreateFont(spec);
}

// The byte count is the return value of GetGlyphGray8: -1 for failure, 0 for a glyph without ink.
// The bits vector is the whole buffer, not just the bytes in use.
struct Glyph {
  int32_t bytes = -1;
  GlyphMetrics metrics;
  std::vector<uint8_t> bits;
};

// The buffer is filled with 0xEE, a value above the highest grey level of 64, so a byte that was
// written can be told from one that was not. The tail is the same in each Glyph, which lets tests
// compare whole vectors.
Glyph GrayGlyph(const Font& font, char32_t ch) {
  Glyph g;
  g.bits.assign(16384, 0xEE);
  g.bytes = GetGlyphGray8(font, ch, g.metrics, g.bits.data(), static_cast<uint32_t>(g.bits.size()));
  return g;
}

// Adds up the grey levels as a measure of how dark the glyph is. A failed glyph has a count of -1,
// which the max turns into an empty range.
long Ink(const Glyph& g) {
  return std::accumulate(g.bits.begin(), g.bits.begin() + std::max(0, g.bytes), 0L);
}

// 17*96/72 is 22.67 and gives 23; 3*1/-2 is -1.5 and gives -2. The product needs more than 32
// bits: INT_MAX*INT_MAX/INT_MAX must still come out as INT_MAX. A result of -1 is ambiguous, being
// the sign of failure as well as the proper answer for -1*1/2.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsOnZeroOrOverflow) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {24, 96, 72, 32},
      {16, 96, 72, 21},
      {17, 96, 72, 23},
      {13, 96, 72, 17},
      {-24, 96, 72, -32},
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {3, 1, -2, -2},
      {5, 7, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
  }
}

TEST(FaceResolution, HeitiResolvesToAFaceWithTheChineseGlyphs) {
  std::string file = ResolveFaceFile(kHeiti);
  ASSERT_NE(file, "");
  EXPECT_TRUE(std::filesystem::exists(file));
  // The set's usual face when no name is given, and the mapper's choice of a
  // face of the set for a name that is not installed.
  EXPECT_NE(ResolveFaceFile(""), "");
  EXPECT_NE(ResolveFaceFile("No Such Face At All"), "");
}

// The directory list is shared by the whole process. An empty list brings the system fonts back,
// and TearDown does so even when a test fails or skips halfway.
class RestrictedFonts : public ::testing::Test {
 protected:
  void TearDown() override { SetFontDirectoriesForTesting({}); }
};

TEST_F(RestrictedFonts, NoFileWithTheGlyphsMeansNoFont) {
  // The clock value in the name keeps runs at the same time from sharing, and then removing, one
  // directory.
  std::filesystem::path empty =
      std::filesystem::temp_directory_path() /
      ("vok_fonts_empty_" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(empty);
  SetFontDirectoriesForTesting({empty.string()});
  EXPECT_EQ(ResolveFaceFile(kHeiti), "");
  EXPECT_EQ(Heiti(-32), nullptr);
  std::filesystem::remove_all(empty);
}

TEST_F(RestrictedFonts, ALatinOnlyFallbackIsRefusedForTheChineseSet) {
  const char* latinDir = "/usr/share/fonts/truetype/dejavu";
  if (!std::filesystem::exists(latinDir)) GTEST_SKIP() << "no Latin-only font directory";
  SetFontDirectoriesForTesting({latinDir});
  // The second argument is the character set: 134 demands the Chinese glyphs and 0 a Latin set.
  // Heiti leaves the set at its default, and the null font below shows that the default demands
  // them too.
  EXPECT_EQ(ResolveFaceFile(kHeiti, 134), "");
  EXPECT_EQ(Heiti(-24), nullptr);
  // The same files serve a Latin character set.
  EXPECT_NE(ResolveFaceFile(kHeiti, 0), "");
}

// Resolves the same name under two directory lists. An answer remembered from the first list would
// make the second check fail, so changing the list has to drop it.
TEST_F(RestrictedFonts, GoingBackToTheSystemFontsResolvesAgain) {
  SetFontDirectoriesForTesting({"/nonexistent-vok-dir"});
  EXPECT_EQ(ResolveFaceFile(kHeiti), "");
  SetFontDirectoriesForTesting({});
  EXPECT_NE(ResolveFaceFile(kHeiti), "");
}

// The ems of the probe font (16 points), the window's fonts (24 points) and
// the sizes that scripts and screens ask for, at every weight used.
TEST(TextMetrics, HeightIsTheEmAndAverageWidthHalfOfIt) {
  // The average width rounds up for odd ems: 17 gives 9, 21 gives 11 and 35 gives 18. No weight
  // may change these numbers, since text layout rests on them.
  for (int em : {16, 17, 21, 23, 24, 32, 35, 48}) {
    for (int weight : {100, 300, 400, 800}) {
      FontHandle f = Heiti(-em, weight);
      ASSERT_NE(f, nullptr) << em;
      TextMetrics m = GetTextMetrics(*f);
      EXPECT_EQ(m.height, em) << em << " " << weight;
      EXPECT_EQ(m.ascent + m.descent, em) << em;
      EXPECT_EQ(m.aveCharWidth, (em + 1) / 2) << em;  // halves round up
      // About a fifth of the em lies below the baseline, give or take a pixel: 2 to 4 for an em of
      // 16, 8 to 10 for 48.
      EXPECT_GE(m.descent, em / 5 - 1);
      EXPECT_LE(m.descent, em / 5 + 1);
      EXPECT_GE(m.maxCharWidth, em);
    }
  }
  // The probe font: its width of 11 makes the scale exactly 1 on this face.
  EXPECT_EQ(GetTextMetrics(*Heiti(-MulDiv(16, kDotsPerInch, 72), 100)).aveCharWidth, 11);
}

TEST(TextMetrics, PositiveHeightIsTheCellZeroTheDefaultAndWidthSetsTheAverage) {
  EXPECT_EQ(GetTextMetrics(*Heiti(30)).height, 30);
  EXPECT_EQ(GetTextMetrics(*Heiti(0)).height, 16);
  EXPECT_EQ(GetTextMetrics(*Heiti(-32, 400, 10)).aveCharWidth, 10);
  EXPECT_EQ(GetTextMetrics(*Heiti(-32, 400, 10)).height, 32);
  FontHandle f = Heiti(-20, 700);
  // The spec is handed back as it was asked for, so the height keeps its minus sign instead of
  // showing the resolved size.
  EXPECT_EQ(GetFontSpec(*f).height, -20);
  EXPECT_EQ(GetFontSpec(*f).weight, 700);
  EXPECT_EQ(GetFontSpec(*f).faceUtf8, kHeiti);
}

// The limit itself is allowed and one pixel more is not, for either sign. INT_MIN has no positive
// counterpart in an int, so a size check that simply negates the value would overflow; this holds
// for the width as well.
TEST(CreateFont, SizesOutOfReachGiveNoFont) {
  EXPECT_EQ(Heiti(-(kMaxFontPixels + 1)), nullptr);
  EXPECT_EQ(Heiti(kMaxFontPixels + 1), nullptr);
  EXPECT_EQ(Heiti(INT_MIN), nullptr);
  EXPECT_EQ(Heiti(-16, 400, INT_MIN), nullptr);
  EXPECT_NE(Heiti(-kMaxFontPixels), nullptr);
}

TEST(GrayGlyph, RowsArePaddedToFourBytesWithLevelsUpTo64) {
  for (int em : {13, 16, 21, 32}) {
    for (int weight : {400, 800}) {
      FontHandle f = Heiti(-em, weight);
      // A mix of full-width and half-width characters; the "g" reaches below the baseline and "一"
      // has a very flat box.
      for (char32_t ch : {U'黑', U'一', U'A', U'g', U'０', U'偁'}) {
        Glyph g = GrayGlyph(*f, ch);
        const GlyphMetrics& m = g.metrics;
        ASSERT_GT(g.bytes, 0) << em << " " << static_cast<unsigned>(ch);
        SCOPED_TRACE(testing::Message() << "em " << em << " weight " << weight << " U+" << std::hex
                                        << static_cast<unsigned>(ch));
        // Rounds the box width up to a multiple of four: 13 becomes 16, while 12 stays 12. The
        // byte count must be this pitch times the rows, with the last row padded like the others.
        const unsigned pitch = (m.blackBoxX + 3) & ~3u;
        ASSERT_EQ(static_cast<unsigned>(g.bytes), pitch * m.blackBoxY);
        int top = 0;
        bool partial = false;
        for (unsigned r = 0; r < m.blackBoxY; ++r) {
          for (unsigned c = 0; c < pitch; ++c) {
            uint8_t v = g.bits[r * pitch + c];
            ASSERT_LE(v, 64);
            if (c >= m.blackBoxX) {
              ASSERT_EQ(v, 0) << "padding";
            }
            top = std::max<int>(top, v);
            partial |= v > 0 && v < 64;
          }
        }
        // Some pixel must reach three quarters of full strength, and at least one must lie
        // strictly between 0 and 64, so a pure black-and-white bitmap would fail.
        EXPECT_GE(top, 48);  // strokes are (nearly) solid, their edges grey
        EXPECT_TRUE(partial);
        EXPECT_EQ(g.bits[g.bytes], 0xEE) << "written past its byte count";
        // The black box lies in the character's cell (give or take the pixel
        // that emboldening adds).
        TextMetrics tm = GetTextMetrics(*f);
        // Emboldening starts at weight 600 and widens the strokes, so heavier glyphs may stick out
        // one pixel further.
        const int slack = weight >= 600 ? 2 : 1;
        EXPECT_GE(m.originX, -1);
        EXPECT_LE(m.originX + static_cast<int>(m.blackBoxX), m.cellIncX + slack);
        EXPECT_LE(m.originY, tm.ascent + slack);
        // originY is the top of the box measured upwards from the baseline, so subtracting the box
        // height gives its bottom edge, which is negative below the baseline.
        EXPECT_GE(m.originY - static_cast<int>(m.blackBoxY), -tm.descent - 1);
        // ASCII characters advance by at least half the em, rounded down, and the others by a full
        // em: 6 and 13 pixels for an em of 13.
        EXPECT_GE(m.cellIncX, ch < 0x80 ? em / 2 : em);
      }
    }
  }
}

// A null buffer asks for the size only. That size must match what a real call returns, be enough
// when given exactly, and fail with -1 when the buffer is one byte shorter.
TEST(GrayGlyph, SizeQueryAndShortBuffer) {
  FontHandle f = Heiti(-32, 800);
  GlyphMetrics m;
  int32_t need = GetGlyphGray8(*f, U'黑', m, nullptr, 0);
  ASSERT_GT(need, 0);
  EXPECT_EQ(GrayGlyph(*f, U'黑').bytes, need);
  // The eight extra bytes are never announced to GetGlyphGray8, so they must still hold 0xEE after
  // both the refused and the successful call.
  std::vector<uint8_t> small(need + 8, 0xEE);
  EXPECT_EQ(GetGlyphGray8(*f, U'黑', m, small.data(), need - 1), -1);
  EXPECT_EQ(GetGlyphGray8(*f, U'黑', m, small.data(), need), need);
  for (int i = need; i < need + 8; ++i) EXPECT_EQ(small[i], 0xEE);
  // A big em overflows the program's 2,000-byte glyph buffer.
  EXPECT_EQ(GetGlyphGray8(*Heiti(-64), U'黑', m, small.data(), 2000), -1);
}

// Zero bytes is success, not failure, yet the box is reported as 1 by 1. Code that draws a glyph
// therefore has to go by the byte count and not by the box.
TEST(GrayGlyph, AGlyphWithoutInkHasNoBytesAndAOnePixelBox) {
  FontHandle f = Heiti(-32);
  for (char32_t ch : {U' ', U'\u3000'}) {
    Glyph g = GrayGlyph(*f, ch);
    EXPECT_EQ(g.bytes, 0);
    EXPECT_EQ(g.metrics.blackBoxX, 1u);
    EXPECT_EQ(g.metrics.blackBoxY, 1u);
  }
}

// Weight 599 must match 400 byte for byte, and 600 must be bolder at once: over a tenth more ink
// and a wider box.
TEST(GrayGlyph, WeightsFrom600AreEmboldened) {
  Glyph regular = GrayGlyph(*Heiti(-24, 400), U'黑');
  Glyph below = GrayGlyph(*Heiti(-24, 599), U'黑');
  Glyph bold = GrayGlyph(*Heiti(-24, 600), U'黑');
  EXPECT_EQ(regular.bits, below.bits);
  EXPECT_GT(Ink(bold), Ink(regular) * 11 / 10);
  EXPECT_GT(bold.metrics.blackBoxX, regular.metrics.blackBoxX);
}

// Both threads draw from one shared font while creating others of the same face, so state shared
// between sizes must not leak into the glyphs. Each result is compared with one made before the
// threads started.
TEST(GrayGlyph, SameResultsFromTwoThreadsAtOnce) {
  FontHandle a = Heiti(-32, 800);
  Glyph expected = GrayGlyph(*a, U'黑');
  std::vector<std::thread> threads;
  // One counter for each thread, so neither needs a lock; they are read only after both joins.
  std::vector<int> mismatches(2, 0);
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The ems run from 16 to 23 and start over, so the face keeps changing size between two
        // draws of the shared font.
        FontHandle own = Heiti(-(16 + i % 8), 400);  // other sizes of the same face
        Glyph other = GrayGlyph(*own, U'体');
        Glyph g = GrayGlyph(*a, U'黑');
        if (g.bytes != expected.bytes || g.bits != expected.bits || other.bytes <= 0) {
          ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches[0] + mismatches[1], 0);
}

// A 24-bit bottom-up canvas with guard bytes on both sides.
struct SmallCanvas {
  static constexpr int kGuard = 64;
  int width, height;
  std::vector<uint8_t> bytes;
  // Rows have no padding, so the stride is width * 3. A 40 by 24 canvas takes 2880 bytes plus 64
  // of guard at each end, 3008 in all.
  SmallCanvas(int w, int h) : width(w), height(h), bytes(w * h * 3 + 2 * kGuard, 0) {}
  uint8_t* pixels() { return bytes.data() + kGuard; }
  // Turns a top-down y into the bottom-up row order. On the 40 by 24 canvas, y = 3 is memory row
  // 20, so pixel (2, 3) starts at 64 + 20 * 120 + 6 = 2470. The coordinates are not checked.
  const uint8_t* At(int x, int y) const {
    return bytes.data() + kGuard + (height - 1 - y) * width * 3 + x * 3;
  }
  // Checks the front guard forwards and the back guard from its end. Only bytes that are not zero
  // are noticed, so white text, with 255 in each byte, gives the strictest check.
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (bytes[i] != 0 || bytes[bytes.size() - 1 - i] != 0) return false;
    }
    return true;
  }
};

TEST(PlainText, SolidPixelsInTheColourInsideTheCell) {
  FontHandle f = Heiti(-16);
  TextMetrics tm = GetTextMetrics(*f);
  SmallCanvas c(40, 24);
  // "A" and then "黑" in code page 936: half and full width advances.
  DrawPlainText(*f, c.pixels(), c.width, c.height, c.width * 3, 2, 3, 0x0000FF, "A\xBA\xDA");
  int inkA = 0, inkHei = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const uint8_t* p = c.At(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      // Red in the low byte of the colour reference; no antialiasing.
      ASSERT_EQ(p[0], 0);
      ASSERT_EQ(p[1], 0);
      ASSERT_EQ(p[2], 255);
      EXPECT_GE(y, 3);
      EXPECT_LT(y, 3 + tm.height);
      EXPECT_GE(x, 2);
      // The em of 16 gives "A" an advance of 8, so ink left of x = 10 belongs to it and the rest
      // to "黑". The second cell ends at 26, and the check below grants one pixel more.
      if (x < 2 + tm.aveCharWidth)
        ++inkA;
      else
        ++inkHei;
      EXPECT_LT(x, 2 + tm.aveCharWidth + 16 + 1);
    }
  }
  EXPECT_GT(inkA, 10);
  EXPECT_GT(inkHei, 30);
  EXPECT_TRUE(c.GuardsIntact());
}

TEST(PlainText, ClippedAtEveryEdge) {
  FontHandle f = Heiti(-32, 800);
  // The extreme values catch arithmetic on positions: adding an advance or a glyph offset to
  // INT_MAX in an int would overflow before any clipping took place.
  const int positions[][2] = {{-20, 0}, {30, 0},   {0, -20},     {0, 20},      {-25, -25},
                              {35, 35}, {-30, 30}, {INT_MAX, 0}, {0, INT_MIN}, {INT_MIN, INT_MAX}};
  for (const auto& pos : positions) {
    SmallCanvas c(40, 36);
    DrawPlainText(*f, c.pixels(), c.width, c.height, c.width * 3, pos[0], pos[1], 0xFFFFFF,
                  "\xBA\xDA\xBA\xDA");
    EXPECT_TRUE(c.GuardsIntact()) << pos[0] << "," << pos[1];
  }
  // Partly inside: some ink lands.
  SmallCanvas c(40, 36);
  DrawPlainText(*f, c.pixels(), c.width, c.height, c.width * 3, -16, -16, 0xFFFFFF, "\xBA\xDA");
  EXPECT_NE(std::count(c.bytes.begin(), c.bytes.end(), 255), 0);
  EXPECT_TRUE(c.GuardsIntact());
}

}  // namespace
}  // namespace vok::platform

namespace vok::platform {
namespace {

// The player's own file for the face.
class PlayersFontFile : public ::testing::Test {
 protected:
  // Both the chosen file and the directory list last beyond a test, so each is put back, or later
  // tests would resolve to the wrong face.
  void TearDown() override {
    vok::platform::SetFaceFile("");
    SetFontDirectoriesForTesting({});
  }
  // Resolves with the given file and returns the path, leaving in err what was printed. Only
  // ResolveFaceFile runs under the capture, so the complaint is expected when the face is looked
  // up, not when the file is set.
  static std::string Resolved(const std::string& file, std::string& err) {
    vok::platform::SetFaceFile(file);
    ::testing::internal::CaptureStderr();
    std::string path = ResolveFaceFile(kHeiti, 134);
    err = ::testing::internal::GetCapturedStderr();
    return path;
  }
};

TEST_F(PlayersFontFile, AFileWithTheGlyphsIsUsedAndItsFixedPitchFacePicked) {
  const char* zenhei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  if (!std::filesystem::exists(zenhei)) GTEST_SKIP() << "fonts-wqy-zenhei is not installed";
  std::string err;
  EXPECT_EQ(Resolved(zenhei, err), zenhei);
  EXPECT_EQ(err, "");
  FontHandle f = Heiti(-24);
  ASSERT_NE(f, nullptr);
  // The fixed-pitch face of the collection: half the em wide.
  EXPECT_EQ(GetTextMetrics(*f).aveCharWidth, 12);
}

TEST_F(PlayersFontFile, AFileWithoutTheGlyphsSaysWhichAndHowToGetOne) {
  const char* latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(latin)) GTEST_SKIP() << "no Latin-only font";
  std::string err;
  EXPECT_EQ(Resolved(latin, err), "");
  EXPECT_NE(err.find(std::string("the font ") + latin + " lacks U+4E00 一, U+9ED1 黑"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("fonts-wqy-zenhei"), std::string::npos) << err;
  // A chosen file that lacks the glyphs gives no font at all; installed fonts are not tried in its
  // place.
  EXPECT_EQ(Heiti(-24), nullptr);
  // The same file does for a Latin set.
  vok::platform::SetFaceFile(latin);
  // A Latin set doesn't need the missing characters, so the same path is now returned as the
  // answer.
  EXPECT_EQ(ResolveFaceFile(kHeiti, 0), latin);
}

TEST_F(PlayersFontFile, AFileThatIsNoFontHasNoGlyphs) {
  // The process id in the name keeps test processes running side by side from writing to and
  // removing the same file.
  const std::filesystem::path notFont =
      std::filesystem::temp_directory_path() / ("vok-not-a-font-" + std::to_string(getpid()));
  { std::ofstream(notFont) << "plain text"; }
  std::string err;
  EXPECT_EQ(Resolved(notFont.string(), err), "");
  EXPECT_NE(err.find("lacks every character (no font)"), std::string::npos) << err;
  std::filesystem::remove(notFont);
}

TEST_F(PlayersFontFile, NoInstalledFontWithTheGlyphsSaysHowToGetOne) {
  // No file has been chosen here, so the search goes to the directories and finds nothing. The
  // message then has to name the face, a package to install and the option for giving a file.
  SetFontDirectoriesForTesting({"/nonexistent-vok-dir"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ResolveFaceFile(kHeiti, 134), "");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no installed font has the characters of \"黑体\""), std::string::npos) << err;
  EXPECT_NE(err.find("fonts-wqy-zenhei"), std::string::npos) << err;
  EXPECT_NE(err.find("--font FILE"), std::string::npos) << err;
}

}  // namespace
}  // namespace vok::platform

// The typesetter of translated text: where lines break inside a text area,
// clusters of combining marks and ligatures, shaping against plain
// advances, overflow counts, and the drawing of clusters a few at a time.
#include "graphics/typeset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "platform/shaping.h"

namespace vok::graphics {
namespace {

constexpr int kPixels = 20;
constexpr int kLineStep = 24;

class TypesetTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page has no shaping libraries";
#endif
    face_ = OpenTypesetFace("", kPixels);
    ASSERT_TRUE(face_) << "no face with Latin, Greek and Cyrillic letters (fonts-dejavu-core)";
  }
  // A page in an area from x 100 of `width` pixels and plenty of height.
  TypesetPage Page(std::string_view text, int width) const {
    TypesetOptions options;
    options.area = {100, 50, 100 + width, 470};
    options.lineStep = kLineStep;
    return Typeset(face_, text, options, 100, 50);
  }
  int W(std::string_view text) const { return MeasureLine(face_, text); }
  TypesetFace face_;
};

TEST_F(TypesetTest, DefaultFaceIsDejaVuSans) {
  const platform::ShapingMetrics& m = platform::GetShapingMetrics(*face_);
  EXPECT_NE(m.file.find("DejaVuSans"), std::string::npos) << m.file;
  EXPECT_EQ(m.pixelSize, kPixels);
  // Its typographic ascent and descent sum to the em.
  EXPECT_EQ(m.ascent + m.descent, kPixels);
  // A file named opens that file; an unknown family falls back to a face
  // that still has the letters.
  const auto byFile = OpenTypesetFace(m.file, 12);
  ASSERT_TRUE(byFile);
  EXPECT_EQ(platform::GetShapingMetrics(*byFile).file, m.file);
  EXPECT_TRUE(OpenTypesetFace("No Such Family Anywhere", 12));
  EXPECT_FALSE(OpenTypesetFace("", 0));
  EXPECT_FALSE(OpenTypesetFace("", platform::kMaxShapingPixels + 1));
}

// A file that is no font gives no face, and the next face still opens:
// giving the half-made font up once hung the program.
TEST_F(TypesetTest, AFileThatIsNoFontGivesNoFace) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "typeset-no-font-at-all.ttf";
  std::ofstream(file) << "hello";
  EXPECT_FALSE(OpenTypesetFace(file.string(), 12));
  EXPECT_FALSE(OpenTypesetFace(file.string(), 12));
  EXPECT_TRUE(OpenTypesetFace("", 12));
  std::filesystem::remove(file);
}

// The lines of a text in an area as wide as `fit` measures, plus `extra`.
TEST_F(TypesetTest, LinesBreakAtTheOpportunitiesOfTheText) {
  struct Case {
    const char* text;
    const char* fit;
    int extra;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Exactly as wide as the first three words, and a pixel less.
      {"the quick brown fox", "the quick brown", 0, {"the quick brown ", "fox"}},
      {"the quick brown fox", "the quick brown", -1, {"the quick ", "brown fox"}},
      // Trailing spaces hang past the edge.
      {"the quick   brown", "the quick", 0, {"the quick   ", "brown"}},
      // After a hyphen, never before "!" or ",", never at a no-break space.
      {"well-known words", "known", 0, {"well-", "known ", "words"}},
      {"Hello, world!", "Hello, world", 0, {"Hello, ", "world!"}},
      {"a 10\u00A0km", "a 10\u00A0km", -1, {"a ", "10\u00A0km"}},
      // Forced breaks, the last one starting an empty line.
      {"one\ntwo three", "one two three", 50, {"one", "two three"}},
      {"one\r\ntwo", "one two", 50, {"one", "two"}},
      {"end\n", "end", 50, {"end", ""}},
      {"a\n\nb", "a b", 50, {"a", "", "b"}},
      // A word wider than the line is broken between its clusters.
      {"Supercalifragilistic", "Super", 0, {"Super", "califr", "agilis", "tic"}},
      {"Supercalifragilistic", "", 1, {"S", "u", "p", "e", "r", "c", "a", "l", "i", "f",
                                       "r", "a", "g", "i", "l", "i", "s", "t", "i", "c"}},
      // Greek and Cyrillic.
      {"Καλημέρα κόσμε", "Καλημέρα", 0, {"Καλημέρα ", "κόσμε"}},
      {"Привет, мир", "Привет,", 2, {"Привет, ", "мир"}},
      {"", "x", 0, {""}},
  };
  for (const Case& c : cases) {
    const TypesetPage page = Page(c.text, W(c.fit) + c.extra);
    EXPECT_EQ(LineTexts(page), c.lines) << c.text << " in the width of \"" << c.fit << "\"";
  }
}

TEST_F(TypesetTest, NoLineRunsPastTheRightEdgeSaveALoneCluster) {
  const std::string text =
      "Typing goes one grapheme cluster at a time; a long word such as "
      "incomprehensibilities breaks between its letters, and short ones wrap.";
  for (int width : {1, 30, 61, 97, 150, 233, 400}) {
    const TypesetPage page = Page(text, width);
    std::string joined;
    for (const std::string& line : LineTexts(page)) joined += line;
    EXPECT_EQ(joined, text) << width;
    for (const TypesetLine& line : page.lines) {
      int inked = 0;
      for (uint32_t k = line.firstCluster; k < line.firstCluster + line.clusterCount; ++k) {
        if (page.text[page.clusters[k].begin] != ' ') inked += 1;
      }
      if (inked > 1) {
        EXPECT_LE(line.width, width) << width;
      }
    }
  }
}

TEST_F(TypesetTest, PlacesLinesFromTheStartAndTheAreaLeft) {
  TypesetOptions options;
  options.area = {40, 300, 40 + W("first line"), 460};
  options.lineStep = 30;
  // The first line goes on from where the text stands, the others start
  // at the left, each a line step lower.
  const TypesetPage page = Typeset(face_, "first line\nsecond", options, 60, 310);
  ASSERT_EQ(LineTexts(page), (std::vector<std::string>{"first ", "line", "second"}));
  EXPECT_EQ(page.clusters.front().x, 60);
  EXPECT_EQ(page.lines[0].top, 310);
  EXPECT_EQ(page.lines[1].top, 340);
  EXPECT_EQ(page.lines[2].top, 370);
  EXPECT_EQ(page.clusters[page.lines[1].firstCluster].x, 40);
  EXPECT_EQ(page.clusters[page.lines[2].firstCluster].x, 40);
  // The end is after the last glyph, on its line: where the icon goes.
  const TypesetCluster& last = page.clusters.back();
  EXPECT_EQ(page.endX, last.x + last.width);
  EXPECT_EQ(page.endX, 40 + W("second"));
  EXPECT_EQ(page.endY, 370);
  // Glyphs sit on the baseline, an ascent below the line's top.
  EXPECT_EQ(page.glyphs.back().y, 370 + platform::GetShapingMetrics(*face_).ascent);
}

TEST_F(TypesetTest, CountsTheLinesPastTheBottom) {
  struct Case {
    const char* text;
    int lines;
    int overflow;
  };
  // Three lines of 24 pixels from 50 reach 122.
  const Case cases[] = {
      {"a", 1, 0},
      {"a\nb\nc", 3, 0},
      {"a\nb\nc\nd", 4, 1},
      {"a\nb\nc\nd\ne", 5, 2},
      {"a\nb\nc\n", 4, 0},  // the empty line after a final break shows nothing
      {"a\nb\nc\n\nd", 5, 2},
  };
  for (const Case& c : cases) {
    TypesetOptions options;
    options.area = {100, 50, 600, 50 + 3 * kLineStep};
    options.lineStep = kLineStep;
    const TypesetPage page = Typeset(face_, c.text, options, 100, 50);
    EXPECT_EQ(page.lines.size(), static_cast<size_t>(c.lines)) << c.text;
    EXPECT_EQ(page.overflowLines, c.overflow) << c.text;
  }
  // A wrapped paragraph overflows by its extra lines as well.
  TypesetOptions options;
  options.area = {100, 50, 100 + W("two words"), 50 + kLineStep};
  options.lineStep = kLineStep;
  EXPECT_EQ(Typeset(face_, "two words two words", options, 100, 50).overflowLines, 1);
  EXPECT_EQ(Typeset(face_, "two words", options, 100, 50).overflowLines, 0);
}

TEST_F(TypesetTest, CombiningMarksStayInTheirCluster) {
  // e + combining acute, a + combining ring and grave, twice over.
  const std::string text = "e\u0301a\u030A\u0300e\u0301a\u030A\u0300";
  const TypesetPage page = Page(text, 500);
  ASSERT_EQ(page.clusters.size(), 4u);
  EXPECT_EQ(page.clusters[0].begin, 0u);
  EXPECT_EQ(page.clusters[0].end, 3u);
  EXPECT_EQ(page.clusters[1].end, 8u);
  // Broken between clusters, never between a letter and its marks.
  EXPECT_EQ(LineTexts(Page(text, 1)),
            (std::vector<std::string>{"e\u0301", "a\u030A\u0300", "e\u0301", "a\u030A\u0300"}));
}

TEST_F(TypesetTest, ShapingKernsAndJoinsLigatures) {
  auto plainWidth = [this](std::string_view text) {
    int64_t w = 0;
    for (const auto& g :
         platform::ShapeUtf8(*face_, text, platform::Shaping::NoKerningNoLigatures)) {
      w += g.xAdvance;
    }
    return static_cast<int>((w + 32) >> 6);
  };
  // The face kerns A and V together.
  EXPECT_LT(W("AVAVAVAV"), plainWidth("AVAVAVAV"));
  // "fi" is one glyph and one cluster, typed at once.
  EXPECT_EQ(platform::ShapeUtf8(*face_, "fi").size(), 1u);
  EXPECT_EQ(platform::ShapeUtf8(*face_, "fi", platform::Shaping::NoKerningNoLigatures).size(), 2u);
  const TypesetPage page = Page("fit", 500);
  ASSERT_EQ(page.clusters.size(), 2u);
  EXPECT_EQ(page.clusters[0].end, 2u);
}

TEST_F(TypesetTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const TypesetPage page = Page(
      "ab\xFF"
      "c\xE2\x82",
      500);
  EXPECT_EQ(page.text, "ab\uFFFDc\uFFFD\uFFFD");
  for (const TypesetCluster& c : page.clusters) {
    EXPECT_LT(c.begin, c.end);
    EXPECT_LE(c.end, page.text.size());
  }
  EXPECT_EQ(page.clusters.size(), 6u);
}

struct Picture {
  std::vector<uint8_t> bytes;
  Canvas canvas;
  Picture(int w, int h, int guard = 64) : bytes(static_cast<size_t>(w) * h * 3 + 2 * guard, 0) {
    canvas.pixels = bytes.data() + guard;
    canvas.width = w;
    canvas.height = h;
    canvas.stride = w * 3;
  }
};

TEST_F(TypesetTest, DrawingClusterByClusterGivesTheWholePage) {
  TypesetOptions options;
  options.area = {10, 10, 200, 110};
  options.lineStep = kLineStep;
  const TypesetPage page = Typeset(face_, "Wavy fjords, Ärger, Ωμέγα, Жёлтый.", options, 10, 10);
  Picture whole(220, 120), typed(220, 120);
  DrawClusters(whole.canvas, face_, page, 0, page.clusters.size(), 0xFFFFFF);
  for (size_t k = 0; k < page.clusters.size(); ++k) {
    DrawClusters(typed.canvas, face_, page, k, k + 1, 0xFFFFFF);
  }
  EXPECT_EQ(whole.bytes, typed.bytes);
  // Ink within the area's lines, and some of it.
  int inked = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 220; ++x) {
      if (whole.canvas.At(x, y)[0] == 0) continue;
      inked += 1;
      EXPECT_GE(x, 9);
      EXPECT_LE(x, 201);
      EXPECT_LT(y, 10 + static_cast<int>(page.lines.size()) * kLineStep + 6);
    }
  }
  EXPECT_GT(inked, 200);
}

TEST_F(TypesetTest, DrawsWithTheGlyphTextsBlend) {
  TypesetOptions options;
  options.area = {0, 0, 100, 40};
  options.lineStep = kLineStep;
  const TypesetPage page = Typeset(face_, "H", options, 2, 2);
  Picture pic(40, 30);
  // The low byte of the colour lands on the second byte of a pixel, as the
  // glyph text puts it; the stem of the H is fully covered.
  DrawClusters(pic.canvas, face_, page, 0, 1, 0x0000C8);
  int full = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint8_t* p = pic.canvas.At(x, y);
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[2], 0);
      if (p[1] == 0xC8) full += 1;
      EXPECT_LE(p[1], 0xC8);
    }
  }
  EXPECT_GT(full, 10);
}

TEST_F(TypesetTest, DrawsNothingOutsideTheCanvas) {
  TypesetOptions options;
  options.area = {-30, -12, 60, 100};
  options.lineStep = kLineStep;
  const TypesetPage page = Typeset(face_, "Edges of the canvas clip the glyphs", options, -30, -12);
  Picture pic(50, 20);
  DrawClusters(pic.canvas, face_, page, 0, page.clusters.size(), 0xFFFFFF);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(pic.bytes[i], 0);
    EXPECT_EQ(pic.bytes[pic.bytes.size() - 1 - i], 0);
  }
  // A range past the page's end, and no face, draw nothing and stay inside.
  DrawClusters(pic.canvas, face_, page, page.clusters.size(), page.clusters.size() + 5, 0xFFFFFF);
  DrawClusters(pic.canvas, nullptr, page, 0, 3, 0xFFFFFF);
}

TEST(TypesetSettings, TextAreaAndFontScaleFromTheirHeaders) {
  struct AreaCase {
    const char* text;
    std::optional<TextArea> area;
  };
  const AreaCase areas[] = {
      {"40,300,600,460", TextArea{40, 300, 600, 460}},
      {" 40 , 300,600 ,460 ", TextArea{40, 300, 600, 460}},
      {"-5,0,+10,1", TextArea{-5, 0, 10, 1}},
      {"40,300,600", std::nullopt},
      {"40,300,600,460,1", std::nullopt},
      {"600,300,40,460", std::nullopt},
      {"40,460,600,460", std::nullopt},
      {"a,b,c,d", std::nullopt},
      {"40,300,600,4600000000", std::nullopt},
      {"40,300,600,200000", std::nullopt},
      {"40,,600,460", std::nullopt},
      {"", std::nullopt},
  };
  for (const AreaCase& c : areas) EXPECT_EQ(ParseTextArea(c.text), c.area) << c.text;
  struct ScaleCase {
    const char* text;
    std::optional<double> scale;
  };
  const ScaleCase scales[] = {
      {"0.9", 0.9},          {" 1.25 ", 1.25},        {"2", 2.0},
      {"0", std::nullopt},   {"-1", std::nullopt},    {"11", std::nullopt},
      {"nan", std::nullopt}, {"1e400", std::nullopt}, {"0.9x", std::nullopt},
  };
  for (const ScaleCase& c : scales) EXPECT_EQ(ParseFontScale(c.text), c.scale) << c.text;
  // A CS size in points at 96 dots per inch, scaled.
  EXPECT_EQ(TypesetPixelSize(18), 24);
  EXPECT_EQ(TypesetPixelSize(18, 0.9), 22);
  EXPECT_EQ(TypesetPixelSize(0), 0);
  EXPECT_EQ(TypesetPixelSize(-18), 0);
  EXPECT_EQ(TypesetPixelSize(2000000000), 0);
  EXPECT_EQ(TypesetPixelSize(18, 0.0), 0);
}

}  // namespace
}  // namespace vok::graphics

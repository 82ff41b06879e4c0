// voktool text check: the translated pages of a game made here typeset in
// the layout of their statements, a page one line too long reported at its
// PO line with a contact sheet of it, one that fits exactly passing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/image_io.h"
#include "kit_support.h"
#include "platform/fonts.h"

namespace vok::test {
namespace {

// Pages of 30-pixel lines from (40, 300); the longest original page has
// three lines, so the default text area ends at 390.
const char* const kScript =
    "&初期設定&\n"
    "CS(24,30,1,18,4)\n"
    "CPS(40,300)\n"
    "CP(一二三\n四五六\n七八九)\n"
    "CW(2)\n"
    "CP(甲)\n"
    "CW(2)\n"
    "CP(乙)\n"
    "CW(2)\n"
    "CP(丙\n丁)\n"
    "CW(1)\n"
    "CP(\n戊)\n"
    "CW(2)\n"
    "SEGS(0,100,200,0,0,180,40,0,110,210)\n"
    "SEP(1,はい,,,,R5)\n"
    // The second button's text starts further in: 50 pixels of room, where
    // the first has 170. Its caption is the only one shown.
    "SEGS(1,300,200,0,0,180,40,0,430,210)\n"
    "SEP(2,,いいえ,,,R6)\n"
    "%\n";

class TextCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileText(game_ / "RUMO.INI", "[INST_DAT]\nTITLE=" + game_.Title() + "\nINSTMODE=0\n");
    WriteFileText(game_ / "script.txt", kScript);
    ToolRun c = RunTool("script compile " + Quote((game_ / "script.txt").string()) + " -o " +
                        Quote((game_ / "script.chs").string()));
    ASSERT_EQ(c.exitCode, 0) << c.err;
    ToolRun x = RunTool("text extract " + Quote((game_ / "script.chs").string()) + " -o " +
                        Quote((game_ / "game.pot").string()));
    ASSERT_EQ(x.exitCode, 0) << x.err;
    blank_ = ReadFileText(game_ / "game.pot");
    fs::create_directories(game_ / "lang");
  }
  // The template with `translations` (msgid, msgstr as written in the PO),
  // and `header` lines added to its header, as lang/en.po.
  std::string WritePo(const std::vector<std::pair<std::string, std::string>>& translations,
                      const std::string& header = "") {
    std::string po = blank_;
    for (const auto& [id, str] : translations) {
      EXPECT_TRUE(ReplaceOnce(po, "msgid \"" + id + "\"\nmsgstr \"\"",
                              "msgid \"" + id + "\"\nmsgstr \"" + str + "\""))
          << id;
    }
    EXPECT_TRUE(ReplaceOnce(po, "charset=UTF-8\\n\"\n", "charset=UTF-8\\n\"\n" + header));
    WriteFileText(game_ / "lang" / "en.po", po);
    return po;
  }
  ToolRun Check(const std::string& options = "") {
    return RunTool("text check " + Quote(game_.Path().string()) + " --lang en --sheet " +
                   Quote(Sheet().string()) + options);
  }
  fs::path Sheet() const { return game_ / "sheet.png"; }
  // The line of the PO text on which `part` starts.
  static size_t LineOf(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    return at == std::string::npos ? 0 : std::count(text.begin(), text.begin() + at, '\n') + 1;
  }

  GameDir game_;
  std::string blank_;
};

TEST_F(TextCheck, APageThatFitsExactlyPasses) {
  // Three lines end on the area's bottom line.
  WritePo({{"甲", "one\\ntwo\\nthree"}, {"はい", "Yes"}});
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(Sheet()));
}

// An entry made for an original that has changed since is not what the
// game shows (it looks up context and original together): not measured.
TEST_F(TextCheck, AnEntryForAnOriginalThatChangedIsNotMeasured) {
  std::string po = WritePo({});
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"乙\"\nmsgstr \"\"",
                          "msgid \"旧\"\nmsgstr \"one\\ntwo\\nthree\\nfour\""));
  WriteFileText(game_ / "lang" / "en.po", po);
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(TextCheck, APageOneLineTooLongIsReportedAtItsPoLine) {
  const std::string po = WritePo({{"甲", "one\\ntwo\\nthree"}, {"乙", "one\\ntwo\\nthree\\nfour"}});
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const size_t line = LineOf(po, "msgstr \"one\\ntwo\\nthree\\nfour\"");
  ASSERT_GT(line, 0u);
  EXPECT_EQ(r.out, "lang/en.po:" + std::to_string(line) + ": page overflows by 1 lines\n");
  // The contact sheet: the page under its caption.
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(Sheet().string(), pixels, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480 + 24);
  // Text drawn in the page's lines, white on the plain background.
  int white = 0;
  for (int y = 300; y < 300 + 4 * 30; ++y) {
    for (int x = 40; x < 300; ++x) {
      const uint8_t* p = &pixels[(static_cast<size_t>(h - 1 - (24 + y)) * w + x) * 3];
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
    }
  }
  EXPECT_GT(white, 100);
}

// The contact sheet draws a translation at the size it was measured at,
// the header's font scale included.
TEST_F(TextCheck, TheSheetDrawsAtTheFontScale) {
  auto rightmostInk = [this](const std::string& header) {
    WritePo({{"乙", "one\\ntwo\\nthree\\nfour"}}, header);
    EXPECT_EQ(Check().exitCode, 1);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(formats::ReadPng(Sheet().string(), pixels, w, h));
    int right = 0;
    for (int y = 300; y < 480 && y + 24 < h; ++y) {
      for (int x = 40; x < w; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(h - 1 - (24 + y)) * w + x) * 3];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) right = std::max(right, x);
      }
    }
    return right - 40;
  };
  const int plain = rightmostInk("");
  const int doubled = rightmostInk("\"X-Vok-Font-Scale: 2\\n\"\n");
  EXPECT_GT(plain, 20);
  EXPECT_GT(doubled, plain * 3 / 2);
}

TEST_F(TextCheck, ATranslationGoesOnFromWhereTheOriginalTextLeftThePage) {
  // The page's first text stays untranslated (two lines); the second goes
  // on to a third and a fourth.
  const std::string po = WritePo({{"\"\n\"\\n\"\n\"戊", "\\nthree\\nfour"}});
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const size_t line = LineOf(po, "msgstr \"\\nthree\\nfour\"");
  EXPECT_EQ(r.out, "lang/en.po:" + std::to_string(line) + ": page overflows by 1 lines\n");
}

TEST_F(TextCheck, TheHeadersTextAreaAndFontScaleAreHonoured) {
  WritePo({{"乙", "one\\ntwo\\nthree\\nfour"}}, "\"X-Vok-Text-Area: 40,300,600,420\\n\"\n");
  ToolRun taller = Check();
  EXPECT_EQ(taller.exitCode, 0) << taller.out << taller.err;
  // Words that fit a line at the CS size and wrap onto a fourth at twice it.
  WritePo({{"甲", "one two\\nthree\\nfour"}}, "\"X-Vok-Text-Area: 40,300,160,390\\n\"\n");
  EXPECT_EQ(Check().exitCode, 0);
  WritePo({{"甲", "one two\\nthree\\nfour"}},
          "\"X-Vok-Text-Area: 40,300,160,390\\n\"\n\"X-Vok-Font-Scale: 2\\n\"\n");
  ToolRun scaled = Check();
  EXPECT_EQ(scaled.exitCode, 1);
  EXPECT_NE(scaled.out.find("page overflows by"), std::string::npos) << scaled.out;
}

TEST_F(TextCheck, TheFaceComesFromTheCommandLineThenTheHeader) {
  const std::string sans = platform::ResolveTextFace("").path;
  const std::string mono = platform::ResolveTextFace("DejaVu Sans Mono").path;
  ASSERT_NE(mono.find("DejaVuSansMono"), std::string::npos) << mono;
  // Narrow letters fit one line of 100 pixels in the proportional face,
  // not in the fixed-pitch one, which wraps them onto a fourth line.
  const std::string area = "\"X-Vok-Text-Area: 40,300,140,390\\n\"\n";
  WritePo({{"甲", "iiii iiii\\nb\\nc"}}, area);
  EXPECT_EQ(Check().exitCode, 0);
  WritePo({{"甲", "iiii iiii\\nb\\nc"}}, area + "\"X-Vok-Font: DejaVu Sans Mono\\n\"\n");
  EXPECT_EQ(Check().exitCode, 1);
  // A file of lang/ by its name there.
  fs::create_symlink(mono, game_ / "lang" / "mono.ttf");
  WritePo({{"甲", "iiii iiii\\nb\\nc"}}, area + "\"X-Vok-Font: mono.ttf\\n\"\n");
  EXPECT_EQ(Check().exitCode, 1);
  EXPECT_EQ(Check(" --latin-font " + Quote(sans)).exitCode, 0);
}

TEST_F(TextCheck, AChoiceCaptionWiderThanItsButton) {
  const std::string po = WritePo({{"はい", "Yes, with all my heart and all my soul"}});
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 1);
  const std::string where =
      "lang/en.po:" + std::to_string(LineOf(po, "msgstr \"Yes, with all")) + ": ";
  EXPECT_EQ(r.out.rfind(where + "choice caption is ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" pixels wider than its button\n"), std::string::npos) << r.out;
}

// A caption is measured against its own button, also where an empty
// caption comes before it.
TEST_F(TextCheck, ACaptionIsMeasuredInItsOwnButton) {
  const std::string po = WritePo({{"いいえ", "No, thanks"}});
  ToolRun r = Check();
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::string where =
      "lang/en.po:" + std::to_string(LineOf(po, "msgstr \"No, thanks")) + ": ";
  EXPECT_EQ(r.out.rfind(where + "choice caption is ", 0), 0u) << r.out;
}

TEST_F(TextCheck, BadArgumentsAndMissingFiles) {
  WritePo({});
  for (const std::string& args :
       {std::string("--lang ../en"), std::string("--lang"), std::string("--lang en extra"),
        std::string("--lang en --size 3")}) {
    EXPECT_EQ(RunTool("text check " + Quote(game_.Path().string()) + " " + args).exitCode, 2)
        << args;
  }
  ToolRun missing = RunTool("text check " + Quote(game_.Path().string()) + " --lang fr");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("fr.po"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace vok::test

// The text log as the text commands fill it: characters, line breaks and
// colours of CP and CPC, whole lines of CPL with their register displays,
// the pages that CW(2) ends, the 300-page limit, and the text that speech
// takes at each click wait.
#include "script/text_log.h"

#include <string>
#include <vector>

#include "formats/text.h"
#include "text_fixture.h"

namespace vok::test {
namespace {

using graphics::kWhite;
using script::LogRun;
using script::TextLogPages;

constexpr uint32_t kRed = 255, kGreen = 255 << 8;

// A page as text: lines joined by '|', runs shown as {colour:text}.
std::string Shape(const script::LogPage& page) {
  std::string out;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    if (i) out += '|';
    for (const LogRun& r : page.lines[i].runs)
      out += "{" + std::to_string(r.colour) + ":" + r.text + "}";
  }
  return out;
}

std::string Piece(uint32_t colour, const std::string& text) {
  return "{" + std::to_string(colour) + ":" + text + "}";
}

class TextLog : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    core::Input().skipActive = 1;  // the click waits pass at once
  }
};

TEST_F(TextLog, KeepsCharactersLineBreaksColoursAndPages) {
  const std::string a = Hanzi(0), b = Hanzi(1), c = Hanzi(2), d = Hanzi(3), e = Hanzi(4);
  R(5) = 42;
  LoadText("CP(" + a + b + "\r" + c + ")\nCPC(255,0,0," + d + ")\nCW(1)\nCPL(0,255,0,10,10," + e +
           "R5)\nCW(2)\nCP(" + a + ")\nCW(1)\n%");
  Run();
  const auto& pages = TextLogPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Shape(pages[0]), Piece(kWhite, a + b) + "|" + Piece(kWhite, c) + Piece(kRed, d) + "|" +
                                 Piece(kGreen, e + FullWidthDigit(4) + FullWidthDigit(2)));
  EXPECT_EQ(pages[0].characters, 4 + 3);
  EXPECT_EQ(Shape(pages[1]), Piece(kWhite, a));
  EXPECT_EQ(script::LogPageCharacters(), 1);
}

TEST_F(TextLog, RegisterDisplaysAreKeptAsTheirDigits) {
  auto digits = [](const std::string& ascii) {
    std::string out;
    for (char d : ascii) out += FullWidthDigit(d - '0');
    return out;
  };
  struct Case {
    int32_t value;
    std::string digits;
  } const cases[] = {
      {0, digits("0")},
      {1205, digits("1205")},
      {-3, digits("0")},  // negative values show a single zero
      {100000000, digits("100000000")},
      {2000000001, digits("1")},  // only the nine lowest digits are shown
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    script::ClearTextLog();
    R(7) = k.value;
    LoadText("CP(R7)\nCPL(255,255,255,0,0,R7)\n%");
    Run();
    ASSERT_EQ(TextLogPages().size(), 1u);
    EXPECT_EQ(Shape(TextLogPages()[0]), Piece(kWhite, k.digits) + "|" + Piece(kWhite, k.digits));
  }
  // A register outside R0-R1000 shows nothing (the drawing reports it).
  EXPECT_EQ(script::ExpandRegisters("R1001" + Hanzi(1)), Hanzi(1));
  // A line break ends a CPL line, as it ends the drawing.
  EXPECT_EQ(script::ExpandRegisters(Hanzi(1) + "\r" + Hanzi(2)), Hanzi(1));
}

TEST_F(TextLog, EmptyPagesAreNotKeptAndOnlyTheLast300Stay) {
  LoadText("CW(2)\nCW(2)\nCP(\r\r)\nCW(2)\n%");
  Run();
  ASSERT_EQ(TextLogPages().size(), 1u);
  EXPECT_EQ(Shape(TextLogPages()[0]), "");
  for (int k = 0; k < 305; ++k) {
    script::LogCharacter(kWhite, Hanzi(k % 10));
    script::LogWholeLine(kWhite, std::to_string(k));
    script::LogPageBreak();
  }
  const auto& pages = TextLogPages();
  ASSERT_EQ(pages.size(), script::kTextLogPages + 1);  // and the page being written
  EXPECT_EQ(Shape(pages.front()), Piece(kWhite, Hanzi(5)) + "|" + Piece(kWhite, "5"));
  EXPECT_EQ(Shape(pages[299]), Piece(kWhite, Hanzi(4)) + "|" + Piece(kWhite, "304"));
  EXPECT_TRUE(pages.back().lines.empty());
}

TEST_F(TextLog, EachClickWaitTakesTheTextTypedSinceTheLastOne) {
  const std::string a = Hanzi(0), b = Hanzi(1), c = Hanzi(2);
  LoadText("CPL(0,0,255,0,0," + c + ")\nCP(\r" + a + "\r" + b + ")\n%");
  Run();
  EXPECT_EQ(script::TakeUnspokenText(), c + "\n" + a + "\n" + b);
  EXPECT_EQ(script::TakeUnspokenText(), "");
  // CW takes it (with speech off nothing is said, but it is taken).
  LoadText("CP(" + a + ")\nCW(1)\n%");
  Run();
  EXPECT_EQ(script::TakeUnspokenText(), "");
}

// What Ctrl+C copies: the page being written, as UTF-8 with its lines
// joined by line breaks (trailing empty lines left out), and while that is
// still empty the page before it.
TEST_F(TextLog, TheCopiedPageIsTheOneBeingWrittenElseTheOneJustEnded) {
  const std::string a = Hanzi(0), b = Hanzi(1);
  auto utf8 = [](const std::string& cp936) {
    return formats::ToUtf8(formats::CodePage::Cp936, cp936);
  };
  EXPECT_EQ(script::CurrentPageText(), "");
  LoadText("CP(" + a + "\r" + b + "\r\r)\n%");
  Run();
  EXPECT_EQ(script::CurrentPageText(), utf8(a) + "\n" + utf8(b));
  script::LogPageBreak();
  EXPECT_EQ(script::CurrentPageText(), utf8(a) + "\n" + utf8(b));
  script::LogCharacter(kRed, b);
  script::LogCharacter(kWhite, a);
  EXPECT_EQ(script::CurrentPageText(), utf8(b + a));
  script::ClearTextLog();
  EXPECT_EQ(script::CurrentPageText(), "");
}

}  // namespace
}  // namespace vok::test

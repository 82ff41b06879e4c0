#include "script/script_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/script_file.h"

namespace vok::test {
namespace {

using script::CompileResult;
using script::CompileScript;

// Hex of a byte string, for readable failures.
std::string Hex(std::string_view s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (char c : s) {
    out += d[(static_cast<unsigned char>(c) >> 4)];
    out += d[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

std::string Bytes(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

bool HasMessage(const std::vector<script::CompileMessage>& list, const std::string& part,
                int line = 0, int column = 0) {
  for (const auto& m : list) {
    if (m.text.find(part) != std::string::npos && (line == 0 || m.line == line) &&
        (column == 0 || m.column == column)) {
      return true;
    }
  }
  return false;
}

// Label names in code page 932 and other text in code page 936.
const std::string kKiTei932 = Bytes("8f898afa90dd92e8");  // 初期設定
const std::string kKiTei936 = Bytes("b3f5c6dad44fb6a8");
const std::string kHScene932 = Bytes("82678356815b8393836783628376");  // Ｈシーントップ
const std::string kNiHao936 = Bytes("c4e3bac3");                       // 你好

const char* kFixture =
    "; 注释\n"
    "&初期設定&\n"
    "ST(初期設定)\n"
    "CP(你好)\n"
    "SJ(Ｈシーントップ)\n"
    "&Ｈシーントップ&\n"
    "MC(1,2,3,4,初期設定)\n"
    "RICJ(R1,=,0,初期設定)\n"
    "%\n";

TEST(Compiler, CodePagesLineEndsAndLabelRecords) {
  CompileResult r = CompileScript(kFixture);
  ASSERT_TRUE(r.Ok()) << r.errors[0].text;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0].text;
  std::string expected = "; " + Bytes("d7a2cacd") + "\r\n&" + kKiTei932 + "&\r\nST(" + kKiTei936 +
                         ")\r\nCP(" + kNiHao936 + ")\r\nSJ(" + kHScene932 + ")\r\n&" + kHScene932 +
                         "&\r\nMC(1,2,3,4," + kKiTei932 + ")\r\nRICJ(R1,=,0," + kKiTei932 +
                         ")\r\n%\r\n";
  EXPECT_EQ(Hex(r.text), Hex(expected));
  ASSERT_EQ(r.labels.size(), 2u);
  EXPECT_EQ(std::string(r.labels[0].name), kKiTei932);
  EXPECT_EQ(r.labels[0].position, static_cast<int32_t>(expected.find('&')));
  EXPECT_EQ(std::string(r.labels[1].name), kHScene932);
  EXPECT_EQ(r.labels[1].position, static_cast<int32_t>(expected.find("\n&" + kHScene932) + 1));
  // The record's padding is zero.
  for (size_t i = kKiTei932.size(); i < sizeof r.labels[0].name; ++i) {
    ASSERT_EQ(r.labels[0].name[i], 0);
  }
}

TEST(Compiler, StatementsSplitAsTheInterpreterSplitsThem) {
  // A mark inside an argument, in an unknown command's line, or in a
  // comment is no label; RCS has no action, so its line is skipped too.
  CompileResult r = CompileScript(
      "CP(a&in&b)\nFOO(x) &rest&\nRCS(&rcs&)\n;&comment&\n&real&\n"
      // SJ ended by a line break reads its argument from the next line.
      "SJ\n初期設定)\n%\n");
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_STREQ(r.labels[0].name, "real");
  EXPECT_NE(r.text.find("SJ\r\n" + kKiTei932 + ")"), std::string::npos) << Hex(r.text);
  EXPECT_TRUE(HasMessage(r.warnings, "unknown command 'FOO'", 2, 1));
  // The interpreter's name ends at a NUL byte: this is SJ, with a label.
  CompileResult nul = CompileScript(std::string("SJ\0z(初期設定)\n%", 20));
  EXPECT_EQ(Hex(nul.text), Hex(std::string("SJ\0z(", 5) + kKiTei932 + ")\r\n%"));
  EXPECT_TRUE(HasMessage(r.warnings, "unknown command 'RCS'", 3, 1));
  // Its argument begins with the line feed: no label has that name.
  EXPECT_TRUE(HasMessage(r.warnings, "\n初期設定' has no label mark", 6));
}

TEST(Compiler, DuplicateAndEmptyLabelMarks) {
  CompileResult r = CompileScript("&a&\nGS(x)\n&&\n&a&\n%");
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(r.labels[0].position, 0);
  EXPECT_TRUE(HasMessage(r.warnings, "label 'a' is marked again; the first mark, at line 1", 4, 1));
  EXPECT_TRUE(HasMessage(r.warnings, "empty label mark", 3, 1));
}

TEST(Compiler, ErrorsNameLineAndColumn) {
  struct Case {
    std::string source;
    std::string message;
    int line, column;
  };
  const std::vector<Case> cases = {
      // 简 is in code page 936, not in 932: fine as text, an error in a label.
      {"CP(简)\n&简单&\n%", "'简' has no encoding in code page 932", 2, 2},
      {"CP(ok)\nSJ(ab简)\n%", "'简' has no encoding in code page 932", 2, 6},
      {"CP(x😀)\n%", "'😀' has no encoding in code page 936", 1, 5},
      {";\té😀\n%", "'😀' has no encoding in code page 936", 1, 4},
      // Half-width katakana is one byte in the lead range.
      {"\n&aｱ&\n%", "'ｱ' cannot be used here", 2, 3},
      {"CP(" + std::string(4096, 'x') + ")\n%", "4096 bytes", 1, 4},
      {"&" + std::string(128, 'n') + "&\n%", "label name of 128 bytes", 1, 2},
      {"GS(x)\n  &open\n", "label mark not closed", 2, 3},
      {"MC(1,2,3\n", "command 'MC' not closed: the text ends in argument 3", 1, 8},
      {"%\nGS", "the text ends inside the command name 'GS'", 2, 1},
      {"CP(\xff)\n", "not valid UTF-8", 1, 4},
  };
  for (const Case& c : cases) {
    CompileResult r = CompileScript(c.source);
    EXPECT_FALSE(r.Ok()) << c.message;
    EXPECT_TRUE(HasMessage(r.errors, c.message, c.line, c.column))
        << c.message << " got: " << (r.errors.empty() ? "" : r.errors[0].text) << " at "
        << (r.errors.empty() ? 0 : r.errors[0].line) << ":"
        << (r.errors.empty() ? 0 : r.errors[0].column);
  }
  // The limits themselves are fine.
  EXPECT_TRUE(CompileScript("CP(" + std::string(4095, 'x') + ")\n%").Ok());
  EXPECT_TRUE(CompileScript("&" + std::string(127, 'n') + "&\n%").Ok());
}

TEST(Compiler, TableAndTextLimits) {
  std::string many;
  for (int i = 0; i <= script::kLabelCount; ++i) many += "&" + std::to_string(i) + "&\n";
  CompileResult r = CompileScript(many + "%");
  EXPECT_TRUE(HasMessage(r.errors, "10001 labels"));
  std::string big = ";" + std::string(4000, 'c') + "\n";
  std::string text;
  while (text.size() <= script::kScriptTextSize) text += big;
  EXPECT_TRUE(HasMessage(CompileScript(text + "%").errors, "at most 2000000 load"));
}

TEST(Compiler, WarnsOfCrLfSourcesAndAMissingEndMark) {
  CompileResult r = CompileScript("GS(a)\r\nGS(b)\n");
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.text, "GS(a)\r\r\nGS(b)\r\n");
  EXPECT_TRUE(HasMessage(r.warnings, "CR LF line ends", 1));
  EXPECT_TRUE(HasMessage(r.warnings, "no end-of-script mark"));
  // An editor's byte-order mark is dropped.
  EXPECT_EQ(CompileScript("\xEF\xBB\xBFGS(a)\n%").text, "GS(a)\r\n%");
}

// The warnings that help a game maker, each case a small script of its
// own. The two labels the program jumps to are marked in every case but
// the one about them.
TEST(Compiler, WarnsOfSingleByteTextArgumentCountsAndBuiltInLabels) {
  const std::string labels = "&初期設定&\n&Ｈシーントップ&\n";
  struct Case {
    std::string source;
    std::string warning;  // "" for none
    int line, column;
  };
  const Case cases[] = {
      // Message text is read two bytes a character.
      {"CP(Hello, world!)\n", "single-byte character 'H' in the text of 'CP'", 3, 4},
      {"CPC(255,0,0,全角 空格)\n", "single-byte character ' ' in the text of 'CPC'", 3, 15},
      {"CPL(1,2,3,4,5,第三行x)\n", "single-byte character 'x' in the text of 'CPL'", 3, 18},
      // A register display, line breaks and full-width text are fine.
      {"CP(第R20号\n下一行)\nCPC(1,2,3,R5)\n", "", 0, 0},
      // Other texts may hold ASCII.
      {"ST(Chapter 1, part 2)\nGS(bg01)\n", "", 0, 0},
      // Too few arguments run on past ')', too many end up in the last one.
      {"GE(1,2)\nGPL()\nGT(1,0)\n", "command 'GE' reads 3 arguments; this one gives fewer", 3, 1},
      {"CPC(1,2,你好)\nCW(1)\nGT(1,0)\n", "command 'CPC' reads 4 arguments; this one gives fewer",
       3, 1},
      {"GS(a,b)\n", "command 'GS' reads 1 argument; this one gives more", 3, 1},
      {"  SJ(初期設定,x)\n", "command 'SJ' reads 1 argument; this one gives more", 3, 3},
  };
  for (const Case& c : cases) {
    CompileResult r = CompileScript(labels + c.source + "%\n");
    ASSERT_TRUE(r.Ok()) << c.source << r.errors[0].text;
    if (c.warning.empty()) {
      EXPECT_TRUE(r.warnings.empty()) << c.source << ": " << r.warnings[0].text;
    } else {
      EXPECT_TRUE(HasMessage(r.warnings, c.warning, c.line, c.column))
          << c.source << (r.warnings.empty() ? "" : ": " + r.warnings[0].text);
      // One warning of a kind per statement, however far the misreading runs.
      size_t same = 0;
      for (const auto& w : r.warnings)
        same += w.text.find(c.warning.substr(0, 16)) != std::string::npos;
      EXPECT_EQ(same, 1u) << c.source;
    }
  }

  CompileResult bare = CompileScript("&初期設定&\nGS(a)\n%\n");
  EXPECT_TRUE(HasMessage(bare.warnings, "no label mark &Ｈシーントップ&"));
  EXPECT_FALSE(HasMessage(bare.warnings, "no label mark &初期設定&"));
  EXPECT_TRUE(HasMessage(CompileScript("%").warnings, "no label mark &初期設定&"));
}

TEST(Compiler, FullwidthWritesTheAsciiOfMessageTextInFullWidthForms) {
  script::CompileOptions fullwidth{true};
  // Ｈ ｉ, the ideographic space, the register display R1 kept as it is.
  CompileResult r = CompileScript("CP(Hi R1)\nCPC(1,2,3,A~)\nGS(bg)\n%", fullwidth);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(Hex(r.text), Hex("CP(" + Bytes("a3c8a3e9a1a1") + "R1)\r\nCPC(1,2,3," +
                             Bytes("a3c1a1ab") + ")\r\nGS(bg)\r\n%"));
  EXPECT_FALSE(HasMessage(r.warnings, "single-byte"));
  // Errors still point into the source as written.
  CompileResult bad = CompileScript("CP(ab😀)\n%", fullwidth);
  EXPECT_TRUE(HasMessage(bad.errors, "'😀' has no encoding in code page 936", 1, 6));

  std::string wide;
  EXPECT_EQ(script::ScanMessageText("R12R3\r\n中", &wide), std::string::npos);
  EXPECT_EQ(wide, "R12R3\r\n中");
  EXPECT_EQ(script::ScanMessageText("中R", &wide), 3u);  // R without a number
  EXPECT_EQ(wide, "中Ｒ");
}

TEST(Decompiler, CompileDecompileCompileGivesTheSameBytes) {
  using namespace std::string_literals;
  const std::vector<std::string> sources = {
      kFixture,
      "",
      "; no line end at all",
      "lone\rCR and\r\nCR LF\n\n\tGS( spaced , x )\n",
      std::string("NUL\0inside\n%\nafter the end: &late&\nCP(尾)\n"s),
      "CP(a,b\nc)\n;comment at the end",
      "&日本語のラベル&\nSJ(日本語のラベル)\nCP(中文和かな)\n%",
  };
  for (const std::string& src : sources) {
    CompileResult first = CompileScript(src);
    ASSERT_TRUE(first.Ok()) << src;
    script::DecompileResult d = script::DecompileScript(first.text, first.labels);
    ASSERT_TRUE(d.Ok()) << src;
    EXPECT_TRUE(d.warnings.empty()) << src << ": " << d.warnings[0].text;
    CompileResult again = CompileScript(d.source);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(Hex(again.text), Hex(first.text)) << src;
    ASSERT_EQ(again.labels.size(), first.labels.size());
    for (size_t i = 0; i < first.labels.size(); ++i) {
      EXPECT_EQ(std::memcmp(&again.labels[i], &first.labels[i], sizeof(script::LabelRecord)), 0);
    }
    // And through the file format.
    std::string f1, f2;
    ASSERT_TRUE(script::BuildScriptFile(first.labels, first.text, "kVoK7s", f1));
    ASSERT_TRUE(script::BuildScriptFile(again.labels, again.text, "kVoK7s", f2));
    EXPECT_EQ(f1, f2);
  }
  EXPECT_EQ(
      script::DecompileScript(CompileScript(kFixture).text, CompileScript(kFixture).labels).source,
      kFixture);
}

TEST(Decompiler, ForeignTextsAreDecompiledWithWarnings) {
  // A lead byte whose partner is the closing parenthesis does not decode.
  script::DecompileResult bad = script::DecompileScript("GS(a)\r\nCP(\x81)\r\n%", {});
  EXPECT_FALSE(bad.Ok());
  EXPECT_TRUE(HasMessage(bad.errors, "offset 10 of the text do not decode in code page 936", 2));

  // A table that the compiler would not write (a record of no mark).
  script::LabelRecord extra{};
  std::memcpy(extra.name, "ghost", 5);
  CompileResult r = CompileScript("&a&\n%");
  std::vector<script::LabelRecord> labels = r.labels;
  labels.push_back(extra);
  script::DecompileResult d = script::DecompileScript(r.text, labels);
  EXPECT_TRUE(d.Ok());
  EXPECT_TRUE(HasMessage(d.warnings, "different label table, from record 1"));

  // LF without CR comes back as CR LF.
  script::DecompileResult lf = script::DecompileScript("GS(a)\n%", {});
  EXPECT_TRUE(HasMessage(lf.warnings, "different text, from byte 5"));
}

}  // namespace
}  // namespace vok::test

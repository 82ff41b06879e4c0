// voktool check on a whole game directory: the demo as built passes, and a
// small game with one of each fault has each found once, at its line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "e2e/picture_support.h"
#include "e2e/wav_support.h"
#include "kit_support.h"
#include "resources/builtin.h"
#include "script/script_file.h"

namespace vok::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Check, TheDemoAsBuiltHasNoProblems) {
  GameDir game;
  ASSERT_EQ(RunTool("demo build " + Quote(game.Path().string())).exitCode, 0);
  ToolRun r = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no problems found"), std::string::npos) << r.err;
}

// A game that would play: the two built-in labels, a picture in the pack,
// one loose, music beside the script and an effect in wave/.
void MakeGoodGame(const GameDir& game, const std::string& extraScript, bool endMark = true) {
  game.WriteIni("INSTMODE=0\nEXEFILE=.\n");
  std::filesystem::create_directories(game / "pictures");
  Picture(640, 480, 10, 20, 30).Save(game / "pictures" / "bg1.bmp");
  Picture(640, 480, 10, 20, 30).Save(game / "pictures" / "ev_01a.bmp");
  Picture(640, 480, 1, 2, 3).Save(game / "nowload.bmp");
  Picture(64, 48, 5, 5, 5).Save(game / "Loose1.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  const std::string wav = Wav(22050, 1, std::vector<int16_t>(2205, 100));
  WriteFileText(game / "B01.wav", wav);
  WriteFileText(game / "wave" / "S01.wav", wav);
  RunResult c = game.CompileScript(
      "&初期設定&\n"
      "GS(BG1)\n"        // letter case does not matter
      "DGS(2,loose1)\n"  // a loose picture
      "PWB(0,B01.wav,1,0,100,2,0)\n"
      "PW(1,S01.wav,1,0,100,0)\n"
      "PW(1,gone.wav,3,0,100,0)\n"  // a stop opens no file
      "SJ(初期設定)\n"
      "&Ｈシーントップ&\n" +
      extraScript + (endMark ? "%\n" : ""));
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

TEST(Check, AGameThatPlaysHasNoProblems) {
  GameDir good;
  MakeGoodGame(good, "");
  ToolRun clean = RunTool("check " + Quote(good.Path().string()));
  EXPECT_EQ(clean.exitCode, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
}

TEST(Check, EachFaultIsFoundOnceAtItsLine) {
  GameDir game;
  MakeGoodGame(game,
               "GS(nosuchbg)\n"             // line 9
               "GM(bg1,nomask,0,640)\n"     // line 10
               "SJ(存在しない)\n"           // line 11
               "PW(2,S02.wav,1,0,100,0)\n"  // line 12
               "PW(2,S03.wav,4,3,100,0)\n"  // line 13
               "RICJ(R1,=,0,存在しない)\n"  // line 14
               "ZCGF(1,0)\n"                // line 15: ev_01a is in the pack
               "ZCGF(1,2)\n",               // line 16: ev_01c is not
               false);
  // An 8-bit file and a 48 kHz one are refused formats.
  std::string eightBit = Wav(22050, 1, {1, 2, 3});
  eightBit[34] = 8;
  WriteFileText(game / "wave" / "S03.wav", eightBit);
  std::string fast = Wav(48000, 2, {1, 2});
  fast[24] = static_cast<char>(48000 & 0xFF);
  WriteFileText(game / "B01.wav", fast);
  std::filesystem::remove(game / "nowload.bmp");
  // A FIFO in a sound's place is no file the player opens: reported as
  // missing, and the check does not wait on it for a writer.
  ASSERT_EQ(mkfifo((game / "wave" / "S02.wav").c_str(), 0600), 0);

  ToolRun r = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(r.exitCode, 1);
  const std::string script = (game / "script.chs").string();
  const struct {
    std::string line;
  } expected[] = {
      {script + ":13: PW: the sound 'S03.wav' ("},
      {script + ":9: GS: the picture 'nosuchbg' is neither in the pack nor beside it"},
      {script + ":10: GM: the picture 'nomask' is neither in the pack nor beside it"},
      {script + ":11: SJ: jump to the label '存在しない', which the script does not mark"},
      {script + ":12: PW: the sound 'S02.wav' is missing"},
      {script + ":14: RICJ: jump to the label '存在しない'"},
      {script + ":16: ZCGF: the CG picture 'ev_01c' that this marks as seen"},
      {"wave/S03.wav) is in a format the player does not take: format 1, 1 channels, 22050 Hz, "
       "8 bits; the player takes 16-bit PCM"},
      {script + ":4: PWB: the sound 'B01.wav' ("},
      {"B01.wav) is in a format the player does not take: format 1, 2 channels, 48000 Hz, 16 "
       "bits"},
      {"nowload.gr: the loading picture nowload (.bmp or .gr) is missing"},
      {script + ": no end mark '%'"},
  };
  for (const auto& e : expected) EXPECT_EQ(Count(r.out, e.line), 1u) << e.line << "\n" << r.out;
  // Nothing else: one line for each of the ten faults.
  EXPECT_EQ(Count(r.out, "\n"), 10u) << r.out;
  EXPECT_NE(r.err.find("10 problems"), std::string::npos) << r.err;
}

TEST(Check, BuiltInLabelsTheLoadingPictureAndNoGame) {
  // Without the built-in labels, and with nowload only in the pack.
  GameDir bare;
  bare.WriteIni("INSTMODE=0\n");
  std::filesystem::create_directories(bare / "pictures");
  Picture(640, 480).Save(bare / "pictures" / "nowload.bmp");
  ASSERT_EQ(bare.BuildPack().exitCode, 0);
  ASSERT_EQ(bare.CompileScript("GS(nowload)\n%\n").exitCode, 0);
  ToolRun b = RunTool("check " + Quote(bare.Path().string()));
  EXPECT_EQ(b.exitCode, 1);
  EXPECT_EQ(Count(b.out, "the label 初期設定 is missing"), 1u) << b.out;
  EXPECT_EQ(Count(b.out, "the label Ｈシーントップ is missing"), 1u) << b.out;
  EXPECT_EQ(Count(b.out, "the loading picture is only in the pack"), 1u) << b.out;
  EXPECT_EQ(Count(b.out, "GS:"), 0u) << b.out;

  // No game at all.
  ToolRun none = RunTool("check " + Quote((bare / "nothing").string()));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("RUMO.INI: missing"), std::string::npos) << none.out;
  EXPECT_EQ(RunTool("check").exitCode, 2);
}

// A damaged label record whose 132 name bytes hold no NUL is no label (a
// jump never finds it): the check reads no further than the record.
TEST(Check, ALabelRecordWithoutItsNulIsReadNoFurther) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  script::LabelRecord record{};
  std::memset(record.name, 'A', sizeof record.name);
  record.position = 0x01010101;  // no NUL in its bytes either
  std::string file;
  ASSERT_TRUE(
      script::BuildScriptFile({record}, "STW(100)\r\n%", resources::kDefaultScriptKey, file));
  WriteFileText(game / "script.chs", file);
  ToolRun r = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(Count(r.out, "the label 初期設定 is missing"), 1u) << r.out;
  EXPECT_EQ(r.out.find(std::string(132, 'A')), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vok::test

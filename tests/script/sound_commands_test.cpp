// What PW, PWB and PT record and pass on, with the player not started (its
// commands then fail, which the tests see as the commands' own reports).
#include <string>

#include "script_fixture.h"

namespace vok::test {
namespace {

class SoundCommands : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    state::SystemData& sd = state::Store().systemData;
    sd.MusicOn = 1;
    sd.VoiceOn = 1;
    sd.EffectsOn = 1;
  }
  state::SoundRecord& Rec() { return Live().soundRecord; }
};

TEST_F(SoundCommands, SwitchedOffVoiceStillSleepsAndRecords) {
  state::Store().systemData.VoiceOn = 0;
  Load("TS(0)\nPW(1,v001.wav,1,0,80,2)\nTG(0,R1)\n%");
  Run();
  EXPECT_EQ(R(1), 202);  // TS's statement end, 200 ms, PW's statement end
  EXPECT_EQ(Rec().states[1], 1);
  EXPECT_STREQ(Rec().names[1], "v001.wav");
  EXPECT_EQ(Rec().volumes[1], 80);
  EXPECT_EQ(Rec().loops[1], 2);
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});  // nothing was played
}

TEST_F(SoundCommands, OneShotSoundsNeverKeepAName) {
  state::Store().systemData.EffectsOn = 0;
  std::strcpy(Rec().names[2], "Bold.wav");
  Load("PW(2,SE01.wav,1,0,100,0)\n%");
  Run();
  EXPECT_EQ(Rec().states[2], 1);
  EXPECT_STREQ(Rec().names[2], "Bold.wav");
}

TEST_F(SoundCommands, RecordTableByCommand) {
  struct Case {
    int command;
    int state;
    bool named;
  };
  for (Case c : {Case{1, 1, true}, Case{4, 1, true}, Case{2, 2, true}, Case{3, 3, false},
                 Case{5, 3, false}, Case{9, 7, true}}) {
    SetUp();
    state::Store().systemData.MusicOn = 0;
    Rec().states[0] = 7;
    std::strcpy(Rec().names[0], "B01.wav");
    Load("PWB(0,B01.wav," + std::to_string(c.command) + ",3,90,2,4410)\n%");
    Run();
    EXPECT_EQ(Rec().states[0], c.state) << c.command;
    EXPECT_EQ(std::string(Rec().names[0]), c.named ? "B01.wav" : "") << c.command;
    EXPECT_EQ(Rec().loopStarts[0], 4410);
  }
}

TEST_F(SoundCommands, FastForwardDropsFadesAndReportsUnknownCommands) {
  core::Input().skipActive = 1;
  state::Store().systemData.MusicOn = 0;
  Load("PWB(3,B01.wav,7,0,100,0,0)\nPWB(3,B01.wav,5,3,100,2,0)\n%");
  Run();
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Ｗａｖｅ播放处理异常", "剧本结束"}));
  EXPECT_EQ(Rec().states[3], 3);  // recorded as written: a fade-out
}

TEST_F(SoundCommands, FailuresOfThePlayerAreReported) {
  Load("PW(0,x.wav,1,0,100,0)\nPWB(0,B01.wav,1,0,100,0,0)\n%");
  Run();
  // The player says why (no such file), then the command says it failed.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"无法打开播放用x.wav", "PW命令が失敗しました",
                                                 "无法打开播放用B01.wav", "PWB命令が失敗しました",
                                                 "剧本结束"}));
}

TEST_F(SoundCommands, ElapsedNeedsARegisterAndChannelsStayInTheirRecord) {
  state::Store().systemData.MusicOn = 0;
  Load("PT(0,5)\nPT(0,R7)\nPWB(4,B01.wav,1,0,100,2,0)\n%");
  R(7) = 99;
  Run();
  EXPECT_EQ(R(7), 0);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"PT()命令の第二引数がレジスタではありません",
                                                 "PWB()命令のチャンネル番号 4 は範囲外です (0～3)",
                                                 "剧本结束"}));
}

}  // namespace
}  // namespace vok::test

// The scene replay and its command ZHSS: which buttons light and react,
// where a choice moves the script, the flags it leaves, the back button's
// page left on the display, closing and missing labels.
#include "screens/scene_replay.h"

#include "gallery_fixture.h"
#include "screens/sheet_layout.h"

namespace vok::test {
namespace {

using screens::SceneReplay;

// "初期設定" in code page 932.
const std::string kStart = "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8";

class SceneReplayTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    Flat("hmode01");
    Flat("hmode02");
    std::vector<std::pair<int, Box>> regions;
    for (int n = 1; n <= 11; ++n) regions.push_back({10 * n, GridBox(n)});
    regions.push_back({120, kBackBox});
    Map("hmode03", regions);
    screens::ReturnToExtras() = 0;
  }
  void TearDown() override {
    sound::WaveShutdown();
    ExtrasTest::TearDown();
  }
  // A script with every label of the screen but the one left out; label k
  // (0 to 11 in the table's order) sets R(10 + k), and runs on into the
  // labels after it.
  void Script(const std::string& without = "") {
    std::string text = "ZHSS(0)\nRIC(R1,=,1)\n";
    int k = 0;
    for (const std::string& l :
         {std::string("40"), std::string("41"), std::string("49A"), std::string("197B"),
          std::string("054"), std::string("194"), std::string("210"), std::string("300"),
          std::string("72"), std::string("86"), std::string("306"), kStart})
      if (l != without) text += "&" + l + "&\nRIC(R" + std::to_string(10 + k++) + ",=,1)\n";
    Fresh(text);
  }
  int32_t LabelPosition(const std::string& name) {
    for (const script::LabelRecord& r : script::ScriptData().labels)
      if (name == r.name) return r.position;
    ADD_FAILURE() << "no label " << name;
    return -1;
  }
  Pixels Page(int lit) { return Lit(P("hmode01"), P("hmode02"), P("hmode03"), lit); }
};

TEST_F(SceneReplayTest, WithNoSceneUnlockedOnlyTheBackButtonLightsAndReacts) {
  Script();
  Live().position = 3;
  Pixels overScene, afterPress, overBack;
  HoverAt(5, GridBox(1));
  ShotAt(10, overScene);
  ClickAt(20, GridBox(1));
  ShotAt(30, afterPress);
  HoverAt(40, kBackBox);
  ShotAt(50, overBack);
  ClickAt(60, kBackBox);
  EXPECT_EQ(SceneReplay(), screens::kReplayBack);
  EXPECT_EQ(overScene, P("hmode01"));
  EXPECT_EQ(afterPress, P("hmode01"));
  EXPECT_EQ(overBack, Page(120));
  // The back button: the story's start label, the page left up.
  EXPECT_EQ(Live().position, LabelPosition(kStart));
  EXPECT_EQ(std::string(Live().labelName), kStart);
  EXPECT_EQ(script::ReplayActive(), 0);
  EXPECT_EQ(screens::ReturnToExtras(), 1);
  EXPECT_EQ(Pixels::Window(), Page(120));
  EXPECT_EQ(Pixels(Canvases().work), P("hmode01"));
  EXPECT_EQ(Pixels(Canvases().background), P("hmode01"));
}

TEST_F(SceneReplayTest, ChoosingASceneMovesTheScriptStopsTheSoundAndRevealsTheCaller) {
  platform::CloseAudioBackend();
  sound::WaveInit();
  sound::WaveSetDirectory("");
  WriteWav("v.wav");
  ASSERT_EQ(sound::WaveCommand("v.wav", 0, sound::WAVE_PLAY, 0, 50, 0, 1), 1);
  ASSERT_EQ(sound::WaveCommand("v.wav", 3, sound::WAVE_PLAY, 0, 50, 0, 1), 1);
  Script();
  Sd().SceneFlagTable[4] = 1;
  Sd().TransitionStyle = 1;
  Pixels lit;
  HoverAt(420, GridBox(4));
  ShotAt(430, lit);
  ClickAt(440, GridBox(4));
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(SceneReplay(), screens::kReplaySceneChosen);
  EXPECT_GE(platform::TickCount() - start, 2u * 8 * 51);
  EXPECT_EQ(lit, Page(40));
  EXPECT_EQ(Live().position, LabelPosition("197B"));
  EXPECT_EQ(std::string(Live().labelName), "197B");
  EXPECT_EQ(script::ReplayActive(), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sound::WaveGetState(k), sound::WAVE_STOP);
  ExpectCallerCanvasesBack();
  EXPECT_EQ(Pixels::Window(), background_);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(SceneReplayTest, LockedScenesWearTheSheetsLockedLookOverTheirButtons) {
  // Buttons as large as the piece, scene 2 unlocked; the sheet holds the
  // locked look (red) on the key colour, its bottom-left pixel keyed. Only a
  // game that asks for the piece (REPLAYLOCKED=1) gets it: without, the page
  // is hmode01 as it stands, whatever the sheet holds there.
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    resources::Settings().replayLockedPiece = asked;
    std::vector<std::pair<int, Box>> regions;
    for (int n = 1; n <= 3; ++n) regions.push_back({10 * n, Box{20 + 150 * (n - 1), 60, 130, 60}});
    regions.push_back({120, kBackBox});
    Map("hmode03", regions);
    const screens::sheet::SheetPiece& piece = screens::sheet::kReplayLocked;
    const Bgr key{255, 0, 255}, red{0, 0, 200};
    Pixels sheet(1280, 960, key);
    sheet.Rect(piece.sheetX, piece.sheetY, piece.width, piece.height, red);
    sheet.Set(piece.sheetX, piece.sheetY + piece.height - 1, key);
    sheet.Into(Canvases().sheet);
    Script();
    Sd().SceneFlagTable[2] = 1;
    ClickAt(10, kBackBox);
    EXPECT_EQ(SceneReplay(), screens::kReplayBack);
    const Pixels page(Canvases().work), plain = P("hmode01");
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      const int x = 20 + 150 * (n - 1);
      const bool locked = asked && n != 2;
      EXPECT_EQ(page.Get(x, 60), locked ? red : plain.Get(x, 60));
      EXPECT_EQ(page.Get(x + 129, 119), locked ? red : plain.Get(x + 129, 119));
      EXPECT_EQ(page.Get(x, 119), plain.Get(x, 119));  // the key stays the page's
      EXPECT_EQ(page.Get(x + 130, 60), plain.Get(x + 130, 60));
    }
    // The back button and the rest of the page are the page's own.
    EXPECT_EQ(page.Get(kBackBox.x, kBackBox.y), plain.Get(kBackBox.x, kBackBox.y));
    EXPECT_EQ(page.Get(10, 300), plain.Get(10, 300));
    if (!asked) {
      EXPECT_EQ(page, plain);
    }
  }
}

TEST_F(SceneReplayTest, EveryButtonLeadsToItsLabel) {
  const char* labels[] = {"40", "41", "49A", "197B", "054", "194", "210", "300", "72", "86", "306"};
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::string(screens::ReplayLabelOfRegion(10 * n)), labels[n - 1]);
  }
  EXPECT_EQ(std::string(screens::ReplayLabelOfRegion(120)), kStart);
  for (int r : {0, 5, 130, 255}) EXPECT_EQ(screens::ReplayLabelOfRegion(r), nullptr);
}

TEST_F(SceneReplayTest, AMissingLabelIsReportedAndThePositionStays) {
  Script("40");
  Sd().SceneFlagTable[1] = 1;
  Live().position = 7;
  ClickAt(10, GridBox(1));
  EXPECT_EQ(SceneReplay(), screens::kReplaySceneChosen);
  EXPECT_EQ(Live().position, 7);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], " 不存在剧本编号 40 ");
}

TEST_F(SceneReplayTest, ClosingOrNoMemoryReturns255AndLeavesThePosition) {
  Script();
  Sd().SceneFlagTable[2] = 1;
  Live().position = 9;
  HoverAt(5, GridBox(2));
  QuitAt(20);
  EXPECT_EQ(SceneReplay(), screens::kReplayClosing);
  EXPECT_EQ(Live().position, 9);
  EXPECT_EQ(script::ReplayActive(), 0);
  ExpectCallerCanvasesBack();

  SetUp();
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(SceneReplay(), screens::kReplayClosing);
  platform::InjectAllocFailures(0, 0);
  EXPECT_EQ(screens::ReturnToExtras(), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建内存");
  EXPECT_EQ(Pixels(Canvases().screen), screen_);
  EXPECT_EQ(Pixels(Canvases().work), work_);
}

TEST_F(SceneReplayTest, ZhssGoesOnAtTheChosenSceneOrEndsTheThread) {
  // A chosen scene: the statement after ZHSS is skipped, the scene's label
  // (the fourth) is where the script goes on.
  Script();
  Sd().SceneFlagTable[4] = 1;
  ClickAt(10, GridBox(4));
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(R(12), 0);
  EXPECT_EQ(R(13), 1);

  // The back button: on at the start label, the last.
  SetUp();
  Script();
  ClickAt(10, kBackBox);
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(R(20), 0);
  EXPECT_EQ(R(21), 1);

  // Closing: the thread ends.
  SetUp();
  Script();
  QuitAt(10);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(R(21), 0);
}

}  // namespace
}  // namespace vok::test

// EFM and EMOV in the statement loop with the item and map screens: what
// each hands its screen and how the screens' answers end or continue the
// script.
#include <gtest/gtest.h>

#include <cstring>

#include "script/scene_fixture.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

class ItemMapCommandsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    script::ResetTextCommands();
    state::Store().systemData.TransitionStyle = 2;
    Pixels map(640, 480);
    map.Rect(194, 288, 318, 64, {30, 0, 0});  // page 1, region 30: value 2
    WritePicture("map_01a", Pixels(640, 480, {1, 2, 3}));
    WritePicture("map_01b", Pixels(640, 480, {4, 5, 6}));
    WritePicture("map_01c", map);
    WritePicture("chip_01", Pixels());
    WritePicture("chip_02", Pixels());
    Live().mapWord = 1;
  }
  void TearDown() override {
    core::QuitRequested() = 0;
    SceneTest::TearDown();
  }
  static void ClickAt(uint32_t ms, int x, int y) {
    At(ms, [x, y] { Click(x, y); });
  }
};

TEST_F(ItemMapCommandsTest, EmovHandsTheScreenTheRegisterNumber) {
  R(7) = 3;
  R(3) = 55;
  core::Input().autoSkip = 1;
  ClickAt(10, 300, 300);
  EXPECT_EQ(RunScript("EMOV(R7)\nRIC(R8,=,1)"), 3);  // with the end marker
  EXPECT_EQ(R(7), 2);
  EXPECT_EQ(R(3), 55);
  EXPECT_EQ(R(8), 1);
  EXPECT_EQ(core::Input().autoSkip, 0);
  ASSERT_EQ(Reports().size(), 1u);  // only the end of the script
  EXPECT_EQ(Reports()[0], "剧本结束");
}

TEST_F(ItemMapCommandsTest, EmovWithAConstantIsReportedAndConverted) {
  ClickAt(10, 300, 300);
  EXPECT_EQ(RunScript("EMOV(9)"), 2);
  EXPECT_EQ(R(9), 2);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0],
            "EMOV()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
}

TEST_F(ItemMapCommandsTest, EmovEndsTheThreadWhenTheMapCannotOpen) {
  Live().mapWord = 9;
  EXPECT_EQ(RunScript("EMOV(R1)\nRIC(R2,=,1)"), -1);
  EXPECT_EQ(R(2), 0);
}

TEST_F(ItemMapCommandsTest, EfmRunsTheItemScreenWithItsFirstArgument) {
  R(5) = 1;  // allowFewer from a register
  core::Input().autoSkip = 1;
  ClickAt(10, 320, 410);  // confirm, enabled with allowFewer
  ClickAt(30, 288, 253);  // yes
  EXPECT_EQ(RunScript("EFM(R5,0,0,0,0,0,0,0,0,0)\nRIC(R8,=,1)"), 3);
  EXPECT_EQ(R(8), 1);
  EXPECT_EQ(Live().itemCommandWords[0], 255);
  EXPECT_EQ(core::Input().autoSkip, 0);

  // With allowFewer 0 and no items the screen can only be closed.
  At(50, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(RunScript("EFM(0,0,0,0,0,0,0,0,0,0)\nRIC(R9,=,1)"), -1);
  EXPECT_EQ(R(9), 0);
}

}  // namespace
}  // namespace vok::test

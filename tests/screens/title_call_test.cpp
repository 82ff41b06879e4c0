// ZTIT with the title screen itself: where the story goes on after a new
// game and after a load, and the end of the thread with the title.
#include <gtest/gtest.h>

#include "save/save_file.h"
#include "screens/title_fixture.h"
#include "script/step_back.h"
#include "script/text_log.h"

namespace vok::test {
namespace {

// ZTIT with the title screen itself.
class TitleCall : public TitleTest {};

TEST_F(TitleCall, GoesOnAfterANewGameAndAtTheRestoredPositionAfterALoad) {
  const std::string text = "ZTIT()\nRIC(R5,=,7)\n%\nRIC(R6,=,9)\n";
  core::Input().autoSkip = 1;
  R(30) = 3;
  ClickAt(10, kNewGame);
  Load(text);
  Run();
  EXPECT_EQ(core::Input().autoSkip, 0);
  EXPECT_EQ(R(30), 0);
  EXPECT_EQ(R(5), 7);
  EXPECT_EQ(R(6), 0);

  SetUp();
  WriteScenePictures();
  state::SceneState record = SceneRecord();
  record.position = static_cast<int32_t>(text.find("RIC(R6") + 3);  // after three CRs
  state::Store().slots[state::kResumeSlot] = record;
  ClickAt(10, kContinue);
  Load(text);
  Run();
  EXPECT_EQ(R(5), 0);
  EXPECT_EQ(R(6), 9);
  EXPECT_EQ(R(11), 12);  // the record's registers
}

TEST_F(TitleCall, ANewGameStartsWithAnEmptyTextLog) {
  script::LogWholeLine(0, "AB");
  script::LogPageBreak();
  script::LogWholeLine(0, "CD");
  ClickAt(10, kNewGame);
  Load("ZTIT()\nRIC(R5,=,7)\n%");
  Run();
  ASSERT_EQ(R(5), 7);
  int characters = 0;
  for (const script::LogPage& page : script::TextLogPages()) characters += page.characters;
  EXPECT_EQ(characters, 0);
}

// A step back never reaches across the title: the pages read before it
// belong to the game left there.
TEST_F(TitleCall, ANewGameKeepsNoStepsBack) {
  for (int page = 1; page <= 3; ++page) {
    R(5) = page;
    save::TakeCheckpoint();
    script::NoteClickWait();
  }
  ASSERT_EQ(script::StepCount(), 3);
  ClickAt(10, kNewGame);
  Load("ZTIT()\nRIC(R5,=,7)\n%");
  Run();
  ASSERT_EQ(R(5), 7);
  EXPECT_EQ(script::StepCount(), 0);
}

TEST_F(TitleCall, EndsTheThreadWhenTheTitleEnds) {
  At(20, [] { core::QuitRequested() = 1; });
  Load("ZTIT()\nRIC(R5,=,7)\n%");
  EXPECT_EQ(script::ExecuteStatement(), script::Flow::EndThread);
  core::QuitRequested() = 0;
  EXPECT_EQ(R(5), 0);
}

}  // namespace
}  // namespace vok::test

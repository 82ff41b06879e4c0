// The ring of steps back, in-process: what a click wait and a choice put
// in it, how far back it reaches, what a step back restores, when the
// later steps are kept and when they are dropped, and what keeps it empty.
#include "script/step_back.h"

#include "core/comfort.h"
#include "platform/window.h"
#include "restore_fixture.h"
#include "save/save_file.h"
#include "script/quick_saves.h"
#include "script/screens_above.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

using state::Store;

class StepBack : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Store().systemData.TransitionStyle = 2;  // a cut: no transition to wait for
    WriteScenePictures();
    Live() = SceneRecord();
  }

  // The story reaches a click wait with R5 = page, its text typed to the
  // cursor's place.
  void Wait(int page) {
    Live().registers[5] = page;
    Live().cursorX = 100 + page;
    Live().cursorY = 320;
    save::TakeCheckpoint();
    script::NoteClickWait();
  }
  // A choice is taken on the way: R6 = button.
  void Choose(int button) {
    Live().registers[6] = button;
    script::NoteChoiceTaken();
  }
  // A key pressed in the click wait, and the wait's pass over it.
  int Press(int32_t key) {
    const core::StepKeyScope scope;
    EXPECT_TRUE(core::LatchStepKey(key));
    return script::ServeStepKeys();
  }
};

TEST_F(StepBack, AStepBackBringsTheSceneOfTwoWaitsBackThroughTheRestore) {
  for (int page = 1; page <= 4; ++page) Wait(page);
  ASSERT_EQ(script::StepIndex(), 3);
  // At page 4's wait: the checkpoint of page 2's wait plays page 3 again.
  EXPECT_EQ(Press(platform::kKeyLeft), script::StepResult::Replaced);
  EXPECT_EQ(Live().registers[5], 2);
  EXPECT_EQ(Live().cursorX, Live().textLeft);  // as a load leaves it
  EXPECT_EQ(Store().slots[state::kCheckpointSlot].registers[5], 2);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
  EXPECT_EQ(Pixels::Window(), ExpectedScene());
  EXPECT_EQ(script::StepIndex(), 1);
}

TEST_F(StepBack, TheRingReachesAHundredPagesBackAndNoFurther) {
  for (int page = 1; page <= 150; ++page) Wait(page);
  EXPECT_EQ(script::StepCount(), 102);
  EXPECT_EQ(script::StepBytes(), 102 * sizeof(state::SceneState));
  for (int back = 1; back <= script::kStepBackPages; ++back) {
    SCOPED_TRACE(back);
    // At page 151 - back's wait: page 150 - back comes back.
    ASSERT_EQ(Press(platform::kKeyBackspace), script::StepResult::Replaced);
    EXPECT_EQ(Live().registers[5], 149 - back);
    Wait(150 - back);  // the page played again reaches its wait
  }
  EXPECT_EQ(Live().registers[5], 50);
  EXPECT_EQ(Press(platform::kKeyShiftWheelUp), script::StepResult::GoOn);
  EXPECT_EQ(Live().registers[5], 50);
  // Every later step held: Right goes on to the last page.
  for (int page = 51; page <= 150; ++page) {
    ASSERT_EQ(Press(platform::kKeyRight), script::StepResult::Forward) << page;
    Wait(page);
  }
  EXPECT_EQ(Press(platform::kKeyRight), script::StepResult::GoOn);
  EXPECT_EQ(script::StepCount(), 102);
}

TEST_F(StepBack, ALaterStepIsKeptWhileTheStoryComesBackToIt) {
  struct Case {
    const char* what;
    int again;    // the page the story reaches after the step back
    int forward;  // what Right answers there
    int count;    // the steps the ring then holds
  };
  const Case cases[] = {
      {"the same page", 3, script::StepResult::Forward, 4},
      {"another page", 7, script::StepResult::GoOn, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script::ClearSteps();
    for (int page = 1; page <= 4; ++page) Wait(page);
    ASSERT_EQ(Press(platform::kKeyLeft), script::StepResult::Replaced);
    Wait(c.again);
    EXPECT_EQ(Press(platform::kKeyRight), c.forward);
    EXPECT_EQ(script::StepCount(), c.count);
  }
}

TEST_F(StepBack, APageAfterAChoiceComesBackWithoutTheChoice) {
  Wait(1);
  Wait(2);
  Choose(1);
  Wait(3);
  Wait(4);
  // Back from page 4: page 3 from the scene as the choice left it.
  ASSERT_EQ(Press(platform::kKeyLeft), script::StepResult::Replaced);
  EXPECT_EQ(Live().registers[5], 2);
  EXPECT_EQ(Live().registers[6], 1);
  Wait(3);
  // Back from page 3: page 2, and the choice is asked again; the other
  // button drops what the first one led to.
  ASSERT_EQ(Press(platform::kKeyLeft), script::StepResult::Replaced);
  EXPECT_EQ(Live().registers[5], 1);
  Live().registers[6] = 0;
  Wait(2);
  Choose(2);
  EXPECT_EQ(script::StepCount(), 3);
  Wait(5);
  EXPECT_EQ(Press(platform::kKeyRight), script::StepResult::GoOn);
}

TEST_F(StepBack, NothingIsKeptOrRestoredAcrossWhatEmptiesTheRing) {
  struct Case {
    const char* what;
    void (*before)();   // before the waits
    void (*between)();  // after the third wait
  };
  const Case cases[] = {
      {"the system menu", [] {}, [] { script::OpenSystemMenu(); }},
      {"switched off", [] { core::ComfortConfig().stepBack = false; }, [] {}},
      {"a scene replayed", [] { script::ReplayActive() = 1; }, [] {}},
      {"the save browser (which may load another game)", [] {},
       [] {
         script::Screens().saveBrowser = [] { return int{script::ScreenResult::GoOn}; };
         core::Comfort().quickKeys.fetch_or(core::kSaveBrowserKey);
         script::ServeQuickSaves();
         script::Screens().saveBrowser = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script::ClearSteps();
    core::ComfortConfig().stepBack = true;
    script::ReplayActive() = 0;
    c.before();
    Wait(1);
    Wait(2);
    Wait(3);
    c.between();
    Wait(4);
    Wait(5);
    EXPECT_EQ(Press(platform::kKeyLeft), script::StepResult::GoOn);
    EXPECT_EQ(Live().registers[5], 5);
  }
}

TEST_F(StepBack, KeysAreLatchedOnlyInAClickWait) {
  for (int page = 1; page <= 3; ++page) Wait(page);
  EXPECT_TRUE(core::LatchStepKey(platform::kKeyLeft));  // ours, but no wait serves it
  EXPECT_FALSE(core::LatchStepKey(platform::kKeyUp));
  const core::StepKeyScope scope;
  EXPECT_EQ(script::ServeStepKeys(), script::StepResult::GoOn);
  // Over the text log the keys are the log's, and Shift+wheel up is the
  // wheel's notch.
  core::Comfort().logOpen = 1;
  EXPECT_TRUE(core::LatchStepKey(platform::kKeyLeft));
  EXPECT_TRUE(core::LatchStepKey(platform::kKeyShiftWheelUp));
  EXPECT_EQ(core::TakeWheelUp(), 1);
  core::Comfort().logOpen = 0;
  EXPECT_EQ(script::ServeStepKeys(), script::StepResult::GoOn);
  EXPECT_EQ(Live().registers[5], 3);
}

}  // namespace
}  // namespace vok::test

// Game controllers through SDL's own virtual joystick: a controller plugged
// in and pulled out while polling, each button's message, the Ctrl of the
// right shoulder, and the pointer moved by the stick and the D-pad at the
// speed the stick is pushed to. No window is needed.
#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::platform {
namespace {

std::string Name(const Message& m) {
  switch (m.id) {
    case MsgId::LButtonDown: return "ldown";
    case MsgId::LButtonUp: return "lup";
    case MsgId::RButtonDown: return "rdown";
    case MsgId::RButtonUp: return "rup";
    case MsgId::KeyDown: return "key " + std::to_string(m.wParam);
    case MsgId::KeyUp: return "keyup " + std::to_string(m.wParam);
    default: return "other";
  }
}

std::vector<std::string> Names(const GamepadActions& a) {
  std::vector<std::string> out;
  for (const Message& m : a.messages) out.push_back(Name(m));
  return out;
}

class Gamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pads_.Start());
    pad_ = AttachVirtualGamepad();
    ASSERT_GE(pad_, 0) << "SDL refused a virtual controller";
    pads_.Poll(now_, actions_);
    ASSERT_EQ(pads_.Count(), 1);
  }
  void TearDown() override {
    if (pad_ >= 0) DetachVirtualGamepad(pad_);
  }
  // One poll, `ms` after the one before.
  GamepadActions& Poll(uint32_t ms = 5) {
    now_ += ms;
    pads_.Poll(now_, actions_);
    return actions_;
  }

  Gamepads pads_;
  int pad_ = -1;
  uint32_t now_ = 1000;
  GamepadActions actions_;
};

TEST_F(Gamepad, ButtonsAreTheMouseAndKeysOfTheGame) {
  struct Case {
    PadButton button;
    std::vector<std::string> pressed, released;
  } const cases[] = {
      {PadButton::A, {"ldown"}, {"lup"}},
      {PadButton::B, {"rdown"}, {"rup"}},
      {PadButton::Start, {"key 27"}, {"keyup 27"}},
      {PadButton::LeftShoulder, {"key 76"}, {}},  // L: the text log
      {PadButton::RightShoulder, {}, {}},         // Ctrl, below
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.button));
    ASSERT_TRUE(SetVirtualGamepadButton(pad_, k.button, true));
    EXPECT_EQ(Names(Poll()), k.pressed);
    EXPECT_EQ(actions_.ctrlHeld, k.button == PadButton::RightShoulder);
    // Held: nothing new, but Ctrl stays held.
    EXPECT_EQ(Names(Poll()), std::vector<std::string>{});
    EXPECT_EQ(actions_.ctrlHeld, k.button == PadButton::RightShoulder);
    ASSERT_TRUE(SetVirtualGamepadButton(pad_, k.button, false));
    EXPECT_EQ(Names(Poll()), k.released);
    EXPECT_FALSE(actions_.ctrlHeld);
  }
}

TEST_F(Gamepad, TheStickAndTheDpadMoveThePointerByTimeAndDeflection) {
  struct Case {
    const char* name;
    int16_t x, y;
    PadButton dpad;  // A: none
    uint32_t ms;
    int moveX, moveY;
  } const cases[] = {
      {"full right", 32767, 0, PadButton::A, 100, kPadPointerSpeed / 10, 0},
      {"full up", 0, -32768, PadButton::A, 100, 0, -kPadPointerSpeed / 10},
      {"inside the dead zone", 7000, -7000, PadButton::A, 100, 0, 0},
      // (20000 - 8000) / (32767 - 8000) of full speed.
      {"part way", 20000, 0, PadButton::A, 100, 23, 0},
      {"D-pad left", 0, 0, PadButton::DpadLeft, 50, -kPadPointerSpeed / 20, 0},
      {"D-pad down", 0, 0, PadButton::DpadDown, 50, 0, kPadPointerSpeed / 20},
      // A long gap between polls moves no further than 100 ms would.
      {"after a pause", 32767, 0, PadButton::A, 5000, kPadPointerSpeed / 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(SetVirtualGamepadAxis(pad_, PadAxis::LeftX, k.x));
    ASSERT_TRUE(SetVirtualGamepadAxis(pad_, PadAxis::LeftY, k.y));
    if (k.dpad != PadButton::A) {
      ASSERT_TRUE(SetVirtualGamepadButton(pad_, k.dpad, true));
    }
    Poll();  // the new reading, over a first short step
    const GamepadActions& a = Poll(k.ms);
    EXPECT_EQ(a.moveX, k.moveX);
    EXPECT_EQ(a.moveY, k.moveY);
    SetVirtualGamepadAxis(pad_, PadAxis::LeftX, 0);
    SetVirtualGamepadAxis(pad_, PadAxis::LeftY, 0);
    if (k.dpad != PadButton::A) SetVirtualGamepadButton(pad_, k.dpad, false);
    Poll();
    EXPECT_EQ(Poll(100).moveX, 0);
    EXPECT_EQ(actions_.moveY, 0);
  }
}

TEST_F(Gamepad, SlowPushesAddUpInsteadOfBeingLost) {
  // 12 pixels a second: a few 5 ms polls move nothing, 100 of them 6.
  const int16_t slow = static_cast<int16_t>(8000 + (32767 - 8000) / 40);
  ASSERT_TRUE(SetVirtualGamepadAxis(pad_, PadAxis::LeftX, slow));
  Poll();
  int moved = 0;
  for (int i = 0; i < 100; ++i) moved += Poll(5).moveX;
  EXPECT_EQ(moved, 6);
}

TEST_F(Gamepad, PullingOutAndPluggingInWhilePolling) {
  ASSERT_TRUE(SetVirtualGamepadButton(pad_, PadButton::A, true));
  EXPECT_EQ(Names(Poll()), std::vector<std::string>{"ldown"});
  DetachVirtualGamepad(pad_);
  pad_ = -1;
  // A button held as the controller goes is released with it.
  EXPECT_EQ(Names(Poll()), std::vector<std::string>{"lup"});
  EXPECT_EQ(pads_.Count(), 0);
  pad_ = AttachVirtualGamepad();
  ASSERT_GE(pad_, 0);
  Poll();
  EXPECT_EQ(pads_.Count(), 1);
  ASSERT_TRUE(SetVirtualGamepadButton(pad_, PadButton::B, true));
  EXPECT_EQ(Names(Poll()), std::vector<std::string>{"rdown"});
}

}  // namespace
}  // namespace vok::platform

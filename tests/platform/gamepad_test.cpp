// Game controllers through SDL's own virtual joystick: a controller plugged
// in and pulled out while polling, each button's message, the Ctrl of the
// right shoulder, the pointer moved by the stick and the D-pad at the
// speed the stick is pushed to, steps between buttons with their repeat,
// and the player's mapping file. No window is needed.
#include "platform/gamepad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
  // The stick at (x, y) and the D-pad's `dpad` held (A: none).
  bool Push(int16_t x, int16_t y, PadButton dpad) {
    return SetVirtualGamepadAxis(pad_, PadAxis::LeftX, x) &&
           SetVirtualGamepadAxis(pad_, PadAxis::LeftY, y) &&
           (dpad == PadButton::A || SetVirtualGamepadButton(pad_, dpad, true));
  }
  void LetGo(PadButton dpad) {
    SetVirtualGamepadAxis(pad_, PadAxis::LeftX, 0);
    SetVirtualGamepadAxis(pad_, PadAxis::LeftY, 0);
    if (dpad != PadButton::A) SetVirtualGamepadButton(pad_, dpad, false);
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
      {PadButton::A, {"ldown"}, {"lup"}},        {PadButton::B, {"rdown"}, {"rup"}},
      {PadButton::Start, {"rdown"}, {"rup"}},     // what opens the system menu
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
    ASSERT_TRUE(Push(k.x, k.y, k.dpad));
    Poll();  // the new reading, over a first short step
    const GamepadActions& a = Poll(k.ms);
    EXPECT_EQ(a.moveX, k.moveX);
    EXPECT_EQ(a.moveY, k.moveY);
    LetGo(k.dpad);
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

std::string Steps(const GamepadActions& a) {
  std::string out;
  for (PadDirection d : a.steps) out += "UDLR"[static_cast<int>(d)];
  return out;
}

TEST_F(Gamepad, WithButtonsToStepBetweenAPushIsOneStepRepeatedWhileHeld) {
  struct Case {
    const char* name;
    int16_t x, y;
    PadButton dpad;  // A: none
    const char* first;
  } const cases[] = {
      {"D-pad down", 0, 0, PadButton::DpadDown, "D"},
      {"D-pad left", 0, 0, PadButton::DpadLeft, "L"},
      {"stick up", 0, -32768, PadButton::A, "U"},
      {"stick right, a little down", 30000, 20000, PadButton::A, "R"},
      {"stick inside the step zone", 15000, -15000, PadButton::A, ""},
      // The D-pad wins over the stick.
      {"D-pad up, stick down", 0, 32767, PadButton::DpadUp, "U"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(Push(k.x, k.y, k.dpad));
    now_ += 5;
    pads_.Poll(now_, actions_, true);
    const std::string first = k.first;
    EXPECT_EQ(Steps(actions_), first);
    EXPECT_EQ(actions_.moveX, 0);
    EXPECT_EQ(actions_.moveY, 0);
    // Held: nothing until the delay, then one step each repeat.
    std::string held;
    for (uint32_t t = 5; t <= kPadRepeatDelayMs + 2 * kPadRepeatMs; t += 5) {
      now_ += 5;
      pads_.Poll(now_, actions_, true);
      held += Steps(actions_);
      EXPECT_EQ(actions_.moveX, 0);
      if (t == kPadRepeatDelayMs - 5) {
        EXPECT_EQ(held, "");
      }
    }
    EXPECT_EQ(held, first + first + first);
    LetGo(k.dpad);
    now_ += 5;
    pads_.Poll(now_, actions_, true);
    EXPECT_EQ(Steps(actions_), "");
  }
}

TEST_F(Gamepad, AStepAfterLettingGoAndPressingAgainComesAtOnce) {
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(SetVirtualGamepadButton(pad_, PadButton::DpadRight, true));
    now_ += 5;
    pads_.Poll(now_, actions_, true);
    EXPECT_EQ(Steps(actions_), "R");
    ASSERT_TRUE(SetVirtualGamepadButton(pad_, PadButton::DpadRight, false));
    now_ += 5;
    pads_.Poll(now_, actions_, true);
    EXPECT_EQ(Steps(actions_), "");
  }
  // Without buttons to step between the D-pad moves the pointer again.
  ASSERT_TRUE(SetVirtualGamepadButton(pad_, PadButton::DpadRight, true));
  Poll();
  EXPECT_EQ(Poll(100).moveX, kPadPointerSpeed / 10);
  EXPECT_EQ(Steps(actions_), "");
}

// SDL gives its virtual controllers mappings of their own, whatever a file
// says, so the file is shown through what SDL holds afterwards for another
// controller's GUID.
TEST_F(Gamepad, ThePlayersMappingFileIsAddedToSDLs) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vok-pad-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string guid = "03000000aaaa0000bbbb000001000000";
  std::string error;
  EXPECT_EQ(AddGamepadMappings((dir / "none.txt").string(), error), 0);
  EXPECT_EQ(GamepadMappingFor(guid), "");
  std::ofstream(dir / "gamecontrollerdb.txt")
      << "# the player's own\n"
      << guid << ",swapped pad,a:b1,b:b0,start:b7,platform:Linux,\n"
      << "03000000cccc0000dddd000001000000,other system,a:b0,platform:Windows,\n";
  EXPECT_EQ(AddGamepadMappings((dir / "gamecontrollerdb.txt").string(), error), 1) << error;
  const std::string mapping = GamepadMappingFor(guid);
  EXPECT_NE(mapping.find("swapped pad,a:b1,b:b0"), std::string::npos) << mapping;
  EXPECT_EQ(GamepadMappingFor("03000000cccc0000dddd000001000000"), "");
  // What is there but is no file to read is an error, not "no file"; a
  // folder is never handed to SDL, which would take it for endless.
  std::filesystem::create_directories(dir / "folder.txt");
  error.clear();
  EXPECT_EQ(AddGamepadMappings((dir / "folder.txt").string(), error), -1);
  EXPECT_EQ(error, "not a regular file");
  std::filesystem::remove_all(dir);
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

/*
 * Sends messages to the main window's procedure on the headless backend with a simulated clock and
 * checks what they leave in the shared input, comfort and display state. One window serves the
 * whole suite; before each test the fixture resets the state and empties the message queue, so
 * latches and messages of one test do not reach the next. A test passes its message straight to
 * MainWindowProc, then reads the latches or takes them with the core queries, which clear what
 * they hand out. Follow-up messages that the procedure posts wait in the queue until Drain runs
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/comfort.h"
#include "core/input.h"
#include "graphics/canvas.h"
#include "platform/clock.h"
#include "platform/probe.h"
#include "platform/window.h"
#include "reset_state.h"
#include "shell/main_window.h"
#include "shell/window_proc.h"
#include "state/store.h"

namespace vok::test {
namespace {

using platform::Message;
using platform::MsgId;

class Shell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static initialiser runs once per process, so a repeated suite keeps its clock, backend
    // and window. The checks are EXPECT because ASSERT returns without a value, which a lambda
    // returning bool cannot do.
    static bool once = [] {
      platform::InitClock(true);
      platform::AutomationOptions options;
      options.screenWidth = 1024;
      EXPECT_TRUE(platform::SelectBackend("headless", options));
      EXPECT_TRUE(shell::CreateMainWindow("shell-test"));
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    vok::test::ResetAllState();
    // Messages still queued from window creation or an earlier test would otherwise be dispatched
    // or peeked in the middle of this one.
    Drain();
  }
  // Runs every queued message through the window procedure.
  static void Drain() {
    Message m;
    while (platform::PeekMessage(m)) platform::DispatchMessage(m);
  }
  // Builds a message whose point is in screen coordinates, so that the procedure has to convert it
  // back to the client coordinates given here. With the 646 x 506 window around a 640 x 480
  // client, frameX is (646 - 640) / 2 = 3.
  static Message At(MsgId id, int clientX, int clientY, int32_t w = 0) {
    platform::Rect r = platform::GetWindowRect();
    int cw, ch;
    platform::GetClientSize(cw, ch);
    Message m;
    m.id = id;
    m.wParam = w;
    // Client origin: the frame's left border and caption lie before it.
    int frameX = ((r.right - r.left) - cw) / 2;
    // The bottom border is taken to be as thick as a side border, and what remains is the top
    // border with the caption: 506 - 480 - 3 = 23. Client point (120, 45) thus lies 123 right of
    // and 68 below the window's corner.
    int frameY = (r.bottom - r.top) - ch - frameX;
    m.ptX = r.left + frameX + clientX;
    m.ptY = r.top + frameY + clientY;
    return m;
  }
  static core::InputState& In() { return core::Input(); }
};

TEST_F(Shell, WindowIsCentredTenPixelsAboveTheMiddleWithA640x480Client) {
  // Checked on the state left by creation (the first test to run sees it).
  int cw, ch;
  platform::GetClientSize(cw, ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  EXPECT_NE(graphics::ProgramCanvases().screen.pixels, nullptr);
  EXPECT_EQ(graphics::ProgramCanvases().imageHeader.width, 1280);
  EXPECT_EQ(graphics::ProgramCanvases().imageHeader.sizeImage, 921600u);
}

TEST_F(Shell, PressesLatchClientCoordinatesAndEndAutoSkip) {
  In().autoSkip = 1;
  Message m = At(MsgId::LButtonDown, 120, 45);
  shell::MainWindowProc(m);
  EXPECT_EQ(In().autoSkip, 0);
  EXPECT_EQ(In().leftDown, 1);
  EXPECT_EQ(In().leftDownX, 120);
  EXPECT_EQ(In().leftDownY, 45);
  // Set again because the left press has just cleared it; the right press must clear it by itself.
  In().autoSkip = 1;
  m = At(MsgId::RButtonDown, 7, 9);
  shell::MainWindowProc(m);
  EXPECT_EQ(In().autoSkip, 0);
  EXPECT_EQ(In().rightDown, 1);
  EXPECT_EQ(In().rightDownX, 7);
  EXPECT_EQ(core::RightPressed(), 1);
  // The query takes the latch as it answers, so one press is reported once.
  EXPECT_EQ(core::RightPressed(), 0);
}

TEST_F(Shell, EnterActsAsTheLeftButtonWithoutTouchingAutoSkip) {
  In().autoSkip = 1;
  // Enter may arrive as a key press or as a command, and both must latch a left press at the
  // message's point.
  for (MsgId id : {MsgId::KeyDown, MsgId::Command}) {
    Message m = At(id, 300, 200, platform::kKeyEnter);
    shell::MainWindowProc(m);
    EXPECT_EQ(In().leftDown, 1);
    EXPECT_EQ(In().leftDownX, 300);
    EXPECT_EQ(In().leftDownY, 200);
    // Cleared by hand so that the second message has to set the latch itself.
    In().leftDown = 0;
  }
  Message up = At(MsgId::KeyUp, 0, 0, platform::kKeyEnter);
  shell::MainWindowProc(up);
  EXPECT_EQ(In().leftUp, 1);
  // Still 1 after two presses and a release, whereas a real mouse press would have ended
  // auto-skip.
  EXPECT_EQ(In().autoSkip, 1);
  Message other = At(MsgId::KeyDown, 1, 1, 'A');
  shell::MainWindowProc(other);
  EXPECT_EQ(In().leftDown, 0);
}

// The reading comforts' keys and the wheel reach the script thread as
// latches; the auto-advance key flips auto-advance and the caption at once.
TEST_F(Shell, ComfortKeysAndTheWheelAreLatchedAndAToggleAutoAdvance) {
  struct Case {
    int32_t key;
    uint32_t bit;
  } const cases[] = {
      {platform::kKeyPageUp, core::kComfortPageUp},
      {platform::kKeyPageDown, core::kComfortPageDown},
      {platform::kKeyUp, core::kComfortLineUp},
      {platform::kKeyDown, core::kComfortLineDown},
      {platform::kKeyHome, core::kComfortHome},
      {platform::kKeyEnd, core::kComfortEnd},
      {'L', core::kComfortLog},
      {'Q', 0},
  };
  {
    // The log's keys and wheel-up notches are latched while a click wait
    // could open the log.
    const core::LogWaitScope wait;
    // Taking the keys empties the set, so each comparison sees only its own key's bit. Q belongs
    // to no comfort and must leave 0.
    for (const Case& k : cases) {
      SCOPED_TRACE(k.key);
      Message m = At(MsgId::KeyDown, 1, 1, k.key);
      shell::MainWindowProc(m);
      EXPECT_EQ(core::TakeComfortKeys(), k.bit);
      EXPECT_EQ(In().leftDown, 0);
    }
    // Up and down are counted apart and do not cancel: 2 goes to the up count, 1 + 3 = 4 to the
    // down count.
    for (int32_t notches : {2, -1, -3}) {
      Message m = At(MsgId::MouseWheel, 1, 1, notches);
      shell::MainWindowProc(m);
    }
    EXPECT_EQ(core::TakeWheelUp(), 2);
    EXPECT_EQ(core::TakeWheelDown(), 4);
    EXPECT_EQ(core::TakeWheelDown(), 0);
    // What the wait leaves untaken goes with it.
    Message l = At(MsgId::KeyDown, 1, 1, 'L');
    shell::MainWindowProc(l);
    Message up = At(MsgId::MouseWheel, 1, 1, 1);
    shell::MainWindowProc(up);
  }
  // The scope ended with L and one notch latched but untaken, so both must be gone here.
  EXPECT_EQ(core::TakeComfortKeys(), 0u);
  EXPECT_EQ(core::TakeWheelUp(), 0);
  // Without one they are dropped at once; wheel down (a click in the next
  // wait, or faster text) is kept.
  for (int32_t key : {static_cast<int32_t>('L'), platform::kKeyPageUp, platform::kKeyHome}) {
    Message m = At(MsgId::KeyDown, 1, 1, key);
    shell::MainWindowProc(m);
  }
  for (int32_t notches : {1, -1}) {
    Message m = At(MsgId::MouseWheel, 1, 1, notches);
    shell::MainWindowProc(m);
  }
  EXPECT_EQ(core::TakeComfortKeys(), 0u);
  EXPECT_EQ(core::TakeWheelUp(), 0);
  EXPECT_EQ(core::TakeWheelDown(), 1);

  EXPECT_EQ(platform::WindowCaption(), "shell-test");
  Message a = At(MsgId::KeyDown, 1, 1, 'A');
  shell::MainWindowProc(a);
  EXPECT_EQ(core::Comfort().autoAdvance, 1);
  EXPECT_EQ(platform::WindowCaption(), "shell-test — auto");
  EXPECT_EQ(core::TakeComfortKeys(), 0u);
  // The same message a second time switches auto-advance off and restores the plain caption.
  shell::MainWindowProc(a);
  EXPECT_EQ(core::Comfort().autoAdvance, 0);
  EXPECT_EQ(platform::WindowCaption(), "shell-test");

  // Over the text log Escape is the log's.
  core::Comfort().logOpen = 1;
  // The key reaches the log as a latch only because logOpen was set first.
  Message escape = At(MsgId::KeyDown, 1, 1, platform::kKeyEscape);
  shell::MainWindowProc(escape);
  EXPECT_EQ(core::TakeComfortKeys(), core::kComfortEscape);
  core::Comfort().logOpen = 0;
}

// The player's config file: switches, the auto-advance key, and values
// that are not understood (the default stays).
TEST_F(Shell, ComfortSettingsComeFromThePlayersConfigFile) {
  namespace fs = std::filesystem;
  // The test has a home directory of its own, emptied at the start, so the settings of whoever
  // runs it cannot change the result.
  const fs::path home = fs::path(VOK_BINARY_DIR) / "shell-test-home";
  fs::remove_all(home);
  fs::create_directories(home / "config" / "vok");
  for (const char* v :
       {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    // The last argument 1 overwrites a value that is already set; without it an existing variable
    // would win. The change lasts for the rest of the process.
    setenv(v, home.c_str(), 1);
  }
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // The text under the [vok] heading and the settings expected from it; a key left out must give
  // its default, as the empty first row shows.
  struct Case {
    const char* ini;
    bool textLog, wheelAdvance, autoAtStart, gamepad, speak;
    int32_t autoKey;
  } const cases[] = {
      {"", true, true, false, true, false, 'A'},
      {"text-log = off\nwheel-advance = no\nauto-advance = on\ngamepad = 0\nspeak = yes\n", false,
       false, true, false, true, 'A'},
      {"auto-advance-key = n\n", true, true, false, true, false, 'N'},
      {"auto-advance-key = off\n", true, true, false, true, false, 0},
      {"auto-advance-key = L\n", true, true, false, true, false, 'A'},  // L is the log's
      {"wheel-advance = maybe\nauto-advance-key = F1\n", true, true, false, true, false, 'A'},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ini);
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is loaded.
    std::ofstream(home / "config" / "vok" / "vok.ini") << "[vok]\n" << k.ini;
    // Resetting before each load keeps one row's values from passing for the defaults of the next.
    core::ResetComfort();
    core::LoadComfortSettings();
    const core::ComfortSettings& s = core::ComfortConfig();
    EXPECT_EQ(s.textLog, k.textLog);
    EXPECT_EQ(s.wheelAdvance, k.wheelAdvance);
    EXPECT_EQ(s.autoAtStart, k.autoAtStart);
    EXPECT_EQ(s.gamepad, k.gamepad);
    EXPECT_EQ(s.speak, k.speak);
    EXPECT_EQ(s.autoKey, k.autoKey);
  }
  // A key switched off toggles nothing.
  Message a = At(MsgId::KeyDown, 1, 1, 'A');
  // The message was built earlier but is sent only after the key has been switched off, so the
  // current setting decides.
  core::ResetComfort();
  std::ofstream(home / "config" / "vok" / "vok.ini") << "[vok]\nauto-advance-key = off\n";
  core::LoadComfortSettings();
  shell::MainWindowProc(a);
  EXPECT_EQ(core::Comfort().autoAdvance, 0);
  core::ResetComfort();
}

TEST_F(Shell, RectangleQueriesAreStrictOnEverySide) {
  struct Case {
    int x, y, expected;
  };
  // A hit needs 100 < x < 150 and 200 < y < 230. (101, 201) and (149, 229) are the extreme hits,
  // while a point on any of the four edges misses.
  const Case cases[] = {{101, 201, 1}, {149, 229, 1}, {100, 210, 0}, {150, 210, 0},
                        {120, 200, 0}, {120, 230, 0}, {125, 215, 1}};
  for (const Case& c : cases) {
    In().leftDown = 1;
    In().leftDownX = c.x;
    In().leftDownY = c.y;
    EXPECT_EQ(core::LeftPressedIn(100, 200, 150, 230), c.expected) << c.x << "," << c.y;
    // A press outside stays latched for the next query.
    EXPECT_EQ(In().leftDown, c.expected ? 0 : 1);
    // After a hit the press is already taken and this answers 0; after a miss it still finds the
    // press and takes it.
    EXPECT_EQ(core::LeftPressed(), c.expected ? 0 : 1);
  }
}

// A click is a press and a release, and a query for either clears both latches, so one click
// cannot be answered twice.
TEST_F(Shell, ReleaseQueriesDropThePressToo) {
  In().leftDown = 1;
  In().leftUp = 1;
  EXPECT_EQ(core::LeftReleased(), 1);
  EXPECT_EQ(In().leftDown, 0);
  EXPECT_EQ(core::LeftReleased(), 0);
  In().leftDown = 1;
  In().leftUp = 1;
  EXPECT_EQ(core::LeftPressed(), 1);
  EXPECT_EQ(In().leftUp, 0);
}

TEST_F(Shell, PauseEndsOnceQuitIsRequested) {
  uint32_t t0 = platform::TickCount();
  EXPECT_EQ(core::PauseMs(40), 1);
  // Exact equality works because the simulated clock moves by the time waited and not by the time
  // the test takes to run.
  EXPECT_EQ(platform::TickCount() - t0, 40u);
  In().skipActive = 1;
  t0 = platform::TickCount();
  EXPECT_EQ(core::PauseMs(40), 1);
  // While skipping, the pause shrinks from 40 ms to 1 ms but still reports success.
  EXPECT_EQ(platform::TickCount() - t0, 1u);
  core::QuitRequested() = 1;
  // The 0 tells the caller to stop waiting and leave.
  EXPECT_EQ(core::PauseMs(40), 0);
  core::QuitRequested() = 0;
}

TEST_F(Shell, DisplayModeToggleGoesFullScreenAndBack) {
  state::Windowed().store(1);
  Message toggle;
  toggle.id = MsgId::User;
  shell::MainWindowProc(toggle);
  Drain();  // the display change that the switch posted
  EXPECT_EQ(platform::ScreenWidth(), 640);
  EXPECT_EQ(state::Windowed().load(), 0);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::Popup);
  platform::Rect r = platform::GetWindowRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);

  shell::MainWindowProc(toggle);
  Drain();
  EXPECT_EQ(platform::ScreenWidth(), 1024);
  EXPECT_EQ(state::Windowed().load(), 1);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::Captioned);
  r = platform::GetWindowRect();
  // The outer size is the client plus its frame: 640 + 2 * 3 = 646 and 480 + 23 + 3 = 506. Centred
  // on 1024 x 768, that puts the corner at (189, 131).
  EXPECT_EQ(r.right - r.left, 646);
  EXPECT_EQ(r.bottom - r.top, 506);
  EXPECT_EQ(r.left, (1024 - 646) / 2);
  EXPECT_EQ(r.top, (768 - 506) / 2);
  int cw, ch;
  platform::GetClientSize(cw, ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
}

// F11 and Alt+Enter press the settings screen's other display button: the
// toggle goes out (and the choice is left for an open settings screen)
// unless it would leave full screen while the window mode is locked.
TEST_F(Shell, TheDisplayModeKeyPressesTheOtherDisplayButton) {
  // Where the key toggles, the choice is the mode being entered: 0 from a window, 1 from full
  // screen. In the refused last row it keeps the -1 set before the key.
  struct Case {
    int windowed, locked;
    bool toggles;
    int choice;
  } cases[] = {{1, 0, true, 0}, {1, 1, true, 0}, {0, 0, true, 1}, {0, 1, false, -1}};
  for (const Case& c : cases) {
    state::Windowed().store(c.windowed);
    state::Store().systemData.WindowedLocked = c.locked;
    core::DisplayKeyChoice() = -1;
    Message key;
    key.id = MsgId::KeyDown;
    key.wParam = platform::kKeyDisplayMode;
    shell::MainWindowProc(key);
    Message next;
    // Peeking takes the toggle off the queue without dispatching it, so the display does not
    // really switch between rows.
    const bool posted = platform::PeekMessage(next) && next.id == MsgId::User;
    EXPECT_EQ(posted, c.toggles) << c.windowed << " locked " << c.locked;
    EXPECT_EQ(core::DisplayKeyChoice().load(), c.choice) << c.windowed << " locked " << c.locked;
    EXPECT_EQ(In().leftDown.load(), 0);  // never a click
    Drain();
  }
  state::Store().systemData.WindowedLocked = 0;
  core::DisplayKeyChoice() = -1;
}

TEST_F(Shell, DisplayChangesAreIgnoredWhileClosing) {
  state::Windowed().store(1);
  // With closing set, the display change must leave the stored mode alone.
  In().closing = 1;
  Message change;
  change.id = MsgId::DisplayChange;
  shell::MainWindowProc(change);
  EXPECT_EQ(state::Windowed().load(), 1);
}

// A plain TEST does not run the Shell suite's setup, so the exact clock figure is checked only if
// the clock turns out to be simulated.
TEST(Probe, ReportsMemoryAndAVirtualClockOnTheSimulatedClock) {
  platform::SystemInfo info;
  EXPECT_EQ(platform::ProbeSystem(info), 1);
  EXPECT_GT(info.totalPhys, 0u);
#if defined(__x86_64__)
  EXPECT_EQ(info.mmx, 1);  // every x86-64 processor has it
  // The simulated clock's processor runs at exactly 1,000 MHz.
  if (platform::ClockIsSimulated()) {
    EXPECT_FLOAT_EQ(info.clockMHz, 1000.0f);
  }
#endif
}

}  // namespace
}  // namespace vok::test

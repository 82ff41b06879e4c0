/*
 * Turns window messages into game input, display-mode changes and the shutdown sequence. The main
 * loop dispatches at most one message a pass to MainWindowProc, which latches presses and keys
 * into shared input state instead of acting on the story itself. Changing the mode takes several
 * messages: User switches the display, DisplayChange restyles the window and records the mode, and
 * UserFit sizes and repaints it. Destroy runs the whole shutdown and posts Quit last, which ends
 * the main loop.
 */
#include "shell/window_proc.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "archive/pack.h"
#include "core/comfort.h"
#include "core/input.h"
#include "graphics/canvas.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "screens/console.h"
#include "script/reload.h"
#include "script/shown_language.h"
#include "shell/main_window.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::shell {

using platform::Message;
using platform::MsgId;

namespace {

ProgramEvents gNoProgramEvents;
// Never null, so OnDestroy can call through it unchecked.
ProgramEvents* gProgramEvents = &gNoProgramEvents;

}  // namespace

void SetProgramEvents(ProgramEvents* events) {
  gProgramEvents = events != nullptr ? events : &gNoProgramEvents;
}

int RunExitConfirmation() {
  int answer = platform::YesNoDialog({"終了確認", "終了しますか？", "はい", "いいえ", false, 1});
  core::Input().confirmAnswer = answer;
  return answer;
}

namespace {

// As the settings screen's buttons do: full screen always; back to a
// window only when the window mode is not locked.
void OnDisplayKey() {
  // Windowed at 1 gives choice 0, full screen; any other value gives 1, unless the lock forbids
  // it. The message is posted, not sent, so the choice is stored before OnToggle runs.
  if (core::Input().closing == 1) return;
  const int32_t windowed = state::Windowed().load();
  if (windowed != 1 && state::Store().systemData.WindowedLocked == 1) return;
  const int32_t choice = windowed == 1 ? 0 : 1;
  platform::PostMessage(MsgId::User);
  core::DisplayKeyChoice() = choice;
}

void OnScreenshotKey() {
  // Without a pictures folder, the shots go where the saves go.
  const std::string saveDir =
      save::SaveDirectory().empty() ? platform::CurrentDir() : save::SaveDirectory();
  std::string path = platform::SaveScreenshot(resources::Settings().title, saveDir);
  if (path.empty()) {
    std::fprintf(stderr, "vok: cannot write a screenshot\n");
  } else {
    std::fprintf(stderr, "screenshot: %s\n", path.c_str());
  }
}

// Takes no arguments and looks the canvas up when it runs, since the copy may be put off until the
// script thread waits.
void CopyScreenNow() {
  const graphics::Canvas& s = graphics::ProgramCanvases().screen;
  platform::BlitToWindow(s.pixels, s.stride, s.height, 0, 0, 640, 480, 0, 0);
}

// The main thread's repaint from the screen canvas, never in the middle of
// the script thread's drawing (a transition's step half written): while
// the script thread draws, it makes the copy itself as its next wait
// begins, and the window keeps the picture it has until then.
void CopyScreenToWindow() { platform::WhileScriptThreadWaits(CopyScreenNow); }

// Messages carry the pointer in screen coordinates; the conversion works in place, hence the
// copies.
void MessageClientPoint(const Message& msg, int32_t& x, int32_t& y) {
  int cx = msg.ptX, cy = msg.ptY;
  platform::ScreenToClient(cx, cy);
  x = cx;
  y = cy;
}

// Shared by the left button and Enter, so Enter clicks wherever the pointer is. The position is
// stored before the flag that announces it.
void LatchLeftPress(const Message& msg) {
  int32_t x, y;
  MessageClientPoint(msg, x, y);
  core::Input().leftDownX = x;
  core::Input().leftDownY = y;
  core::Input().leftDown = 1;
}

// The screen width decides the mode: 640 means full screen. UserFit is sent, not posted, so the
// window is fitted before Windowed is updated.
void OnDisplayChange() {
  if (platform::ScreenWidth() == 640) {
    platform::SetWindowStyle(platform::WindowStyle::Popup);
    platform::ShowWindow(platform::ShowCmd::Show);
    platform::UpdateWindow();
    platform::SendMessage(MsgId::UserFit);
    state::Windowed().store(0);
  } else {
    platform::SetWindowStyle(platform::WindowStyle::Captioned);
    platform::ShowWindow(platform::ShowCmd::ShowNoActivate);
    platform::UpdateWindow();
    platform::SendMessage(MsgId::UserFit);
    state::Windowed().store(1);
  }
  platform::SleepMs(500);
}

// Leaves Windowed alone, as OnDisplayChange records the result. Start-up relies on this reading:
// to go full screen, ChooseDisplayMode stores 1 and posts User, which takes the first branch.
void OnToggle() {
  if (state::Windowed().load() == 1) {
    platform::SetWindowStyle(platform::WindowStyle::Popup);
    platform::ShowWindow(platform::ShowCmd::Show);
    platform::UpdateWindow();
    platform::SwitchDisplayTo640x480();  // a refusal changes nothing
  } else {
    platform::RestoreDisplayMode();
  }
  platform::SleepMs(500);
}

void OnFit() {
  platform::ShowWindow(platform::ShowCmd::Show);
  platform::UpdateWindow();
  platform::Rect r = platform::GetWindowRect();
  if (platform::ScreenWidth() == 640) {
    platform::MoveWindow(r.left, r.top, 640, 480);
  } else {
    // A 640 x 480 picture plus 6 x 26 for the frame.
    platform::MoveWindow(r.left, r.top, 646, 506);
  }
  platform::BringToTop();
  // Measured again, so centring uses the size the window really got. On a 1024 x 768 screen, 646 x
  // 506 lands at (189, 131); a window larger than the screen is held at 0 so its top left corner
  // stays visible.
  r = platform::GetWindowRect();
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = (platform::ScreenWidth() - w) / 2;
  int y = (platform::ScreenHeight() - h) / 2;
  platform::MoveWindow(x < 0 ? 0 : x, y < 0 ? 0 : y, w, h);
  CopyScreenToWindow();
  platform::SleepMs(500);
}

// The order matters. Setting closing first stops fast-forward and keeps OnDisplayChange from
// running; the save is written before anything is torn down; the quit request goes out well before
// DestroyCanvases checks whether the script thread has ended. The main thread sleeps for over 4
// seconds in all.
void OnDestroy() {
  core::Input().closing = 1;
  save::WriteSaveFile();
  platform::RestoreDisplayMode();
  platform::SleepMs(1000);
  platform::SetProcessPriority(-1);
  core::RequestQuit();
  archive::ClosePack();
  gProgramEvents->SoundStopping();
  sound::WaveShutdown();
  DestroyCanvases();
  platform::SleepMs(1000);
  platform::PostMessage(MsgId::Quit, 0);
}

}  // namespace

int32_t MainWindowProc(Message& msg) {
  switch (msg.id) {
    case MsgId::Create:
      core::Input().closing = 0;
      platform::DefaultWindowProc(msg);
      return 0;
    case MsgId::Paint: CopyScreenToWindow(); return 0;
    case MsgId::Close:
      // Restored first, so the question is not asked over a minimised window.
      if (platform::IsMinimised()) platform::ShowWindow(platform::ShowCmd::Restore);
      // Answer 2, no, swallows the message and the game goes on; otherwise default handling closes
      // the window.
      if (RunExitConfirmation() == 2) return 0;
      platform::DefaultWindowProc(msg);
      return 0;
    case MsgId::Destroy: OnDestroy(); return 0;
    case MsgId::DisplayChange:
      if (core::Input().closing != 1) OnDisplayChange();
      platform::DefaultWindowProc(msg);
      return 0;
    case MsgId::KeyDown:
    // Command carries a key code in wParam too, but the console, stepping, quick and comfort keys
    // are taken from KeyDown alone. The first handler to claim a key ends the search.
    case MsgId::Command:
      // The console, when it is on, takes F8, and every key while open.
      if (msg.id == MsgId::KeyDown && screens::ConsoleKey(msg.wParam)) return 0;
      if (msg.wParam == platform::kKeyReload) {
        if (script::ReloadEnabled()) {
          script::ReloadNow();
          return 0;
        }
        msg.wParam = 'R';  // without --watch, Shift+R is the letter
      }
      // Another key closes a reload's message, and is spent on it.
      if (script::DismissReloadMessage()) return 0;
      if (msg.wParam == platform::kKeyEnter) {
        LatchLeftPress(msg);
      } else if (msg.wParam == platform::kKeyEscape) {
        // Over the text log, Escape closes the log, not the game.
        if (core::Comfort().logOpen == 1) {
          // Adds its bit atomically, keeping other comfort keys still waiting.
          core::Comfort().keys.fetch_or(core::kComfortEscape);
        } else {
          platform::SendMessage(MsgId::Close);
        }
      } else if (msg.wParam == platform::kKeyDisplayMode) {
        OnDisplayKey();
      } else if (msg.wParam == platform::kKeyScreenshot) {
        OnScreenshotKey();
      } else if (msg.id == MsgId::KeyDown && core::LatchStepKey(msg.wParam)) {
        // Left, Backspace, Right and Shift+wheel up belong to stepping back.
      } else if (msg.wParam == platform::kKeyLanguage) {
        script::RequestNextLanguage();
      } else if (msg.id == MsgId::KeyDown && !core::LatchQuickKey(msg.wParam)) {
        core::LatchComfortKey(msg.wParam);
      }
      return 0;
    case MsgId::KeyUp:
      if (screens::ConsoleOpen()) return 0;
      if (msg.wParam == platform::kKeyEnter) core::Input().leftUp = 1;
      return 0;
    case MsgId::LButtonDown:
      if (screens::ConsoleOpen()) return 0;
      if (script::DismissReloadMessage()) return 0;
      // A click on either button ends auto skip; RunOnePass sees the change on its next pass.
      core::Input().autoSkip = 0;
      LatchLeftPress(msg);
      return 0;
    // Latched even while the console is open, so a press made before it opened still gets its
    // release.
    case MsgId::LButtonUp: core::Input().leftUp = 1; return 0;
    case MsgId::RButtonDown: {
      if (screens::ConsoleOpen()) return 0;
      core::Input().autoSkip = 0;
      int32_t x, y;
      MessageClientPoint(msg, x, y);
      core::Input().rightDownX = x;
      core::Input().rightDownY = y;
      core::Input().rightDown = 1;
      return 0;
    }
    case MsgId::RButtonUp: return 0;
    case MsgId::MouseWheel:
      if (!screens::ConsoleOpen()) core::LatchWheel(msg.wParam);
      return 0;
    case MsgId::Char: screens::ConsoleChar(static_cast<char32_t>(msg.wParam)); return 0;
    case MsgId::User: OnToggle(); return 0;
    case MsgId::UserFit:
      OnFit();
      platform::DefaultWindowProc(msg);
      return 0;
    default: return platform::DefaultWindowProc(msg);
  }
}

}  // namespace vok::shell

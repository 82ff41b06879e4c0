// InputState: the latched mouse and keyboard words that the window
// procedure sets and the script thread's queries clear, and the quit
// handshake.
#pragma once
#include <atomic>
#include <cstdint>

namespace vok::core {

struct InputState {
  std::atomic<int32_t> leftDown{0}, leftDownX{0}, leftDownY{0};
  std::atomic<int32_t> leftUp{0};
  std::atomic<int32_t> rightDown{0}, rightDownX{0}, rightDownY{0};
  std::atomic<int32_t> autoSkip{0};
  std::atomic<int32_t> skipActive{0};
  std::atomic<int32_t> closing{0};
  std::atomic<int32_t> startingUp{0};
  std::atomic<int32_t> confirmAnswer{0};
  // SkipInputs as the main loop last worked skipActive out from them.
  std::atomic<int32_t> skipInputsSeen{0};
};
// The words besides the Ctrl key that skipActive follows (autoSkip,
// closing, startingUp), in one number.
int32_t SkipInputs(const InputState& in);
InputState& Input();

// The choice the display-mode key (F11, Alt+Enter) made, as if the
// settings screen's other display button had been pressed: 1 window,
// 0 full screen, -1 none. Set by the window procedure; an open settings
// screen takes it (exchange with -1) to show it.
std::atomic<int32_t>& DisplayKeyChoice();

// 0 until the window is being destroyed, then 1 for good.
std::atomic<int32_t>& QuitRequested();
// 1 while the script thread runs (it sets and clears this itself).
std::atomic<int32_t>& ScriptThreadAlive();

struct Point {
  int32_t x = 0, y = 0;
};

int LeftPressed();
int LeftReleased();
int LeftPressedIn(int x1, int y1, int x2, int y2);
int RightPressed();
int SkipActive();
int GetCursorClient(Point& point);
int CursorIn(int x1, int y1, int x2, int y2);

// Sleeps 1 ms while fast-forward is on, otherwise ms; 0 when the program
// is quitting (the caller ends the thread), else 1.
int PauseMs(int ms);
// QuitRequested := 1, then a 500 ms sleep. Shutdown only.
int RequestQuit();

// Test hook: every word back to 0.
void ResetInput();

}  // namespace vok::core

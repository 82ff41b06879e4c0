#include "core/input.h"

#include "core/comfort.h"
#include "core/layer_state.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace vok::core {

InputState& Input() { return CoreLayer().input; }

std::atomic<int32_t>& DisplayKeyChoice() { return CoreLayer().displayKeyChoice; }

std::atomic<int32_t>& QuitRequested() { return CoreLayer().quitRequested; }

std::atomic<int32_t>& ScriptThreadAlive() { return CoreLayer().scriptThreadAlive; }

namespace {
// A consumed press also drops a release latched with it.
void ConsumeLeft() {
  Input().leftDown = 0;
  Input().leftUp = 0;
}
}  // namespace

int LeftPressed() {
  if (Input().leftDown != 1) return 0;
  ConsumeLeft();
  return 1;
}

int LeftReleased() {
  if (Input().leftUp != 1) return 0;
  ConsumeLeft();
  return 1;
}

// The edges do not count: with x1 = 10 and x2 = 20, x must be 11 to 19. A press outside stays
// latched for a later query.
int LeftPressedIn(int x1, int y1, int x2, int y2) {
  auto& in = Input();
  int x = in.leftDownX, y = in.leftDownY;
  if (!(x1 < x && x < x2 && y1 < y && y < y2 && in.leftDown == 1)) return 0;
  ConsumeLeft();
  return 1;
}

int RightPressed() {
  if (Input().rightDown != 1) return 0;
  Input().rightDown = 0;
  return 1;
}

// The third bit is set while startingUp is 0: autoSkip 1 with the other two at 0 gives 1 | 4 = 5.
int32_t SkipInputs(const InputState& in) {
  return (in.autoSkip == 1 ? 1 : 0) | (in.closing == 1 ? 2 : 0) | (in.startingUp == 0 ? 4 : 0);
}

int SkipActive() {
  InputState& in = Input();
  // Changed since the main loop's last pass: a loop waiting for work
  // makes one now, as a busy one would within its 5 ms.
  if (SkipInputs(in) != in.skipInputsSeen) platform::WakeMainLoop();
  // A page not yet read holds fast-forward off until its click wait ends.
  return in.skipActive == 1 && Comfort().unreadPage != 1 ? 1 : 0;
}

int GetCursorClient(Point& point) {
  int x = 0, y = 0;
  platform::GetCursorScreen(x, y);
  platform::ScreenToClient(x, y);
  point.x = x;
  point.y = y;
  return 1;
}

int CursorIn(int x1, int y1, int x2, int y2) {
  Point p;
  GetCursorClient(p);
  return x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2 ? 1 : 0;
}

int PauseMs(int ms) {
  // A negative time becomes 0 before the cast, which would otherwise turn -1 into a sleep of
  // weeks.
  platform::SleepMs(SkipActive() == 1 ? 1u : static_cast<uint32_t>(ms < 0 ? 0 : ms));
  return QuitRequested() == 1 ? 0 : 1;
}

int RequestQuit() {
  // Set before the sleep, so that a thread in PauseMs can see it meanwhile.
  QuitRequested() = 1;
  platform::SleepMs(500);
  return 1;
}

void ResetInput() {
  auto& in = Input();
  for (auto* w : {&in.leftDown, &in.leftDownX, &in.leftDownY, &in.leftUp, &in.rightDown,
                  &in.rightDownX, &in.rightDownY, &in.autoSkip, &in.skipActive, &in.closing,
                  &in.startingUp, &in.confirmAnswer, &in.skipInputsSeen}) {
    *w = 0;
  }
  QuitRequested() = 0;
}

}  // namespace vok::core

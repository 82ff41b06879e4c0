// Game controllers (SDL's game-controller API, controllers plugged in and
// out while the game runs) as a further source of the window's input:
//
//   A               left button at the pointer (as Enter is a left click)
//   B               right button
//   Start           Escape
//   left stick, D-pad  move the pointer, in picture pixels, faster the
//                   further the stick is pushed
//   right shoulder  held: Ctrl (fast-forward)
//   left shoulder   the text log (as L)
//
// Main thread only. Nothing here needs a window, so that a test can drive
// it through SDL's virtual joysticks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window.h"

namespace vok::platform {

// Picture pixels a second with the stick pushed all the way (or the D-pad).
inline constexpr int kPadPointerSpeed = 480;
// Stick readings nearer the centre than this count as the centre.
inline constexpr int kPadDeadZone = 8000;

struct GamepadActions {
  // Presses and releases in the order they happened; ptX/ptY are left for
  // the caller (the pointer's position).
  std::vector<Message> messages;
  int moveX = 0, moveY = 0;  // whole picture pixels to move the pointer by
  bool ctrlHeld = false;
};

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  // Starts SDL's controller subsystem. False when it cannot be started.
  bool Start();
  // Reads every controller (opening those newly plugged in, closing those
  // pulled out) and what changed since the last call, `nowMs` apart.
  void Poll(uint32_t nowMs, GamepadActions& out);
  int Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A controller made in software through SDL's virtual joystick, for tests.
enum class PadButton {
  A,
  B,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight
};
enum class PadAxis { LeftX, LeftY };
// The controller's handle (>= 0), or -1 when SDL refuses.
int AttachVirtualGamepad();
void DetachVirtualGamepad(int handle);
bool SetVirtualGamepadButton(int handle, PadButton button, bool down);
bool SetVirtualGamepadAxis(int handle, PadAxis axis, int16_t value);

}  // namespace vok::platform

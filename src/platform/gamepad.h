// Game controllers (SDL's game-controller API, controllers plugged in and
// out while the game runs) as a further source of the window's input:
//
//   A               left button at the pointer (as Enter is a left click)
//   B               right button
//   Start           the right button too: what opens the system menu
//   left stick, D-pad  move the pointer, in picture pixels, faster the
//                   further the stick is pushed; while a screen has its
//                   buttons published (platform/hot_spots.h), a push is a
//                   step from one button to the next instead, repeated
//                   while held
//   right shoulder  held: Ctrl (fast-forward)
//   left shoulder   the text log (as L)
//
// Main thread only. Nothing here needs a window, so that a test can drive
// it through SDL's virtual joysticks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hot_spots.h"
#include "platform/window.h"

namespace vok::platform {

// Picture pixels a second with the stick pushed all the way (or the D-pad).
inline constexpr int kPadPointerSpeed = 480;
// Stick readings nearer the centre than this count as the centre.
inline constexpr int kPadDeadZone = 8000;
// Stepping between buttons: the stick counts as pushed beyond this, towards
// the axis pushed further; a push held steps again after the delay, then
// at each repeat.
inline constexpr int kPadStepZone = 16000;
inline constexpr uint32_t kPadRepeatDelayMs = 400;
inline constexpr uint32_t kPadRepeatMs = 150;

struct GamepadActions {
  // Presses and releases in the order they happened; ptX/ptY are left for
  // the caller (the pointer's position).
  std::vector<Message> messages;
  int moveX = 0, moveY = 0;  // whole picture pixels to move the pointer by
  // Steps between buttons, in order (only when polled with buttons to step
  // between; the pointer then does not move by itself).
  std::vector<PadDirection> steps;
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
  // pulled out) and what changed since the last call, `nowMs` apart. With
  // `stepping` the D-pad and the stick step between buttons instead of
  // moving the pointer.
  void Poll(uint32_t nowMs, GamepadActions& out, bool stepping = false);
  int Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The player's controller mappings, in SDL's gamecontrollerdb.txt format
// (one controller a line), added to those SDL knows: the number of lines
// taken, 0 when there is no such file, -1 (with `error`) when SDL cannot
// read it. Starts the controller subsystem if need be.
int AddGamepadMappings(const std::string& path, std::string& error);
// The mapping SDL holds for a controller's GUID (32 hex digits); "" for none.
std::string GamepadMappingFor(const std::string& guid);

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

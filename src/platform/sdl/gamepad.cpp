/*
 * Turns game controllers into mouse button messages, key messages, pointer movement and direction
 * steps, gathered by one Poll at a time. Start has to succeed first; Poll then opens and closes
 * controllers as they come and go, and compares each one with the state kept from the poll before.
 * Beside that, extra mappings can be loaded into SDL, and virtual controllers can be attached and
 * driven by handle. These reach Poll through SDL as real ones do, so the two halves share no state
 * but SDL's own.
 */
#include "platform/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/files.h"

namespace vok::platform {

struct Gamepads::Impl {
  struct Pad {
    // Owned here: opened in Poll, closed when the device is gone or in the destructor.
    SDL_GameController* controller = nullptr;
    // The buttons as the last poll saw them; a message goes out only when one differs.
    bool a = false, b = false, start = false, leftShoulder = false;
    double restX = 0, restY = 0;  // fractions of a pixel carried to the next poll
    int held = -1;                // the direction held while stepping (-1: none)
    uint32_t nextStepMs = 0;      // when it steps again
  };
  bool started = false;
  // Keyed by instance id, which stays with a device while it is connected; a device index shifts
  // as others leave.
  std::map<SDL_JoystickID, Pad> pads;
  uint32_t lastMs = 0;
  // Tells the first poll apart, since 0 is a valid time for lastMs.
  bool hasLast = false;
};

Gamepads::Gamepads() : impl_(std::make_unique<Impl>()) {}

Gamepads::~Gamepads() {
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad.controller);
  // The subsystem stays up: a virtual controller or another user of it
  // may still hold it, and SDL counts its users.
}

// Repeated calls return early, so SDL's count of users rises once for this object. After a failure
// it can be called again.
bool Gamepads::Start() {
  if (impl_->started) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  impl_->started = true;
  return true;
}

// Stays 0 until a Poll has opened something, as Start opens no controller.
int Gamepads::Count() const { return static_cast<int>(impl_->pads.size()); }

namespace {

// Serves for releases too; the key code travels in wParam.
Message Pressed(MsgId id, int32_t key = 0) {
  Message m;
  m.id = id;
  m.wParam = key;
  return m;
}

// A stick reading to a speed factor from -1 to 1, outside the dead zone.
double Deflection(int16_t v) {
  // Widened to int first, because -32768 has no positive int16_t. It then gives slightly more than
  // 1, which the clamp below brings back to -1.
  const int a = std::abs(static_cast<int>(v));
  if (a <= kPadDeadZone) return 0;
  // Measured from the edge of the dead zone, so speed grows from 0 there instead of jumping.
  const double f = static_cast<double>(a - kPadDeadZone) / (32767 - kPadDeadZone);
  return v < 0 ? -std::min(f, 1.0) : std::min(f, 1.0);
}

// The direction the D-pad (first) or the stick is pushed to, as a step
// between buttons; -1 for none.
int StepDirection(SDL_GameController* c) {
  auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
  if (button(SDL_CONTROLLER_BUTTON_DPAD_UP)) return static_cast<int>(PadDirection::Up);
  if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) return static_cast<int>(PadDirection::Down);
  if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) return static_cast<int>(PadDirection::Left);
  if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) return static_cast<int>(PadDirection::Right);
  const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
  if (std::max(std::abs(x), std::abs(y)) <= kPadStepZone) return -1;
  // The stronger axis wins and a tie goes to the vertical one: x and y both at 32767 give Down.
  if (std::abs(x) > std::abs(y)) {
    return static_cast<int>(x < 0 ? PadDirection::Left : PadDirection::Right);
  }
  return static_cast<int>(y < 0 ? PadDirection::Up : PadDirection::Down);
}

}  // namespace

void Gamepads::Poll(uint32_t nowMs, GamepadActions& out, bool stepping) {
  Impl& s = *impl_;
  out = GamepadActions{};
  // The output is already cleared, so a caller that polls before Start gets no stale actions.
  if (!s.started) return;
  // Refreshes the states read below; without it they would depend on someone else pumping SDL's
  // events.
  SDL_GameControllerUpdate();
  // Controllers pulled out.
  for (auto it = s.pads.begin(); it != s.pads.end();) {
    if (!SDL_GameControllerGetAttached(it->second.controller)) {
      // A button held as it went ends as if released.
      if (it->second.a) out.messages.push_back(Pressed(MsgId::LButtonUp));
      if (it->second.b) out.messages.push_back(Pressed(MsgId::RButtonUp));
      SDL_GameControllerClose(it->second.controller);
      // Erasing hands back the next iterator; stepping the erased one would be invalid.
      it = s.pads.erase(it);
    } else {
      ++it;
    }
  }
  // Controllers plugged in.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // A negative id is SDL's failure value, and a known id is a controller already open.
    if (id < 0 || s.pads.count(id)) continue;
    // The entry is made only once the open succeeds, so a failed controller is tried again at the
    // next poll.
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) s.pads[id].controller = c;
  }
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFFB to 5 is 10 ms. The cap of 100
  // ms keeps a long pause from throwing the pointer across the screen, and the first poll moves
  // nothing.
  const uint32_t dt = s.hasLast ? std::min<uint32_t>(nowMs - s.lastMs, 100) : 0;
  s.lastMs = nowMs;
  s.hasLast = true;
  for (auto& [id, pad] : s.pads) {
    SDL_GameController* c = pad.controller;
    auto edge = [&](bool& was, SDL_GameControllerButton button, Message down, Message up,
                    bool withUp) {
      const bool now = SDL_GameControllerGetButton(c, button) != 0;
      if (now && !was) out.messages.push_back(down);
      if (!now && was && withUp) out.messages.push_back(up);
      was = now;
    };
    edge(pad.a, SDL_CONTROLLER_BUTTON_A, Pressed(MsgId::LButtonDown), Pressed(MsgId::LButtonUp),
         true);
    edge(pad.b, SDL_CONTROLLER_BUTTON_B, Pressed(MsgId::RButtonDown), Pressed(MsgId::RButtonUp),
         true);
    edge(pad.start, SDL_CONTROLLER_BUTTON_START, Pressed(MsgId::RButtonDown),
         Pressed(MsgId::RButtonUp), true);
    // With withUp false the empty release message is never sent.
    edge(pad.leftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Pressed(MsgId::KeyDown, 'L'),
         Message{}, false);
    // A level, not an edge: true on every poll while any controller holds the shoulder.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) out.ctrlHeld = true;
    if (stepping) {
      pad.restX = pad.restY = 0;
      const int d = StepDirection(c);
      // A new direction steps at once and then waits the longer first delay. Pressed at 1000, it
      // repeats no sooner than 1000 + kPadRepeatDelayMs.
      if (d >= 0 && d != pad.held) {
        out.steps.push_back(static_cast<PadDirection>(d));
        pad.nextStepMs = nowMs + kPadRepeatDelayMs;
      } else if (d >= 0 && static_cast<int32_t>(nowMs - pad.nextStepMs) >= 0) {
        out.steps.push_back(static_cast<PadDirection>(d));
        pad.nextStepMs = nowMs + kPadRepeatMs;
      }
      // Storing -1 on release lets the same direction step at once when pushed again.
      pad.held = d;
      continue;
    }
    pad.held = -1;
    double fx = Deflection(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    double fy = Deflection(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    // The D-pad overrides the stick at full speed; with opposite buttons down, right and down win,
    // being tested last.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) fx = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) fx = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) fy = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) fy = 1;
    // A centred axis drops its fraction, so it can't leak into the next push.
    if (fx == 0) pad.restX = 0;
    if (fy == 0) pad.restY = 0;
    pad.restX += fx * kPadPointerSpeed * dt / 1000.0;
    pad.restY += fy * kPadPointerSpeed * dt / 1000.0;
    // Truncates toward zero and carries the rest. At 1.75 pixels a poll, the first moves 1 and
    // keeps 0.75, the second reaches 2.5, moves 2 and keeps 0.5.
    const int mx = static_cast<int>(pad.restX), my = static_cast<int>(pad.restY);
    pad.restX -= mx;
    pad.restY -= my;
    // Summed, so several controllers push the one pointer together.
    out.moveX += mx;
    out.moveY += my;
  }
}

// Returns the number of mappings added, 0 if there is no such file, or -1 with the reason in
// error.
int AddGamepadMappings(const std::string& path, std::string& error) {
  // Read here, in one step that never blocks and checks the file it opened
  // (a folder or a FIFO is no regular file), and handed to SDL from memory.
  constexpr size_t kMaxBytes = 16u << 20;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return 0;
  std::string bytes;
  // Asks for one byte over the limit, so that a size of 16777217 can show a file that is too
  // large.
  if (!ReadRegularFile(path, bytes, kMaxBytes + 1)) {
    error = std::filesystem::is_regular_file(path, ec) ? "cannot be read" : "not a regular file";
    return -1;
  }
  if (bytes.size() > kMaxBytes) {
    error = "larger than 16 MB";
    return -1;
  }
  // SDL reads straight from bytes without copying, so the string must outlive the stream. The size
  // check above keeps the cast to int in range.
  SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!file) {
    error = SDL_GetError();
    return -1;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_RWclose(file);
    error = SDL_GetError();
    return -1;
  }
  // The 1 makes SDL close the stream, on failure too; only the early return above closes it by
  // hand.
  const int added = SDL_GameControllerAddMappingsFromRW(file, 1);
  if (added < 0) error = SDL_GetError();
  // The mappings stay with SDL, which counts the subsystem's users.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return added < 0 ? -1 : added;
}

std::string GamepadMappingFor(const std::string& guid) {
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
  if (!mapping) return "";
  // SDL allocated the text for the caller, so it is copied before being freed.
  std::string out = mapping;
  SDL_free(mapping);
  return out;
}

// --- virtual controllers -------------------------------------------------------

namespace {
// Open virtual joysticks by handle. Each entry stands for one open joystick and one count on the
// subsystem, both given back on detach.
std::map<int, SDL_Joystick*>& Virtuals() {
  static std::map<int, SDL_Joystick*> v;
  return v;
}

int ButtonOf(PadButton b) {
  switch (b) {
    case PadButton::A: return SDL_CONTROLLER_BUTTON_A;
    case PadButton::B: return SDL_CONTROLLER_BUTTON_B;
    case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
    case PadButton::LeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case PadButton::RightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case PadButton::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PadButton::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PadButton::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PadButton::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  }
  return SDL_CONTROLLER_BUTTON_A;
}
}  // namespace

int AttachVirtualGamepad() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.nhats = 0;
  // One bit for each button, from 0 up; the axis mask likewise, where 6 axes give 63.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "vok test controller";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    // Each failure path undoes what was done so far, so a -1 leaves no count or device behind.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return -1;
  }
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) {
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return -1;
  }
  // The instance id serves as the handle, because the index can change when other devices leave.
  const int handle = static_cast<int>(SDL_JoystickInstanceID(j));
  Virtuals()[handle] = j;
  return handle;
}

void DetachVirtualGamepad(int handle) {
  auto it = Virtuals().find(handle);
  // An unknown or already detached handle stops here, so the subsystem's count is not dropped
  // twice.
  if (it == Virtuals().end()) return;
  // The device's index now, which may have moved since it was attached.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == handle) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  SDL_JoystickClose(it->second);
  Virtuals().erase(it);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// False for an unknown handle or when SDL refuses. The new value shows at SDL's next update, such
// as the one in Poll.
bool SetVirtualGamepadButton(int handle, PadButton button, bool down) {
  auto it = Virtuals().find(handle);
  return it != Virtuals().end() &&
         SDL_JoystickSetVirtualButton(it->second, ButtonOf(button), down ? 1 : 0) == 0;
}

bool SetVirtualGamepadAxis(int handle, PadAxis axis, int16_t value) {
  auto it = Virtuals().find(handle);
  const int a = axis == PadAxis::LeftX ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
  return it != Virtuals().end() && SDL_JoystickSetVirtualAxis(it->second, a, value) == 0;
}

}  // namespace vok::platform

// The automation of a run that nobody watches: an events file (what it
// says and when), a stop time and snapshots. Internal to the window layer,
// whose main loop runs it.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/gamepad.h"
#include "platform/window.h"

namespace vok::platform::detail {

// One line of an events file: at `at` milliseconds, `verb` ("click",
// "key enter", "wheel up", "answer yes", ...) with the client position x, y
// of the verbs that take one; `line` is its line in the file.
struct ScriptedEvent {
  uint64_t at;
  std::string verb;
  int x = 0, y = 0;
  int line = 0;
};

// The key code of a reading comfort's key name; 0 for no such name.
int32_t ComfortKeyCode(const std::string& name);
// Reads the events file at `path` into `out`, sorted by time (stable).
// False at the first line it cannot read, with "PATH:LINE: what" in `error`.
bool ParseEvents(const std::string& path, std::deque<ScriptedEvent>& out, std::string& error);

// Replaces the automation before (tests and fuzzing choose the backend again
// and again in one process): drops the events and answers still to come and
// reads `eventsFile` ("" for none). False, with `error`, on a bad file.
bool LoadEvents(const std::string& eventsFile, std::string& error);
// The stop time and the snapshots of `options`; after LoadEvents.
void ArmAutomation(const AutomationOptions& options);
// Whether an events file or a stop time drives the run: nobody watches.
bool Automated();
// Whether the events file holds Ctrl down.
bool ScriptedCtrlDown();
// Delivers the events that are due, and the stop (the exit dialog answered
// yes); whether anything was delivered.
bool RunAutomation();
// The time of the next scripted event or of the stop; false when none.
bool NextAutomation(uint64_t& at);

// Whether the events file holds a controller line ("pad ...").
bool ScriptedPadEvents();
// The button and its new state of a controller line ("pad a down", "pad
// start up", ...); false for any other line.
bool ScriptedPadButton(const std::string& verb, PadButton& button, bool& down);
// Hands a controller line to the backend (window.cpp).
void DeliverPadEvent(const std::string& verb, int x, int y);

// The window layer's cursor, in client coordinates (window.cpp).
void SetClientCursor(int x, int y);

}  // namespace vok::platform::detail

// The reading comforts' share of the input: the mouse wheel, the keys of
// the text log and the auto-advance switch, and the player's choices about
// them. As with InputState, the window procedure sets these words and the
// script thread's queries take them; none of them is part of the game's
// own state, and with none of the new input they are never touched.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace vok::core {

// Keys latched for the text log, one bit each.
enum ComfortKey : uint32_t {
  kComfortLog = 1u << 0,  // L, or the gamepad's left shoulder: open (or close) the log
  kComfortPageUp = 1u << 1,
  kComfortPageDown = 1u << 2,
  kComfortLineUp = 1u << 3,
  kComfortLineDown = 1u << 4,
  kComfortHome = 1u << 5,
  kComfortEnd = 1u << 6,
  kComfortEscape = 1u << 7,  // only while the log is open; otherwise Escape asks to quit
  kComfortCopy = 1u << 8,    // Ctrl+C while the log is open: copy what it shows
};

// What Ctrl+C and the pages do with the clipboard.
enum class ClipboardUse {
  Off,       // clipboard=off: nothing is copied
  OnKey,     // the default: Ctrl+C copies the page
  EachPage,  // clipboard=each-page: every page too, as it waits for its last click
};

struct ComfortInput {
  std::atomic<int32_t> wheelUp{0}, wheelDown{0};  // notches latched and not yet taken
  std::atomic<uint32_t> keys{0};                  // ComfortKey bits
  std::atomic<int32_t> logOpen{0};      // 1 while the text log (or the save browser) is shown
  std::atomic<int32_t> logWaits{0};     // waits running that can open the log
  std::atomic<int32_t> autoAdvance{0};  // 1 while auto-advance is on
  std::atomic<uint32_t> quickKeys{0};   // QuickKey bits latched and not yet taken
  std::atomic<int32_t> quickWaits{0};   // waits running that serve the quick keys
  // 1 from the first text of a page not yet read to the end of its click
  // wait, when skipping stops there (skip=read): fast-forward is held off.
  std::atomic<int32_t> unreadPage{0};
  std::atomic<uint32_t> stepKeys{0};  // StepKey bits latched and not yet taken
  std::atomic<int32_t> stepWaits{0};  // waits running that serve the step keys
};
ComfortInput& Comfort();

// What the player chose in the config file (read once at start-up).
struct ComfortSettings {
  bool textLog = true;       // text-log
  bool wheelAdvance = true;  // wheel-advance: wheel down acts as a click in click waits
  bool autoAtStart = false;  // auto-advance
  int32_t autoKey = 'A';     // auto-advance-key: a letter, or 0 for none
  bool gamepad = true;       // gamepad
  bool speak = false;        // speak
  ClipboardUse clipboard = ClipboardUse::OnKey;  // clipboard
  bool quickSave = true;                         // quick-save: F5 and F9
  int32_t autosaveMinutes = 5;                   // autosave-minutes: 0 for no automatic saves
  bool thumbs = true;                            // thumbs: a picture written with each save
  bool saveBrowser = true;                       // save-browser: F2
  // skip (or --skip): 1 read, Ctrl and the system menu's skip stop at the
  // first page not yet read; 0 all, they skip everything. -1 until
  // SettleClockDefaults: read in a run on the real clock, all on the
  // simulated one.
  int32_t skipRead = -1;
  // log-voice: 1 a page that played a voice shows a mark in the text log,
  // which plays it again; -1 until SettleClockDefaults, as skip.
  int32_t logVoice = -1;
  bool stepBack = true;  // step-back: Left, Backspace, Right
};
ComfortSettings& ComfortConfig();
// Reads the keys above from the player's config file, and `unfocused`
// (mute, pause or play; unset: mute while minimised, play while merely
// unfocused) into the platform's focus policy; a value that is not
// understood is reported on standard error and the default kept.
void LoadComfortSettings();
// The settings left open above, by the clock the run is on: what a run on
// the simulated clock records stays as it was before they existed.
void SettleClockDefaults(bool simulated);
// "read" -> 1, "all" -> 0, else -1.
int ParseSkipMode(const std::string& value);

// The text that Ctrl+C copies outside the text log (the page being read,
// UTF-8), given by the script layer at start-up.
using PageTextFn = std::string (*)();
PageTextFn& PageTextHook();
// "on", "yes", "true", "1" -> 1; "off", "no", "false", "0" -> 0; else -1.
int ParseSwitch(const std::string& value);

// The caption's mark of auto-advance.
inline constexpr char kAutoCaption[] = " — auto";
// Flips auto-advance and shows it in the caption.
void ToggleAutoAdvance();
void SetAutoAdvance(bool on);

// The window procedure's share: a wheel message and a key that is not
// Enter or Escape. True when the key was one of the comforts'. Ctrl+C
// (platform::kKeyCopy) copies the page at once, or, over the text log,
// is latched for the log to copy what it shows.
void LatchWheel(int32_t notches);
bool LatchComfortKey(int32_t key);

// Queries of the script thread. A wheel-down notch in a click wait, when
// the wheel advances (takes every latched notch); a request to open the
// text log (wheel up, Page Up, L), when the log is on (takes them all).
int WheelAdvancePressed();
int TextLogRequested();
// Takes the latched notches and keys (for the log's own loop).
int32_t TakeWheelUp();
int32_t TakeWheelDown();
uint32_t TakeComfortKeys();

// Held by a wait that can open the text log (a click wait): only while one
// runs, or the log is open, are wheel-up notches and the log's keys
// latched, so that none pressed on a screen without the log (the title)
// opens it later by itself; what the wait leaves of them is dropped when
// it ends.
class LogWaitScope {
 public:
  LogWaitScope();
  ~LogWaitScope();
  LogWaitScope(const LogWaitScope&) = delete;
  LogWaitScope& operator=(const LogWaitScope&) = delete;
};

// The quick save keys, one bit each.
enum QuickKey : uint32_t {
  kQuickSaveKey = 1u << 0,    // F5
  kQuickLoadKey = 1u << 1,    // F9
  kSaveBrowserKey = 1u << 2,  // F2
};
// The window procedure's share: F5, F9 and F2. True when the key was one
// of them. They are latched only while a wait that serves them runs and the
// player has not switched them off, so that a press on the title screen
// never saves later by itself.
bool LatchQuickKey(int32_t key);
// The script thread's: the latched bits, taken.
uint32_t TakeQuickKeys();
// F2 pressed inside a screen that a wait opened (the system menu, the text
// log) belongs to that screen: dropped when it closes, so the browser never
// opens after it by itself.
void DropSaveBrowserKey();
// Held by a wait in which the story can be saved and loaded (a click wait,
// a choice); what it leaves latched is dropped when the last one ends.
class QuickKeyScope {
 public:
  QuickKeyScope();
  ~QuickKeyScope();
  QuickKeyScope(const QuickKeyScope&) = delete;
  QuickKeyScope& operator=(const QuickKeyScope&) = delete;
};

// The keys that step back through the pages read and forward again, one
// bit each.
enum StepKey : uint32_t {
  kStepBackKey = 1u << 0,     // Left, Backspace, Shift+wheel up
  kStepForwardKey = 1u << 1,  // Right
};
// The window procedure's share: true when the key was one of them. They
// are latched only while a click wait serves them, the text log is closed
// and the player has not switched step-back off, so that a press on a
// built-in screen or over the log never steps later by itself; there
// Shift+wheel up is a wheel-up notch, as without Shift.
bool LatchStepKey(int32_t key);
// The script thread's: the latched bits, taken.
uint32_t TakeStepKeys();
// Held by a click wait; what it leaves latched is dropped when it ends.
class StepKeyScope {
 public:
  StepKeyScope();
  ~StepKeyScope();
  StepKeyScope(const StepKeyScope&) = delete;
  StepKeyScope& operator=(const StepKeyScope&) = delete;
};

// Test hook: every word back to 0 and the settings to their defaults.
void ResetComfort();

}  // namespace vok::core

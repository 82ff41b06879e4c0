/*
 * Reads the player's comfort settings and latches key presses and wheel notches until the code
 * waiting for them takes them. The Latch functions set bits or add to counts in the shared
 * ComfortInput, and the Take functions read and clear them in one exchange. Live log, quick-key
 * and step-key scopes are counted, and their keys are stored only while the matching count is
 * above zero (or, for the log, while it is open), so a press nobody waits for does not fire later.
 * Settings that depend on the clock stay negative after loading until SettleClockDefaults fills
 * them.
 */
#include "core/comfort.h"

#include <cctype>
#include <cstdio>

#include "core/layer_state.h"
#include "platform/focus.h"
#include "platform/player_config.h"
#include "platform/window.h"

namespace vok::core {

ComfortInput& Comfort() { return CoreLayer().comfort; }

ComfortSettings& ComfortConfig() { return CoreLayer().data.comfortSettings; }

namespace {

std::string Lower(const std::string& value) {
  std::string v;
  // The cast matters for bytes above 0x7F: where char is signed they are negative, and
  // std::tolower is undefined for those.
  for (char c : value) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v;
}

}  // namespace

// The third result, -1, lets a caller tell an unknown word from "off" and keep its default with a
// warning.
int ParseSwitch(const std::string& value) {
  const std::string v = Lower(value);
  if (v == "on" || v == "yes" || v == "true" || v == "1") return 1;
  if (v == "off" || v == "no" || v == "false" || v == "0") return 0;
  return -1;
}

namespace {

// An unset key or an unknown word leaves `out` as it was, so the default must be in place before
// the call.
void ReadSwitch(const char* key, bool& out) {
  const std::string v = platform::PlayerConfigValue(key);
  if (v.empty()) return;
  const int s = ParseSwitch(v);
  if (s < 0) {
    std::fprintf(stderr, "vok: %s: %s = %s is not on or off; kept %s\n",
                 platform::PlayerConfigPath().c_str(), key, v.c_str(), out ? "on" : "off");
    return;
  }
  out = s == 1;
}

// A whole number of minutes, at most a day (so that the milliseconds fit in
// 32 bits); "off" is 0.
void ReadMinutes(const char* key, int32_t& out) {
  const std::string v = platform::PlayerConfigValue(key);
  if (v.empty()) return;
  constexpr int32_t kMost = 24 * 60;
  int32_t n = 0;
  // Four digits at most keep n at 9,999 or below, so the sum cannot overflow. "90" gives 90;
  // "1441" parses but exceeds 1,440, so the old value is kept; "12a" fails at the letter.
  bool ok = v.size() <= 4;
  for (char c : v) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) n = n * 10 + (c - '0');
  }
  // Tested before the number so that "no" and "false" mean 0 as well. "1" is a switch word too,
  // but only the off words are caught here, so it still means one minute.
  if (ParseSwitch(v) == 0) {
    out = 0;
  } else if (ok && n <= kMost) {
    out = n;
  } else {
    std::fprintf(stderr, "vok: %s: %s = %s is not a number of minutes from 0 to %d; kept %d\n",
                 platform::PlayerConfigPath().c_str(), key, v.c_str(), kMost, out);
  }
}

void ReadClipboard(ClipboardUse& out) {
  const std::string v = Lower(platform::PlayerConfigValue("clipboard"));
  if (v.empty()) return;
  // Must come before the switch test, which would reject this word as unknown.
  if (v == "each-page") {
    out = ClipboardUse::EachPage;
  } else if (ParseSwitch(v) >= 0) {
    out = ParseSwitch(v) == 1 ? ClipboardUse::OnKey : ClipboardUse::Off;
  } else {
    std::fprintf(stderr, "vok: %s: clipboard = %s is not on, off or each-page; kept the default\n",
                 platform::PlayerConfigPath().c_str(), v.c_str());
  }
}

// A switch whose default the clock settles: unset stays -1.
void ReadClockSwitch(const char* key, int32_t& out) {
  const std::string v = platform::PlayerConfigValue(key);
  if (v.empty()) return;
  if (const int s = ParseSwitch(v); s >= 0) {
    out = s;
  } else {
    std::fprintf(stderr, "vok: %s: %s = %s is not on or off; kept the default\n",
                 platform::PlayerConfigPath().c_str(), key, v.c_str());
  }
}

void ReadSkipMode(int32_t& out) {
  const std::string v = platform::PlayerConfigValue("skip");
  if (v.empty()) return;
  if (const int s = ParseSkipMode(v); s >= 0) {
    out = s;
  } else {
    std::fprintf(stderr, "vok: %s: skip = %s is not read or all; kept the default\n",
                 platform::PlayerConfigPath().c_str(), v.c_str());
  }
}

// unfocused=mute|pause|play covers a minimised window as well; unset, a
// minimised window is muted and one merely in the background plays on.
void ReadUnfocused() {
  const std::string v = Lower(platform::PlayerConfigValue("unfocused"));
  platform::FocusPolicy policy;
  // An off word counts as "play", but an on word is rejected, since it would not say which action
  // is wanted.
  if (v == "mute" || v == "pause" || v == "play" || ParseSwitch(v) == 0) {
    const platform::FocusAction a = v == "mute"    ? platform::FocusAction::Mute
                                    : v == "pause" ? platform::FocusAction::Pause
                                                   : platform::FocusAction::Play;
    policy.unfocused = a;
    policy.minimised = a;
  } else if (!v.empty()) {
    std::fprintf(stderr, "vok: %s: unfocused = %s is not mute, pause or play; kept the default\n",
                 platform::PlayerConfigPath().c_str(), v.c_str());
  }
  // Set even when the key is absent or wrong, so a policy from an earlier load does not linger.
  platform::SetFocusPolicy(policy);
}

}  // namespace

void LoadComfortSettings() {
  ComfortSettings& s = ComfortConfig();
  ReadSwitch("text-log", s.textLog);
  ReadSwitch("wheel-advance", s.wheelAdvance);
  ReadSwitch("auto-advance", s.autoAtStart);
  ReadSwitch("gamepad", s.gamepad);
  ReadSwitch("speak", s.speak);
  const std::string key = platform::PlayerConfigValue("auto-advance-key");
  if (!key.empty()) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && std::isalpha(c)) {
      // Stored in upper case because LatchComfortKey compares it directly with the key code, where
      // letters are capitals as in 'L'.
      s.autoKey = std::toupper(c);
    } else if (ParseSwitch(key) == 0) {
      // Zero turns the key off; LatchComfortKey refuses to match a key code of 0 for this reason.
      s.autoKey = 0;
    } else {
      std::fprintf(stderr, "vok: %s: auto-advance-key = %s is not a letter; kept %c\n",
                   platform::PlayerConfigPath().c_str(), key.c_str(), static_cast<char>(s.autoKey));
    }
  }
  // L opens the log; it cannot also be the auto-advance key.
  if (s.autoKey == 'L') s.autoKey = 'A';
  ReadClipboard(s.clipboard);
  ReadSwitch("quick-save", s.quickSave);
  ReadMinutes("autosave-minutes", s.autosaveMinutes);
  ReadSwitch("thumbs", s.thumbs);
  ReadSwitch("save-browser", s.saveBrowser);
  ReadSwitch("step-back", s.stepBack);
  ReadUnfocused();
  ReadSkipMode(s.skipRead);
  ReadClockSwitch("log-voice", s.logVoice);
}

int ParseSkipMode(const std::string& value) {
  const std::string v = Lower(value);
  return v == "read" ? 1 : v == "all" ? 0 : -1;
}

// Fills only values still negative, so a choice from the configuration wins over the clock. A
// simulated clock gives 0 for both, which for skipping is the "all" mode; a real one gives 1, the
// "read" mode.
void SettleClockDefaults(bool simulated) {
  ComfortSettings& s = ComfortConfig();
  if (s.skipRead < 0) s.skipRead = simulated ? 0 : 1;
  if (s.logVoice < 0) s.logVoice = simulated ? 0 : 1;
}

PageTextFn& PageTextHook() { return CoreLayer().data.pageTextHook; }

// Changes to the flag go through here so that the window caption stays in step with it.
void SetAutoAdvance(bool on) {
  Comfort().autoAdvance = on ? 1 : 0;
  platform::SetWindowCaptionSuffix(on ? kAutoCaption : "");
}

void ToggleAutoAdvance() { SetAutoAdvance(Comfort().autoAdvance == 0); }

namespace {

// Whether a wait or the log itself can take what is meant for the log.
bool LogCanTake() { return Comfort().logOpen != 0 || Comfort().logWaits > 0; }

// The log's keys and notches, taken and dropped.
void DropLogInput() {
  Comfort().wheelUp = 0;
  Comfort().keys = 0;
}

}  // namespace

LogWaitScope::LogWaitScope() { ++Comfort().logWaits; }

LogWaitScope::~LogWaitScope() {
  // Scopes may nest: with two alive, ending the inner one leaves the count at 1 and the input in
  // place for the outer.
  if (--Comfort().logWaits == 0) DropLogInput();
}

void LatchWheel(int32_t notches) {
  // A runaway device cannot push the counts anywhere near overflow.
  notches = notches > 100 ? 100 : notches < -100 ? -100 : notches;
  // Upward notches are dropped unless the log can take them, while downward ones are counted
  // regardless. The limit is tested before adding, so a call that finds 999 can leave 1,099.
  if (notches > 0 && LogCanTake() && Comfort().wheelUp < 1000) Comfort().wheelUp += notches;
  if (notches < 0 && Comfort().wheelDown < 1000) Comfort().wheelDown += -notches;
}

namespace {

void CopyPage() {
  if (ComfortConfig().clipboard == ClipboardUse::Off) return;
  // With the log open, the request is left as a bit for the log to act on; otherwise the page text
  // is copied at once, if a hook supplies it.
  if (Comfort().logOpen != 0) {
    Comfort().keys.fetch_or(kComfortCopy);
    return;
  }
  if (const PageTextFn page = PageTextHook()) platform::CopyToClipboard(page());
}

}  // namespace

// True means the key belongs to these features, even if the press was then dropped because a
// setting is off or nobody is waiting. False leaves the key to the caller.
bool LatchComfortKey(int32_t key) {
  if (key == platform::kKeyCopy) {
    CopyPage();
    return true;
  }
  uint32_t bit = 0;
  switch (key) {
    case platform::kKeyPageUp: bit = kComfortPageUp; break;
    case platform::kKeyPageDown: bit = kComfortPageDown; break;
    case platform::kKeyUp: bit = kComfortLineUp; break;
    case platform::kKeyDown: bit = kComfortLineDown; break;
    case platform::kKeyHome: bit = kComfortHome; break;
    case platform::kKeyEnd: bit = kComfortEnd; break;
    case 'L': bit = kComfortLog; break;
    default: break;
  }
  // Tested before the log bits are latched, so a key set for auto-advance toggles it and does not
  // reach the log as well.
  if (key != 0 && key == ComfortConfig().autoKey) {
    ToggleAutoAdvance();
    return true;
  }
  if (bit == 0) return false;
  if (LogCanTake()) Comfort().keys.fetch_or(bit);
  return true;
}

namespace {

// F2, latched as F5 and F9 are, under a switch of its own.
bool LatchSaveBrowserKey(int32_t key) {
  if (key != platform::kKeySaveBrowser) return false;
  if (ComfortConfig().saveBrowser && Comfort().quickWaits > 0) {
    Comfort().quickKeys.fetch_or(kSaveBrowserKey);
  }
  return true;
}

}  // namespace

bool LatchQuickKey(int32_t key) {
  const uint32_t bit = key == platform::kKeyQuickSave   ? kQuickSaveKey
                       : key == platform::kKeyQuickLoad ? kQuickLoadKey
                                                        : 0u;
  // The save browser's key shares quickKeys with these two, so one TakeQuickKeys call returns them
  // together.
  if (bit == 0) return LatchSaveBrowserKey(key);
  if (ComfortConfig().quickSave && Comfort().quickWaits > 0) Comfort().quickKeys.fetch_or(bit);
  return true;
}

// Clears this one bit and leaves a pending quick save or quick load for its taker.
void DropSaveBrowserKey() { Comfort().quickKeys.fetch_and(~uint32_t{kSaveBrowserKey}); }

uint32_t TakeQuickKeys() { return Comfort().quickKeys.exchange(0); }

QuickKeyScope::QuickKeyScope() { ++Comfort().quickWaits; }

QuickKeyScope::~QuickKeyScope() {
  if (--Comfort().quickWaits == 0) Comfort().quickKeys = 0;
}

bool LatchStepKey(int32_t key) {
  uint32_t bit = 0;
  switch (key) {
    // Three inputs share one bit, so several of them before the next TakeStepKeys count as a
    // single step back.
    case platform::kKeyLeft:
    case platform::kKeyBackspace:
    case platform::kKeyShiftWheelUp: bit = kStepBackKey; break;
    case platform::kKeyRight: bit = kStepForwardKey; break;
    default: return false;
  }
  // Over the text log they are the log's, not the wait's.
  if (ComfortConfig().stepBack && Comfort().stepWaits > 0 && Comfort().logOpen == 0) {
    Comfort().stepKeys.fetch_or(bit);
  } else if (key == platform::kKeyShiftWheelUp) {
    // LatchWheel applies its own test, so the notch is still dropped when the log cannot take it.
    LatchWheel(1);  // anywhere else Shift changes nothing about the wheel
  }
  return true;
}

uint32_t TakeStepKeys() { return Comfort().stepKeys.exchange(0); }

StepKeyScope::StepKeyScope() { ++Comfort().stepWaits; }

StepKeyScope::~StepKeyScope() {
  if (--Comfort().stepWaits == 0) Comfort().stepKeys = 0;
}

int32_t TakeWheelUp() { return Comfort().wheelUp.exchange(0); }
int32_t TakeWheelDown() { return Comfort().wheelDown.exchange(0); }
uint32_t TakeComfortKeys() { return Comfort().keys.exchange(0); }

int WheelAdvancePressed() {
  if (Comfort().wheelDown == 0) return 0;
  // Taken before the setting is looked at, so notches do not pile up while the feature is off. The
  // whole count goes at once: three notches give one advance, and the next call returns 0.
  TakeWheelDown();
  return ComfortConfig().wheelAdvance ? 1 : 0;
}

int TextLogRequested() {
  ComfortInput& c = Comfort();
  if (c.wheelUp == 0 && (c.keys & (kComfortLog | kComfortPageUp)) == 0) return 0;
  TakeWheelUp();
  // Removes just the two keys that open the log; others, such as the line keys, stay latched for
  // it. As with the wheel, the request is used up even when the log is switched off.
  c.keys.fetch_and(~(kComfortLog | kComfortPageUp));
  return ComfortConfig().textLog ? 1 : 0;
}

void ResetComfort() {
  ComfortInput& c = Comfort();
  c.wheelUp = 0;
  c.wheelDown = 0;
  c.keys = 0;
  c.logOpen = 0;
  c.logWaits = 0;
  c.quickKeys = 0;
  c.quickWaits = 0;
  c.unreadPage = 0;
  c.stepKeys = 0;
  c.stepWaits = 0;
  // Called rather than clearing the flag directly, so that the caption loses its suffix too.
  SetAutoAdvance(false);
  // Discards what LoadComfortSettings read, so the clock-dependent values need settling again
  // after a reset.
  ComfortConfig() = ComfortSettings{};
  PageTextHook() = nullptr;
  platform::ResetFocus();
}

}  // namespace vok::core

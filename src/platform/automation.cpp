// The automation of a run that nobody watches: the events file, the stop
// time and the snapshots. The main loop runs the events due on each pass;
// they arrive as the messages a player's input would post.
#include "platform/automation.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "formats/text.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/focus.h"

namespace vok::platform::detail {
namespace {

// Plays a script of timed input into the main loop, with all its state in the one object that
// Harness() returns. LoadEvents parses the script into a queue sorted by time and ArmAutomation
// sets the stop time and the snapshots; after that RunAutomation takes out what is due on each
// pass and DeliverEvent turns each verb into messages, cursor moves or window notes. A verb with a
// second half, such as a click or a pad tap, puts its release back into the same queue as a later
// event. Scripted answers wait in a queue of their own until a question takes one. No lock guards
// this state, so the calls belong on one thread.
struct Automation {
  // The events still to come, sorted by time (stable); a delivered event
  // is dropped, so that long runs do not pile them up.
  std::deque<ScriptedEvent> events;
  bool automated = false;  // an events file or a stop time: nobody watches
  // Elapsed milliseconds; a negative value means no stop, while 0 stops on the first pass.
  int64_t stopAt = -1;
  // Set once the stop has fired, so that Close is posted once and NextAutomation no longer reports
  // that time.
  bool stopDone = false;
  // 1 is yes and 2 is no, the next to be given at the front; 0 is kept free because
  // PopQueuedAnswer returns it for an empty queue.
  std::deque<int> answers;
  bool ctrl = false;
};

Automation& Harness() {
  static Automation a;
  return a;
}

void InsertEvent(ScriptedEvent ev) {
  Automation& l = Harness();
  // Needs the queue already sorted. The new event lands after those of equal time: with 100, 101
  // and 200 queued, another 101 goes just before the 200.
  auto it =
      std::upper_bound(l.events.begin(), l.events.end(), ev,
                       [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
  l.events.insert(it, ev);
}

// How long a controller button given without "down" or "up" is held: a
// few of the main loop's passes, shorter than a held D-pad's repeat.
constexpr uint64_t kPadTapMs = 100;

// The button names as the script spells them, shared by the parser and ScriptedPadButton. "stick"
// cannot be one of them, since the parser takes that word first.
constexpr struct {
  const char* name;
  PadButton button;
} kPadButtons[] = {
    {"a", PadButton::A},
    {"b", PadButton::B},
    {"start", PadButton::Start},
    {"lshoulder", PadButton::LeftShoulder},
    {"rshoulder", PadButton::RightShoulder},
    {"up", PadButton::DpadUp},
    {"down", PadButton::DpadDown},
    {"left", PadButton::DpadLeft},
    {"right", PadButton::DpadRight},
};

// Expects verbs in the joined form that ParseEvents builds, such as "wheel up". Past the pad
// branch the tests are independent, so one verb may pass several of them.
void DeliverEvent(const ScriptedEvent& ev) {
  Automation& l = Harness();
  const std::string& v = ev.verb;
  if (v.rfind("pad ", 0) == 0) {
    if (v.size() > 4 && v.compare(v.size() - 4, 4, " tap") == 0) {
      const std::string name = v.substr(0, v.size() - 4);
      DeliverPadEvent(name + " down", 0, 0);
      ScriptedEvent up = ev;
      // Counted from the scheduled time, not from the delivery: a tap at 500 is let go at 600, and
      // a pass that comes only at 650 delivers both.
      up.at = ev.at + kPadTapMs;
      up.verb = name + " up";
      InsertEvent(up);
    } else {
      DeliverPadEvent(v, ev.x, ev.y);
    }
    return;
  }
  // The cursor moves before the button message is posted, so that whoever handles the message
  // finds it in place. "rup" is not listed and leaves the cursor where it is.
  if (v == "move" || v == "down" || v == "up" || v == "click" || v == "rdown" || v == "rclick") {
    SetClientCursor(ev.x, ev.y);
  }
  if (v == "down") PostMessage(MsgId::LButtonDown, 0, 0);
  if (v == "up") PostMessage(MsgId::LButtonUp, 0, 0);
  if (v == "rdown") PostMessage(MsgId::RButtonDown, 0, 0);
  if (v == "click" || v == "rclick") {
    PostMessage(v == "click" ? MsgId::LButtonDown : MsgId::RButtonDown, 0, 0);
    // The copy keeps X and Y, so the "up" of a click at 200 sets the cursor to the same point
    // again at 201.
    ScriptedEvent up = ev;
    up.at = ev.at + 1;
    up.verb = v == "click" ? "up" : "rup";
    InsertEvent(up);
  }
  if (v == "rup") PostMessage(MsgId::RButtonUp, 0, 0);
  if (v == "key enter" || v == "key escape") {
    int32_t key = v == "key enter" ? kKeyEnter : kKeyEscape;
    PostMessage(MsgId::KeyDown, key, 0);
    ScriptedEvent up = ev;
    up.at = ev.at + 1;
    up.verb = key == kKeyEnter ? "keyup enter" : "keyup escape";
    InsertEvent(up);
  }
  if (v == "key f11") PostMessage(MsgId::KeyDown, kKeyDisplayMode, 0);
  if (v == "key f12") PostMessage(MsgId::KeyDown, kKeyScreenshot, 0);
  if (v == "key f3") PostMessage(MsgId::KeyDown, kKeyLanguage, 0);
  if (v.rfind("key ", 0) == 0) {
    // ComfortKeyCode gives 0 for the keys that have their own lines here, such as enter or f11, so
    // those are not posted twice.
    if (int32_t key = ComfortKeyCode(v.substr(4))) {
      // With Ctrl held a letter is no comfort's toggle; C copies.
      if (l.ctrl) key = key == 'C' ? kKeyCopy : 0;
      // A zero here is a key swallowed by Ctrl, which covers named keys such as "pageup" as well
      // as letters.
      if (key != 0) PostMessage(MsgId::KeyDown, key, 0);
    }
  }
  // The console's keys, and text typed into it one character a message.
  if (v == "key f8") PostMessage(MsgId::KeyDown, kKeyConsole, 0);
  if (v == "key tab") PostMessage(MsgId::KeyDown, kKeyTab, 0);
  if (v.rfind("type ", 0) == 0) {
    // Goes by code point, not by byte, so an accented letter of two UTF-8 bytes is one message.
    for (char32_t c : formats::CodePointsOf(v.substr(5))) {
      PostMessage(MsgId::Char, static_cast<int32_t>(c), 0);
    }
  }
  // What Shift+R does, and what a change of the sources seen does.
  if (v == "key shift+r" || v == "reload") PostMessage(MsgId::KeyDown, kKeyReload, 0);
  if (v == "focus out" || v == "focus in") NoteWindowFocus(v == "focus in");
  if (v == "minimise" || v == "restore") NoteWindowMinimised(v == "minimise");
  if (v == "wheel up" || v == "wheel down") {
    PostMessage(MsgId::MouseWheel, v == "wheel up" ? 1 : -1, 0);
  }
  if (v == "wheel shift-up") PostMessage(MsgId::KeyDown, kKeyShiftWheelUp, 0);
  if (v == "keyup enter") PostMessage(MsgId::KeyUp, kKeyEnter, 0);
  if (v == "keyup escape") PostMessage(MsgId::KeyUp, kKeyEscape, 0);
  if (v == "ctrl down") l.ctrl = true;
  if (v == "ctrl up") l.ctrl = false;
  if (v == "close") PostMessage(MsgId::Close, 0, 0);
  // Nothing is posted for an answer; it must be delivered before the question is asked, or the
  // question finds the queue without it.
  if (v == "answer yes") l.answers.push_back(1);
  if (v == "answer no") l.answers.push_back(2);
}

}  // namespace

// The keys of the reading comforts that an events file can press:
// "pageup", "pagedown", "up", "down", "home", "end", "f5", "f9", "left",
// "right", "backspace", "f2" and single letters.
int32_t ComfortKeyCode(const std::string& name) {
  if (name == "pageup") return kKeyPageUp;
  if (name == "pagedown") return kKeyPageDown;
  if (name == "up") return kKeyUp;
  if (name == "down") return kKeyDown;
  if (name == "home") return kKeyHome;
  if (name == "end") return kKeyEnd;
  if (name == "f5") return kKeyQuickSave;
  if (name == "f9") return kKeyQuickLoad;
  if (name == "f2") return kKeySaveBrowser;
  if (name == "left") return kKeyLeft;
  if (name == "right") return kKeyRight;
  if (name == "backspace") return kKeyBackspace;
  // Lower-case names give the capital's code: "r" is 17 past "a", so 65 + 17 = 82, "R".
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return name[0] - 'a' + 'A';
  // Zero means no such key, and ParseEvents relies on it to refuse a name.
  return 0;
}

// Matches the whole verb, so "pad stick" and "pad a tap" return false; button and down are then
// left untouched.
bool ScriptedPadButton(const std::string& verb, PadButton& button, bool& down) {
  for (const auto& b : kPadButtons) {
    const std::string name = std::string("pad ") + b.name;
    if (verb == name + " down" || verb == name + " up") {
      button = b.button;
      down = verb == name + " down";
      return true;
    }
  }
  return false;
}

// Looks only at events still queued, so the result can turn false once the last pad event has been
// delivered.
bool ScriptedPadEvents() {
  return std::any_of(Harness().events.begin(), Harness().events.end(),
                     [](const ScriptedEvent& ev) { return ev.verb.rfind("pad ", 0) == 0; });
}

// Appends to `out` and sorts only at the end: on failure `out` holds the events read before the
// bad line, in file order.
bool ParseEvents(const std::string& path, std::deque<ScriptedEvent>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the events file " + path;
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut comes before any parsing, so a '#' ends the text of a "type" event too.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ss(line);
    ScriptedEvent ev;
    ev.line = lineNo;
    long long at;
    if (!(ss >> at)) {
      std::string rest;
      // The first stream has failed by now, so a fresh one tells a blank or comment line, which is
      // skipped, from one that has words but no time.
      if (std::istringstream(line) >> rest) {
        error = path + ":" + std::to_string(lineNo) + ": expected a time in milliseconds";
        return false;
      }
      continue;
    }
    // A negative time becomes 0, as the field is unsigned.
    ev.at = static_cast<uint64_t>(std::max(0LL, at));
    if (!(ss >> ev.verb)) {
      error = path + ":" + std::to_string(lineNo) + ": expected an event";
      return false;
    }
    static const char* withXY[] = {"move", "down", "up", "click", "rdown", "rclick"};
    bool needsXY = std::any_of(std::begin(withXY), std::end(withXY),
                               [&](const char* v) { return ev.verb == v; });
    if (needsXY) {
      if (!(ss >> ev.x >> ev.y)) {
        error = path + ":" + std::to_string(lineNo) + ": " + ev.verb + " needs X Y";
        return false;
      }
    } else if (ev.verb == "wheel") {
      std::string arg;
      ss >> arg;
      if (arg != "up" && arg != "down" && arg != "shift-up") {
        error = path + ":" + std::to_string(lineNo) + ": wheel needs up or down";
        return false;
      }
      // Verb and argument are joined by one space, however many the file has, so that delivery can
      // compare a single string.
      ev.verb = "wheel " + arg;
    } else if (ev.verb == "focus") {
      std::string arg;
      ss >> arg;
      if (arg != "in" && arg != "out") {
        error = path + ":" + std::to_string(lineNo) + ": focus needs in or out";
        return false;
      }
      ev.verb = "focus " + arg;
    } else if (ev.verb == "pad") {
      // "pad stick X Y", "pad BUTTON" (pressed and let go) or "pad BUTTON
      // down|up".
      std::string name, how;
      ss >> name;
      const bool stick = name == "stick";
      const bool known = std::any_of(std::begin(kPadButtons), std::end(kPadButtons),
                                     [&](const auto& b) { return name == b.name; });
      if (stick) {
        if (!(ss >> ev.x >> ev.y) || ev.x < -32768 || ev.x > 32767 || ev.y < -32768 ||
            ev.y > 32767) {
          error =
              path + ":" + std::to_string(lineNo) + ": pad stick needs X Y from -32768 to 32767";
          return false;
        }
        ev.verb = "pad stick";
      } else {
        // With no third word "pad a" becomes "pad a tap", which DeliverEvent splits into down and
        // up.
        if (!(ss >> how)) how = "tap";
        if (!known || (how != "down" && how != "up" && how != "tap")) {
          error = path + ":" + std::to_string(lineNo) + ": unknown event 'pad " + name +
                  (how == "tap" ? "" : " " + how) + "'";
          return false;
        }
        ev.verb = "pad " + name + " " + how;
      }
    } else if (ev.verb == "key" || ev.verb == "ctrl" || ev.verb == "answer") {
      std::string arg;
      ss >> arg;
      static const char* ok[] = {"key enter", "key escape", "key f11",   "key f12", "ctrl down",
                                 "ctrl up",   "answer yes", "answer no", "key f3"};
      std::string both = ev.verb + " " + arg;
      // The keys of reloading and of the console.
      static const char* toolKeys[] = {"key shift+r", "key f8", "key tab"};
      const bool toolKey = std::any_of(std::begin(toolKeys), std::end(toolKeys),
                                       [&](const char* v) { return both == v; });
      // ComfortKeyCode is asked only for "key", so "ctrl c" is refused. A missing argument leaves
      // "key " with nothing after it, which matches no entry.
      if (!toolKey && !(ev.verb == "key" && ComfortKeyCode(arg) != 0) &&
          std::none_of(std::begin(ok), std::end(ok), [&](const char* v) { return both == v; })) {
        error = path + ":" + std::to_string(lineNo) + ": unknown event '" + both + "'";
        return false;
      }
      ev.verb = both;
    } else if (ev.verb == "type") {
      // The rest of the line, as it stands (a '#' begins a comment).
      std::string text;
      std::getline(ss, text);
      // Drops just the space that separates the verb from its text; further leading spaces are
      // typed.
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      if (text.empty()) {
        error = path + ":" + std::to_string(lineNo) + ": type needs text";
        return false;
      }
      ev.verb = "type " + text;
    } else if (ev.verb != "close" && ev.verb != "minimise" && ev.verb != "restore" &&
               ev.verb != "reload") {
      error = path + ":" + std::to_string(lineNo) + ": unknown event '" + ev.verb + "'";
      return false;
    }
    out.push_back(ev);
  }
  // Stable, so events of the same time keep their file order. RunAutomation looks only at the
  // front and InsertEvent searches by halves, so both need this order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
  return true;
}

bool LoadEvents(const std::string& eventsFile, std::string& error) {
  Automation& l = Harness();
  l.events.clear();
  // Cleared first because ParseEvents appends to the queue it is given. An empty file name then
  // succeeds with nothing queued.
  l.answers.clear();
  l.stopDone = false;
  return eventsFile.empty() || ParseEvents(eventsFile, l.events, error);
}

void ArmAutomation(const AutomationOptions& options) {
  Automation& l = Harness();
  l.stopAt = options.stopAtMs;
  l.automated = !options.eventsFile.empty() || options.stopAtMs >= 0;
  for (const auto& snap : options.snapshots) {
    // Copied into the callback, which may run after `options` is gone.
    std::string path = snap.path;
    AtElapsed(snap.atMs, [path] { WriteWindowSnapshot(path); });
  }
}

bool Automated() { return Harness().automated; }
bool ScriptedCtrlDown() { return Harness().ctrl; }

// Whether anything was delivered.
bool RunAutomation() {
  Automation& l = Harness();
  // Read once, so the pass has a fixed limit however long the deliveries take.
  uint64_t now = ElapsedMs();
  bool delivered = false;
  while (!l.events.empty() && l.events.front().at <= now) {
    // Copied and removed before delivery, because DeliverEvent may insert into the queue and make
    // a reference to its front invalid. A release inserted that is already due goes out in this
    // same loop.
    ScriptedEvent ev = l.events.front();
    l.events.pop_front();
    DeliverEvent(ev);
    delivered = true;
  }
  // Checked after the loop, so events due by the stop time are delivered before the close.
  if (l.stopAt >= 0 && !l.stopDone && now >= static_cast<uint64_t>(l.stopAt)) {
    l.stopDone = true;
    // Goes ahead of the scripted answers still waiting, so that the next question, such as one
    // raised by closing, gets yes.
    l.answers.push_front(1);
    PostMessage(MsgId::Close, 0, 0);
    delivered = true;
  }
  return delivered;
}

// The time of the next scripted event or of the stop; false when none.
bool NextAutomation(uint64_t& at) {
  // `at` is written only when the result is true. With an event at 300 and the stop at 250 it is
  // 250.
  Automation& l = Harness();
  bool any = false;
  if (!l.events.empty()) {
    at = l.events.front().at;
    any = true;
  }
  if (l.stopAt >= 0 && !l.stopDone) {
    const auto stop = static_cast<uint64_t>(l.stopAt);
    at = any ? std::min(at, stop) : stop;
    any = true;
  }
  return any;
}

int PopQueuedAnswer() {
  Automation& l = Harness();
  if (l.answers.empty()) return 0;
  int a = l.answers.front();
  l.answers.pop_front();
  return a;
}

int AutomatedYesNo() {
  int a = PopQueuedAnswer();
  // With no answer queued the result is yes, so an unwatched run does not wait for one.
  return a == 0 ? 1 : a;
}

}  // namespace vok::platform::detail

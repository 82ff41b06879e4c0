// The events file: what each line reads as, the lines it refuses, and what
// the main loop makes of the events once they are due.
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using vok::platform::detail::ParseEvents;
using vok::platform::detail::ScriptedEvent;

// Writes the text to a file named after the running test and returns its path; the caller removes
// it. A second call within one test truncates the first file, so a path must be parsed before the
// next is written.
std::string WriteEventsFile(const std::string& text) {
  // One file a test: ctest runs the tests of this file side by side.
  const std::string path = ::testing::TempDir() + "events_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed to a reader.
  std::ofstream(path) << text;
  return path;
}

// What one ParseEvents call left behind. The flag has no default, so a value is only meaningful
// once Parse has filled it.
struct Parsed {
  bool ok;
  std::deque<ScriptedEvent> events;
  std::string error;
};

// Runs the text through a real file, since ParseEvents takes a path. With the path cut off, an
// error on the second line starts with ":2: ", which the tables can spell out without knowing the
// temporary directory.
Parsed Parse(const std::string& text) {
  Parsed p;
  const std::string path = WriteEventsFile(text);
  p.ok = ParseEvents(path, p.events, p.error);
  // The error names the file; the cases compare what follows it.
  if (p.error.rfind(path, 0) == 0) p.error.erase(0, path.size());
  // The events are held in the deque by now, so the file can go whether or not it was read without
  // error.
  std::remove(path.c_str());
  return p;
}

// Each line is parsed as a file of its own and must give one event. The verb keeps its argument
// words, as in "key f11", while coordinates go to x and y and the time to at.
TEST(EventsFile, EachVerbReadsAsItsEvent) {
  struct Case {
    const char* line;
    uint64_t at;
    const char* verb;
    // Both stay 0 for verbs without coordinates. Besides the pointer verbs, "pad stick" fills
    // them, over the full signed 16-bit range.
    int x, y;
  };
  const Case cases[] = {
      {"100 move 10 20", 100, "move", 10, 20},
      {"0 down 1 2", 0, "down", 1, 2},
      {"5 up 639 479", 5, "up", 639, 479},
      {"7 click -3 4", 7, "click", -3, 4},
      {"8 rdown 5 6", 8, "rdown", 5, 6},
      {"9 rclick 7 8", 9, "rclick", 7, 8},
      {"-40 close", 0, "close", 0, 0},  // a time before the start is the start
      {"1 minimise", 1, "minimise", 0, 0},
      {"2 restore", 2, "restore", 0, 0},
      {"3 wheel up", 3, "wheel up", 0, 0},
      {"3 wheel down", 3, "wheel down", 0, 0},
      {"4 focus in", 4, "focus in", 0, 0},
      {"4 focus out", 4, "focus out", 0, 0},
      {"6 key enter", 6, "key enter", 0, 0},
      {"6 key escape", 6, "key escape", 0, 0},
      {"6 key f11", 6, "key f11", 0, 0},
      {"6 key f12", 6, "key f12", 0, 0},
      {"6 key pageup", 6, "key pageup", 0, 0},
      {"6 key pagedown", 6, "key pagedown", 0, 0},
      {"6 key home", 6, "key home", 0, 0},
      {"6 key end", 6, "key end", 0, 0},
      {"6 key up", 6, "key up", 0, 0},
      {"6 key down", 6, "key down", 0, 0},
      {"6 key f5", 6, "key f5", 0, 0},
      {"6 key f9", 6, "key f9", 0, 0},
      {"6 key f2", 6, "key f2", 0, 0},
      {"6 key left", 6, "key left", 0, 0},
      {"6 key right", 6, "key right", 0, 0},
      {"6 key backspace", 6, "key backspace", 0, 0},
      {"3 wheel shift-up", 3, "wheel shift-up", 0, 0},
      {"6 key a", 6, "key a", 0, 0},
      {"6 key z", 6, "key z", 0, 0},
      {"10 ctrl down", 10, "ctrl down", 0, 0},
      {"11 ctrl up", 11, "ctrl up", 0, 0},
      {"12 answer yes", 12, "answer yes", 0, 0},
      {"13 answer no   # a comment after the event", 13, "answer no", 0, 0},
      {"20 pad a", 20, "pad a tap", 0, 0},  // pressed and let go
      {"20 pad down down", 20, "pad down down", 0, 0},
      {"20 pad start up", 20, "pad start up", 0, 0},
      {"21 pad stick -32768 32767", 21, "pad stick", -32768, 32767},
      // Reloading and the console.
      {"14 reload", 14, "reload", 0, 0},
      {"14 key shift+r", 14, "key shift+r", 0, 0},
      {"15 key f8", 15, "key f8", 0, 0},
      {"15 key tab", 15, "key tab", 0, 0},
      {"15 key backspace", 15, "key backspace", 0, 0},
      {"16 type reg 5 = 7", 16, "type reg 5 = 7", 0, 0},
      {"16 type jump 終わり", 16, "type jump 終わり", 0, 0},
      {"16 type  a space first", 16, "type  a space first", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Parsed p = Parse(std::string(c.line) + "\n");
    // The size is asserted before events[0] is touched, as indexing an empty deque is undefined. A
    // click also counts as one event here; it is split into press and release only when the main
    // loop takes it.
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].at, c.at);
    EXPECT_EQ(p.events[0].verb, c.verb);
    EXPECT_EQ(p.events[0].x, c.x);
    EXPECT_EQ(p.events[0].y, c.y);
    EXPECT_EQ(p.events[0].line, 1);
  }
}

TEST(EventsFile, ALineItCannotReadStopsTheFileWithItsLineAndWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"click 1 2\n", ":1: expected a time in milliseconds"},
      {"# first\n\n100\n", ":3: expected an event"},
      {"100 click 1\n", ":1: click needs X Y"},
      {"100 move\n", ":1: move needs X Y"},
      {"100 wheel left\n", ":1: wheel needs up or down"},
      {"100 focus\n", ":1: focus needs in or out"},
      {"100 key f7\n", ":1: unknown event 'key f7'"},
      {"100 type\n", ":1: type needs text"},
      {"100 type \n", ":1: type needs text"},
      {"100 key A\n", ":1: unknown event 'key A'"},
      {"100 ctrl left\n", ":1: unknown event 'ctrl left'"},
      {"100 answer maybe\n", ":1: unknown event 'answer maybe'"},
      {"0 close\n100 jump\n", ":2: unknown event 'jump'"},
      {"100 pad x\n", ":1: unknown event 'pad x'"},
      {"100 pad a twice\n", ":1: unknown event 'pad a twice'"},
      {"100 pad stick 40000 0\n", ":1: pad stick needs X Y from -32768 to 32767"},
      {"100 pad stick 1\n", ":1: pad stick needs X Y from -32768 to 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = Parse(c.text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// ScriptedPadButton takes the button from the second word and the state from the third, so "pad
// down up" is the d-pad's down button being let go. It returns false for verbs that don't carry a
// single button state, such as the stick and a tap.
TEST(EventsFile, ControllerLinesNameTheirButtonAndItsNewState) {
  using vok::platform::PadButton;
  struct Case {
    const char* verb;
    bool known;
    PadButton button;
    bool down;
  } const cases[] = {
      {"pad a down", true, PadButton::A, true},
      {"pad b up", true, PadButton::B, false},
      {"pad start down", true, PadButton::Start, true},
      {"pad lshoulder down", true, PadButton::LeftShoulder, true},
      {"pad rshoulder up", true, PadButton::RightShoulder, false},
      {"pad up down", true, PadButton::DpadUp, true},
      {"pad down up", true, PadButton::DpadDown, false},
      {"pad left down", true, PadButton::DpadLeft, true},
      {"pad right down", true, PadButton::DpadRight, true},
      {"pad stick", false, PadButton::A, false},
      {"pad a tap", false, PadButton::A, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    PadButton button = PadButton::A;
    bool down = false;
    ASSERT_EQ(vok::platform::detail::ScriptedPadButton(c.verb, button, down), c.known);
    // For refused verbs the button and down columns carry no meaning, so the outputs are left
    // unchecked.
    if (!c.known) continue;
    EXPECT_EQ(button, c.button);
    EXPECT_EQ(down, c.down);
  }
}

TEST(EventsFile, EventsAreSortedByTimeKeepingTheFileOrderOfEqualTimes) {
  Parsed p = Parse(
      "# a comment line, then a blank one\n"
      "\n"
      "300 close\n"
      "100 answer no\n"
      "200 move 1 1\n"
      "100 answer yes\n");
  ASSERT_TRUE(p.ok) << p.error;
  std::vector<std::string> verbs;
  std::vector<int> lines;
  for (const ScriptedEvent& e : p.events) {
    verbs.push_back(e.verb);
    lines.push_back(e.line);
  }
  EXPECT_EQ(verbs, (std::vector<std::string>{"answer no", "answer yes", "move", "close"}));
  EXPECT_EQ(lines, (std::vector<int>{4, 6, 5, 3}));
}

// Without a file there is no line to name, so the error is a plain sentence with the path.
// SelectBackend must fail as well and keep the same text for AutomationError.
TEST(EventsFile, AMissingFileIsAnErrorNamingIt) {
  std::deque<ScriptedEvent> events;
  std::string error;
  EXPECT_FALSE(ParseEvents("/nonexistent/events.txt", events, error));
  EXPECT_EQ(error, "cannot read the events file /nonexistent/events.txt");
  vok::platform::AutomationOptions options;
  options.eventsFile = "/nonexistent/events.txt";
  EXPECT_FALSE(vok::platform::SelectBackend("headless", options));
  EXPECT_EQ(vok::platform::AutomationError(), error);
}

// What the main loop makes of due events: a click is a press now and a
// release a millisecond later, answers wait for the next yes/no dialog, and
// the stop time closes the window with the exit dialog answered yes.
TEST(Automation, DueEventsArriveAsMessagesAndTheStopClosesWithYes) {
  using namespace vok::platform;
  AutomationOptions options;
  options.eventsFile = WriteEventsFile(
      "0 click 30 40\n"
      "0 answer no\n");
  // The stop time is a point on the ElapsedMs clock, not a span, hence the current time is added.
  // The 50 ms leave room for the click's press and its later release to arrive before the close.
  options.stopAtMs = static_cast<int64_t>(ElapsedMs()) + 50;
  ASSERT_TRUE(SelectBackend("headless", options)) << AutomationError();
  // SelectBackend has read the events by now: the click below still arrives though the file is
  // gone.
  std::remove(options.eventsFile.c_str());
  EXPECT_TRUE(detail::Automated());

  // The main loop's passes until the stop has closed the window.
  std::vector<MsgId> seen;
  uint64_t closedAt = 0;
  // NextAutomation says whether anything is still to come and puts its due time in next. The
  // second condition keeps the loop passing until a first message has been seen. Each pass sleeps
  // until the due time and then drains the message queue.
  for (uint64_t next = 0; detail::NextAutomation(next) || seen.empty();) {
    while (ElapsedMs() < next) SleepMs(1);
    for (Message m; PeekMessage(m);) {
      // Noted at the moment the message is taken, so the check below can tell that the close did
      // not come early; coming a little late is allowed.
      if (m.id == MsgId::Close) closedAt = ElapsedMs();
      seen.push_back(m.id);
    }
  }
  EXPECT_EQ(seen, (std::vector<MsgId>{MsgId::LButtonDown, MsgId::LButtonUp, MsgId::Close}));
  EXPECT_GE(closedAt, static_cast<uint64_t>(options.stopAtMs));
  uint64_t next = 0;
  // The stop's yes comes before the file's no.
  EXPECT_EQ(detail::PopQueuedAnswer(), 1);
  // Each call takes one answer from the front of the queue: 1 is yes, 2 is no, and 0 means that
  // none is left. The answers gave no message of their own in the loop above.
  EXPECT_EQ(detail::PopQueuedAnswer(), 2);
  EXPECT_EQ(detail::PopQueuedAnswer(), 0);
  EXPECT_FALSE(detail::NextAutomation(next));

  // Choosing the backend again drops what the last automation left.
  ASSERT_TRUE(SelectBackend("headless", {}));
  // Automation is state of the whole process, so an empty set of options has to clear it, or the
  // next test would start with leftover events.
  EXPECT_FALSE(detail::Automated());
  EXPECT_FALSE(detail::NextAutomation(next));
}

}  // namespace

// Millisecond clock, sleeps and the program's threads.
//
// Two clocks exist. The real one reads a monotonic clock and sleeps for
// real. The simulated one is a virtual clock: exactly one of the program's
// registered threads (main, script, audio device) runs at any moment, a
// thread gives up its turn only inside this layer (sleep, a cross-thread
// wait, its end), the next turn goes to the earliest wake-up (ties: main,
// script, audio), and when every thread sleeps virtual time jumps forward.
// The threads then share the system thread that chose the clock, each on a
// stack of its own, so that a turn passes without waking another thread.
// Runs on the simulated clock are exactly repeatable.
#pragma once
#include <cstdint>
#include <functional>

namespace vok::platform {

enum class ThreadRole : int { Main = 0, Script = 1, Audio = 2 };

struct LocalTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// Chooses the clock. Call once before any other call of this header; the
// calling thread becomes the main thread. clockStart is the first reading
// of the simulated clock (to test wrap-around near 2^32).
void InitClock(bool simulated, uint32_t clockStart = 0);
bool ClockIsSimulated();

// Milliseconds since "system start", 32 bits, wrapping: the game's clock,
// which stands still while it is held (platform/focus.h).
uint32_t TickCount();
// Milliseconds since the program started (virtual ones on the simulated
// clock); what --snapshot and --stop-at count in.
uint64_t ElapsedMs();
void SleepMs(uint32_t ms);
// Local date and time. On the simulated clock this is a fixed date
// (2000-01-01 00:00:00, a Saturday) advanced by the virtual time, so that
// saves made in a test are repeatable.
LocalTime GetLocalTime();

// Starts a thread of the given role. On the simulated clock it takes part
// in the turn-taking from its first instruction. Returns a handle for Join.
using ThreadHandle = void*;
ThreadHandle StartThread(ThreadRole role, std::function<void()> body);
// Waits until the thread has ended (a cross-thread wait) and frees the handle.
void JoinThread(ThreadHandle h);

// Which of the program's threads is running, for the checks "is this the
// thread that ...": on the simulated clock the threads take their turns on
// one system thread, where std::this_thread::get_id cannot tell them apart.
using ThreadKey = const void*;
ThreadKey CurrentThreadKey();

// A one-shot-at-a-time signal between threads that respects the turn-taking
// of the simulated clock: Wait gives up the turn until Signal is called.
class Signal {
 public:
  Signal();
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Wait();  // returns once Set has been called since the last Wait
  void Set();

 private:
  struct Impl;
  Impl* impl_;
};

// The canvases are drawn by the script thread (the thread started with
// ThreadRole::Script) without locks; the main thread's repaint reads them.
// `fn` runs at once when the script thread is not drawing: while it waits
// inside this layer (a sleep, a cross-thread wait), before it starts or
// after it ends, and always on the simulated clock, whose turns already
// keep the two apart. Otherwise the script thread runs `fn` itself as its
// next wait begins. True when `fn` ran at once.
bool WhileScriptThreadWaits(void (*fn)());

// Called with the virtual elapsed time whenever the simulated clock is about
// to pass a time registered here (the callback sees the state of every
// thread as it stands just before that time). Used for snapshots.
void AtElapsed(uint64_t elapsedMs, std::function<void()> fn);

}  // namespace vok::platform

namespace vok::platform {
// Real clock only: runs the AtElapsed callbacks that are due (the main
// loop's pass calls this through PeekMessage). On the simulated clock the
// scheduler runs them itself. Whether any ran.
bool RunDueClockHooks();
// Real clock only: the time (ElapsedMs) of the next AtElapsed callback;
// false when none is waiting.
bool NextClockHook(uint64_t& elapsedMs);
}  // namespace vok::platform

namespace vok::platform::detail {
// The clock as the devices keep it, never held (the headless output's pace).
uint32_t DeviceTickCount();
// Holds the game's clock (TickCount) or lets it go on from where it stood.
void HoldGameClock(bool hold);
// Tests: no hold, none ever.
void ResetGameClockHold();
}  // namespace vok::platform::detail

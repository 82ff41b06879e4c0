#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window.h"

namespace vok::platform {
namespace {

struct SimThread {
  ThreadRole role;
  uint64_t wake = 0;
  enum State { Ready, Blocked, Ended } state = Ready;
  std::condition_variable cv;
  bool parked = false;  // waiting on cv rather than watching `current`
  SimThread* joiner = nullptr;
  std::thread thread;
};

struct ClockState {
  bool simulated = false;
  uint32_t clockStart = 0;
  std::chrono::steady_clock::time_point realStart;
  // Simulated clock.
  std::mutex m;
  uint64_t now = 0;
  // Written under m; read without it only by a thread watching for its turn.
  std::atomic<SimThread*> current{nullptr};
  std::vector<SimThread*> threads;
  std::multimap<uint64_t, std::function<void()>> hooks;
};

// Never destroyed: threads parked at exit still refer to it.
ClockState& Clock() {
  static ClockState* state = new ClockState;
  return *state;
}

thread_local SimThread* tSelf = nullptr;

// The number run.
int RunHooksUpTo(ClockState& c, uint64_t t) {
  int ran = 0;
  while (!c.hooks.empty() && c.hooks.begin()->first <= t) {
    auto fn = std::move(c.hooks.begin()->second);
    c.hooks.erase(c.hooks.begin());
    fn();
    ++ran;
  }
  return ran;
}

// Waits, holding the lock again on return, until `self` has the turn.
// Only one thread runs at a time, so the turn usually comes back within
// microseconds (the main loop's pass, a message handed across): the
// waiter first watches `current` for a short while, which spares the two
// sleeps and wake-ups of the condition variable, and only then parks.
// The lock taken afterwards orders everything the other thread did
// before it passed the turn.
void AwaitTurn(ClockState& c, std::unique_lock<std::mutex>& lock, SimThread* self) {
  if (c.current == self) return;
  lock.unlock();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
  bool mine = false;
  for (int spin = 1; !mine; ++spin) {
    mine = c.current.load(std::memory_order_relaxed) == self;
    if (mine || (spin % 64 == 0 && std::chrono::steady_clock::now() >= giveUp)) break;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  lock.lock();
  self->parked = true;
  self->cv.wait(lock, [&] { return c.current == self; });
  self->parked = false;
}

// Hands the turn to the ready thread with the earliest wake-up (ties by
// role), moving virtual time forward. The caller has set its own state and
// holds the lock; it then waits for its turn unless it has ended.
void PassTurn(ClockState& c, std::unique_lock<std::mutex>& lock, SimThread* self) {
  SimThread* pick = nullptr;
  for (SimThread* t : c.threads) {
    if (t->state != SimThread::Ready) continue;
    if (!pick || t->wake < pick->wake || (t->wake == pick->wake && t->role < pick->role)) pick = t;
  }
  if (!pick) {
    c.current = nullptr;
    if (self && self->state == SimThread::Ended) return;
    std::fprintf(stderr, "simulated clock: every thread is waiting for another\n");
    std::abort();
  }
  if (pick->wake > c.now) {
    RunHooksUpTo(c, pick->wake);
    c.now = pick->wake;
  }
  c.current = pick;
  if (pick->parked) pick->cv.notify_one();
  if (self && self->state != SimThread::Ended) AwaitTurn(c, lock, self);
}

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

bool Sim() { return Clock().simulated && tSelf != nullptr; }

// The script thread's hold on the canvases on the real clock: held while
// it runs, let go for each of its waits in this layer. Work for the
// canvases that another thread could not do at once waits in `pending`.
struct DrawingTurn {
  std::mutex held;
  std::mutex pendingMutex;
  std::vector<void (*)()> pending;
  std::atomic<bool> anyPending{false};
};

DrawingTurn& DrawingTurns() {
  static DrawingTurn* turn = new DrawingTurn;  // threads may still use it at exit
  return *turn;
}

thread_local bool tDrawing = false;  // this thread holds the turn

// By a thread that holds the turn.
void RunPendingDrawing() {
  DrawingTurn& d = DrawingTurns();
  if (!d.anyPending) return;
  std::vector<void (*)()> work;
  {
    std::lock_guard<std::mutex> lock(d.pendingMutex);
    work.swap(d.pending);
    d.anyPending = false;
  }
  for (void (*fn)() : work) fn();
}

void TakeDrawingTurn() {
  DrawingTurns().held.lock();
  tDrawing = true;
}

void GiveDrawingTurn() {
  DrawingTurn& d = DrawingTurns();
  RunPendingDrawing();
  tDrawing = false;
  d.held.unlock();
  // Work left after the run above, by a thread that found the turn still
  // held: nobody else would do it before the next wait.
  if (d.anyPending && d.held.try_lock()) {
    RunPendingDrawing();
    d.held.unlock();
  }
}

// The turn let go for the length of one wait of the script thread.
class DrawingWait {
 public:
  DrawingWait() : held_(tDrawing) {
    if (held_) GiveDrawingTurn();
  }
  ~DrawingWait() {
    if (held_) TakeDrawingTurn();
  }
  DrawingWait(const DrawingWait&) = delete;
  DrawingWait& operator=(const DrawingWait&) = delete;

 private:
  bool held_;
};

}  // namespace

bool WhileScriptThreadWaits(void (*fn)()) {
  DrawingTurn& d = DrawingTurns();
  if (Clock().simulated || tDrawing) {
    fn();
    return true;
  }
  if (d.held.try_lock()) {
    fn();
    RunPendingDrawing();
    d.held.unlock();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(d.pendingMutex);
    if (std::find(d.pending.begin(), d.pending.end(), fn) == d.pending.end()) {
      d.pending.push_back(fn);
    }
    d.anyPending = true;
  }
  // The script thread may have begun its wait meanwhile.
  if (d.held.try_lock()) {
    RunPendingDrawing();
    d.held.unlock();
  }
  return false;
}

void InitClock(bool simulated, uint32_t clockStart) {
  ClockState& c = Clock();
  // A second call from the same main thread (tests) keeps its record, and
  // starts virtual time again from 0 when no other thread runs on it, so
  // that each test sees the clock as a fresh program does.
  if (simulated && tSelf != nullptr && tSelf->role == ThreadRole::Main) {
    std::lock_guard<std::mutex> lock(c.m);
    c.simulated = true;
    c.clockStart = clockStart;
    if (c.threads.size() == 1 && c.threads[0] == tSelf) {
      c.now = 0;
      c.hooks.clear();
      tSelf->wake = 0;
      tSelf->state = SimThread::Ready;
    }
    c.current = tSelf;
    return;
  }
  c.simulated = simulated;
  c.clockStart = clockStart;
  c.realStart = std::chrono::steady_clock::now();
  if (simulated) {
    std::lock_guard<std::mutex> lock(c.m);
    auto* main = new SimThread;
    main->role = ThreadRole::Main;
    c.threads.push_back(main);
    c.current = main;
    tSelf = main;
  }
}

bool ClockIsSimulated() { return Clock().simulated; }

uint64_t ElapsedMs() {
  ClockState& c = Clock();
  if (c.simulated) {
    std::lock_guard<std::mutex> lock(c.m);
    return c.now;
  }
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - c.realStart)
                                   .count());
}

namespace {

// The game's clock held while the window is away (platform/focus.h): the
// reading stays where it was, and the time held is left out from then on.
struct ClockHold {
  std::atomic<bool> ever{false};  // no hold yet: TickCount reads the clock alone
  std::mutex m;
  bool held = false;
  uint32_t heldAt = 0;     // the device clock when the hold began
  uint32_t heldTotal = 0;  // the milliseconds of the holds that ended
};
ClockHold& Hold() {
  static ClockHold* hold = new ClockHold;
  return *hold;
}

}  // namespace

namespace detail {

uint32_t DeviceTickCount() {
  ClockState& c = Clock();
  if (c.simulated) return static_cast<uint32_t>(c.clockStart + ElapsedMs());
  return static_cast<uint32_t>(MonotonicMs());
}

void HoldGameClock(bool hold) {
  ClockHold& h = Hold();
  if (!hold && !h.ever.load()) return;
  const uint32_t now = DeviceTickCount();
  std::lock_guard<std::mutex> lock(h.m);
  if (hold && !h.held) {
    h.held = true;
    h.heldAt = now;
    h.ever = true;
  } else if (!hold && h.held) {
    h.held = false;
    h.heldTotal += now - h.heldAt;
  }
}

void ResetGameClockHold() {
  ClockHold& h = Hold();
  std::lock_guard<std::mutex> lock(h.m);
  h.held = false;
  h.heldAt = 0;
  h.heldTotal = 0;
  h.ever = false;
}

}  // namespace detail

uint32_t TickCount() {
  ClockHold& h = Hold();
  if (!h.ever.load(std::memory_order_relaxed)) return detail::DeviceTickCount();
  const uint32_t now = detail::DeviceTickCount();
  std::lock_guard<std::mutex> lock(h.m);
  return (h.held ? h.heldAt : now) - h.heldTotal;
}

void SleepMs(uint32_t ms) {
  ClockState& c = Clock();
  if (!Sim()) {
    DrawingWait wait;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  std::unique_lock<std::mutex> lock(c.m);
  tSelf->wake = c.now + ms;
  tSelf->state = SimThread::Ready;
  PassTurn(c, lock, tSelf);
}

LocalTime GetLocalTime() {
  time_t secs;
  unsigned millis;
  if (Clock().simulated) {
    uint64_t ms = ElapsedMs();
    secs = static_cast<time_t>(946684800 + ms / 1000);  // 2000-01-01 00:00:00
    millis = static_cast<unsigned>(ms % 1000);
    tm t{};
    gmtime_r(&secs, &t);
    return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
            static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
            static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
            static_cast<uint16_t>(t.tm_sec),         static_cast<uint16_t>(millis)};
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  secs = ts.tv_sec;
  millis = static_cast<unsigned>(ts.tv_nsec / 1000000);
  tm t{};
  localtime_r(&secs, &t);
  return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
          static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
          static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
          static_cast<uint16_t>(t.tm_sec),         static_cast<uint16_t>(millis)};
}

ThreadHandle StartThread(ThreadRole role, std::function<void()> body) {
  ClockState& c = Clock();
  auto* t = new SimThread;
  t->role = role;
  if (!Sim()) {
    if (role == ThreadRole::Script) {
      t->thread = std::thread([fn = std::move(body)] {
        TakeDrawingTurn();
        fn();
        GiveDrawingTurn();
      });
    } else {
      t->thread = std::thread(std::move(body));
    }
    return t;
  }
  std::lock_guard<std::mutex> lock(c.m);
  t->wake = c.now;
  c.threads.push_back(t);
  t->thread = std::thread([t, fn = std::move(body)] {
    ClockState& cs = Clock();
    tSelf = t;
    {
      std::unique_lock<std::mutex> l(cs.m);
      AwaitTurn(cs, l, t);
    }
    fn();
    std::unique_lock<std::mutex> l(cs.m);
    t->state = SimThread::Ended;
    if (t->joiner) {
      t->joiner->state = SimThread::Ready;
      t->joiner->wake = cs.now;
      t->joiner = nullptr;
    }
    PassTurn(cs, l, t);
  });
  return t;
}

void JoinThread(ThreadHandle h) {
  auto* t = static_cast<SimThread*>(h);
  if (!t) return;
  ClockState& c = Clock();
  if (Sim()) {
    std::unique_lock<std::mutex> lock(c.m);
    while (t->state != SimThread::Ended) {
      t->joiner = tSelf;
      tSelf->state = SimThread::Blocked;
      PassTurn(c, lock, tSelf);
    }
  }
  if (t->thread.joinable()) t->thread.join();
  if (Sim()) {
    std::lock_guard<std::mutex> lock(c.m);
    std::erase(c.threads, t);
  }
  delete t;
}

struct Signal::Impl {
  bool set = false;
  SimThread* waiter = nullptr;
  std::mutex m;
  std::condition_variable cv;
};

Signal::Signal() : impl_(new Impl) {}
Signal::~Signal() { delete impl_; }

void Signal::Wait() {
  ClockState& c = Clock();
  if (Sim()) {
    std::unique_lock<std::mutex> lock(c.m);
    while (!impl_->set) {
      impl_->waiter = tSelf;
      tSelf->state = SimThread::Blocked;
      PassTurn(c, lock, tSelf);
    }
    impl_->set = false;
    return;
  }
  DrawingWait wait;
  std::unique_lock<std::mutex> lock(impl_->m);
  impl_->cv.wait(lock, [&] { return impl_->set; });
  impl_->set = false;
}

void Signal::Set() {
  ClockState& c = Clock();
  if (c.simulated) {
    std::lock_guard<std::mutex> lock(c.m);
    {
      std::lock_guard<std::mutex> own(impl_->m);
      impl_->set = true;
      impl_->cv.notify_all();
    }
    if (impl_->waiter) {
      impl_->waiter->state = SimThread::Ready;
      impl_->waiter->wake = c.now;
      impl_->waiter = nullptr;
    }
    return;
  }
  std::lock_guard<std::mutex> lock(impl_->m);
  impl_->set = true;
  impl_->cv.notify_all();
}

void AtElapsed(uint64_t elapsedMs, std::function<void()> fn) {
  ClockState& c = Clock();
  {
    std::lock_guard<std::mutex> lock(c.m);
    c.hooks.emplace(elapsedMs, std::move(fn));
  }
  // A main loop waiting for work takes the new time into account.
  if (!c.simulated) WakeMainLoop();
}

bool NextClockHook(uint64_t& elapsedMs) {
  ClockState& c = Clock();
  std::lock_guard<std::mutex> lock(c.m);
  if (c.hooks.empty()) return false;
  elapsedMs = c.hooks.begin()->first;
  return true;
}

bool RunDueClockHooks() {
  ClockState& c = Clock();
  if (c.simulated) return false;
  uint64_t now = ElapsedMs();
  std::lock_guard<std::mutex> lock(c.m);
  return RunHooksUpTo(c, now) > 0;
}

}  // namespace vok::platform

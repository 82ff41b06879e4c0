#include "platform/clock.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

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

// A page has no stacks to switch between: there each thread of the
// simulated clock keeps a system thread, handed the turn by a semaphore.
// Elsewhere the threads switch stacks: on x86-64 by the few instructions
// below (the address sanitizer warns on every process that uses
// swapcontext, and the sigmask it saves and loads is never changed here),
// on other processors by swapcontext.
#if defined(__EMSCRIPTEN__)
#include <semaphore>
#define VOK_TURNS_ON_STACKS 0
#else
#include <sys/mman.h>
#define VOK_TURNS_ON_STACKS 1
#if defined(__x86_64__)
#define VOK_TURNS_OWN_SWITCH 1
#else
#include <ucontext.h>
#define VOK_TURNS_OWN_SWITCH 0
#endif
#endif

#if VOK_TURNS_ON_STACKS && VOK_TURNS_OWN_SWITCH
// Saves the callee-saved registers (and the SSE and x87 control words) on
// the running stack, stores its pointer in *save, and goes on from `load`,
// a stack saved the same way (or laid out so by StartFiber).
extern "C" void VokSwitchStacks(void** save, void* load);
asm(R"(
  .text
  .p2align 4
  .globl VokSwitchStacks
  .hidden VokSwitchStacks
  .type VokSwitchStacks, @function
VokSwitchStacks:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size VokSwitchStacks, .-VokSwitchStacks
)");
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define VOK_FIBERS_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define VOK_FIBERS_TSAN 1
#endif

namespace vok::platform {
namespace {

// On the simulated clock the registered threads take turns on the one
// system thread that chose the clock: the main thread keeps that thread's
// own stack, every other runs on a stack of its own, and a hand-off of the
// turn is a switch of stacks (no wake-up of a system thread, no spin).
struct Fiber {
#if VOK_TURNS_ON_STACKS
#if VOK_TURNS_OWN_SWITCH
  void* sp = nullptr;  // the saved stack pointer while another thread runs
#else
  ucontext_t context{};
#endif
  void* mapping = nullptr;  // the stack with its guard page below; none for the main thread
  size_t mappingSize = 0;
#else
  std::binary_semaphore go{0};  // the turn is this thread's
#endif
  std::function<void()> body;
  // The sanitizers' record of the stack (the main thread's is learnt at its
  // first switch away).
  const void* stackBottom = nullptr;
  size_t stackSize = 0;
  void* fakeStack = nullptr;
  void* tsanFiber = nullptr;
};

struct SimThread {
  ThreadRole role;
  uint64_t wake = 0;
  enum State { Ready, Blocked, Ended } state = Ready;
  SimThread* joiner = nullptr;
  bool onClock = false;  // started on the simulated clock
  std::thread thread;    // the real clock's (and a page's)
  Fiber fiber;           // the simulated clock's
};

struct ClockState {
  bool simulated = false;
  uint32_t clockStart = 0;
  std::chrono::steady_clock::time_point realStart;
  // Simulated clock.
  std::mutex m;
  uint64_t now = 0;
  SimThread* current = nullptr;
  std::vector<SimThread*> threads;
  std::multimap<uint64_t, std::function<void()>> hooks;
  // A thread of the simulated clock ended (for a join from outside them).
  std::condition_variable ended;
};

// Never destroyed: threads asleep at exit still refer to it.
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

#if VOK_TURNS_ON_STACKS
// The thread that gave up the system thread in the switch that is ending.
SimThread* gSwitchedFrom = nullptr;
#endif

// The first instructions of `self` after a switch to it.
void ArriveOn(SimThread* self) {
#if VOK_FIBERS_ASAN
  const void* bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(self->fiber.fakeStack, &bottom, &size);
  if (gSwitchedFrom && gSwitchedFrom->role == ThreadRole::Main) {
    gSwitchedFrom->fiber.stackBottom = bottom;
    gSwitchedFrom->fiber.stackSize = size;
  }
#endif
  tSelf = self;
}

// Moves the system thread from `from`'s stack to `to`'s. Returns when the
// turn comes back to `from`; never for a thread that has ended.
void SwitchTo(SimThread* from, SimThread* to) {
#if VOK_TURNS_ON_STACKS
  gSwitchedFrom = from;
  tSelf = to;
#if VOK_FIBERS_ASAN
  __sanitizer_start_switch_fiber(from->state == SimThread::Ended ? nullptr : &from->fiber.fakeStack,
                                 to->fiber.stackBottom, to->fiber.stackSize);
#endif
#if VOK_FIBERS_TSAN
  __tsan_switch_to_fiber(to->fiber.tsanFiber, 0);
#endif
#if VOK_TURNS_OWN_SWITCH
  VokSwitchStacks(&from->fiber.sp, to->fiber.sp);
#else
  swapcontext(&from->fiber.context, &to->fiber.context);
#endif
  ArriveOn(from);
#else
  // Each keeps its system thread (and its tSelf); an ended one just goes.
  to->fiber.go.release();
  if (from->state != SimThread::Ended) from->fiber.go.acquire();
#endif
}

// Hands the turn to the ready thread with the earliest wake-up (ties by
// role), moving virtual time forward. The caller has set its own state and
// holds the lock, and holds it again on return, which comes when the turn
// is its own again; a thread that has ended never returns.
void PassTurn(ClockState& c, std::unique_lock<std::mutex>& lock, SimThread* self) {
  SimThread* pick = nullptr;
  for (SimThread* t : c.threads) {
    if (t->state != SimThread::Ready) continue;
    if (!pick || t->wake < pick->wake || (t->wake == pick->wake && t->role < pick->role)) pick = t;
  }
  if (!pick) {
    c.current = nullptr;
    std::fprintf(stderr, "simulated clock: every thread is waiting for another\n");
    std::abort();
  }
  if (pick->wake > c.now) {
    RunHooksUpTo(c, pick->wake);
    c.now = pick->wake;
  }
  c.current = pick;
  if (pick == self) return;
  lock.unlock();
  SwitchTo(self, pick);
  lock.lock();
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
#if VOK_FIBERS_TSAN
    main->fiber.tsanFiber = __tsan_get_current_fiber();
#endif
    c.threads.push_back(main);
    c.current = main;
    tSelf = main;
  }
}

bool ClockIsSimulated() { return Clock().simulated; }

ThreadKey CurrentThreadKey() {
  static thread_local const char systemThread = 0;
  // The main thread of the simulated clock is the system thread's own.
  if (tSelf && tSelf->role != ThreadRole::Main) return tSelf;
  return &systemThread;
}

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

namespace {

// The body of a thread of the simulated clock, from its first turn.
void FiberMain() {
  SimThread* t = tSelf;
  ArriveOn(t);
  // Its captures go while the thread still has the turn.
  std::function<void()> body = std::move(t->fiber.body);
  body();
  body = nullptr;
  ClockState& c = Clock();
  std::unique_lock<std::mutex> lock(c.m);
  t->state = SimThread::Ended;
  if (t->joiner) {
    t->joiner->state = SimThread::Ready;
    t->joiner->wake = c.now;
    t->joiner = nullptr;
  }
  c.ended.notify_all();
  PassTurn(c, lock, t);
#if VOK_TURNS_ON_STACKS
  std::abort();  // an ended thread is never switched to again
#endif
}

#if VOK_TURNS_ON_STACKS

// A stack as large as a system thread's own, with a guard page below it.
size_t FiberStackSize() {
  size_t size = 8u << 20;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    size_t own = 0;
    if (pthread_attr_getstacksize(&attr, &own) == 0 && own > size) size = own;
    pthread_attr_destroy(&attr);
  }
  return size;
}

#if !VOK_TURNS_OWN_SWITCH
// Apart, so that no caller's variable lives across its second return.
[[gnu::noinline]] int SaveContext(ucontext_t* context) { return getcontext(context); }
#endif

void StartFiber(SimThread* t, std::function<void()> body) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t stack = FiberStackSize();
  void* mapping = mmap(nullptr, stack + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED || mprotect(mapping, page, PROT_NONE) != 0
#if !VOK_TURNS_OWN_SWITCH
      || SaveContext(&t->fiber.context) != 0
#endif
  ) {
    std::fprintf(stderr, "simulated clock: no stack for a thread\n");
    std::abort();
  }
#if VOK_FIBERS_ASAN
  // Fresh pages may lie where an ended thread's stack was, whose frames'
  // red zones the sanitizer would still see.
  __asan_unpoison_memory_region(mapping, stack + page);
#endif
  Fiber& f = t->fiber;
  f.mapping = mapping;
  f.mappingSize = stack + page;
  f.stackBottom = static_cast<char*>(mapping) + page;
  f.stackSize = stack;
  f.body = std::move(body);
#if VOK_TURNS_OWN_SWITCH
  // What VokSwitchStacks loads: the control words (the creator's), six
  // registers, then FiberMain as the address to return to, entered with
  // the stack aligned as after a call; it never returns.
  auto* top = reinterpret_cast<uint64_t*>((reinterpret_cast<uintptr_t>(f.stackBottom) + stack) &
                                          ~uintptr_t{15});
  top[-1] = 0;
  top[-2] = reinterpret_cast<uintptr_t>(&FiberMain);
  for (int i = 3; i <= 8; ++i) top[-i] = 0;
  uint16_t fpuControl = 0;
  asm volatile("fnstcw %0" : "=m"(fpuControl));
  top[-9] = uint64_t{__builtin_ia32_stmxcsr()} | uint64_t{fpuControl} << 32;
  f.sp = &top[-9];
#else
  f.context.uc_stack.ss_sp = const_cast<void*>(f.stackBottom);
  f.context.uc_stack.ss_size = stack;
  f.context.uc_link = nullptr;
  makecontext(&f.context, FiberMain, 0);
#endif
#if VOK_FIBERS_ASAN
  // What only a waiting thread's stack holds is not leaked.
  __lsan_register_root_region(f.stackBottom, f.stackSize);
#endif
#if VOK_FIBERS_TSAN
  f.tsanFiber = __tsan_create_fiber(0);
#endif
}

// Once the thread has ended and no longer runs.
void FreeFiber(SimThread* t) {
#if VOK_FIBERS_ASAN
  __lsan_unregister_root_region(t->fiber.stackBottom, t->fiber.stackSize);
#endif
#if VOK_FIBERS_TSAN
  if (t->fiber.tsanFiber) __tsan_destroy_fiber(t->fiber.tsanFiber);
#endif
#if VOK_FIBERS_ASAN
  // The red zones of its last frames go with it, so that whatever is mapped
  // there next is not taken for a stack.
  __asan_unpoison_memory_region(t->fiber.mapping, t->fiber.mappingSize);
#endif
  munmap(t->fiber.mapping, t->fiber.mappingSize);
}

#else

void StartFiber(SimThread* t, std::function<void()> body) {
  t->fiber.body = std::move(body);
  t->thread = std::thread([t] {
    t->fiber.go.acquire();
    tSelf = t;
    FiberMain();
  });
}

void FreeFiber(SimThread*) {}

#endif

}  // namespace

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
  t->onClock = true;
  StartFiber(t, std::move(body));
  std::lock_guard<std::mutex> lock(c.m);
  t->wake = c.now;
  c.threads.push_back(t);
  return t;
}

void JoinThread(ThreadHandle h) {
  auto* t = static_cast<SimThread*>(h);
  if (!t) return;
  ClockState& c = Clock();
  if (t->onClock) {
    std::unique_lock<std::mutex> lock(c.m);
    if (Sim()) {
      while (t->state != SimThread::Ended) {
        t->joiner = tSelf;
        tSelf->state = SimThread::Blocked;
        PassTurn(c, lock, tSelf);
      }
    } else {
      // From a system thread of its own: the turns go on without it.
      c.ended.wait(lock, [t] { return t->state == SimThread::Ended; });
    }
    std::erase(c.threads, t);
  }
  if (t->thread.joinable()) t->thread.join();
  if (t->onClock) FreeFiber(t);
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

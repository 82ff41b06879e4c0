// The common part of the window layer: the message queue, the geometry of
// the window, the surface and the hand-off of dialogs from the script
// thread to the main thread. The automation that drives it is automation.cpp.
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "formats/image_io.h"
#include "formats/printable.h"
#include "platform/automation.h"
#include "platform/backend.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/focus.h"
#include "platform/player_config.h"
#include "platform/process.h"

namespace vok::platform {
namespace detail {
namespace {

// A captioned frame: 3-pixel borders and a 23-pixel caption bar, so that a
// 640x480 client area has a 646x506 outer rectangle.
constexpr int kFrameSide = 3;
// Only the top edge has the caption, so GetClientSize takes 23 + 3 off the height (506 - 26 = 480)
// and 2 * 3 off the width (646 - 6 = 640).
constexpr int kFrameTop = 23;

// One element of the message queue. Both pointers are null for a posted message. For a sent one
// they point to locals of SendMessage, which stay valid because it waits on the signal until
// PeekMessage has stored the result.
struct Entry {
  Message msg;
  Signal* done = nullptr;  // set for a message sent from another thread
  int32_t* result = nullptr;
};

// The layer's own cursor in client coordinates: set by event delivery on
// the main thread and by a warp from the script thread, read by both. One
// word, so that a reader never takes x of one position with y of another.
class CursorWord {
 public:
  void Set(int x, int y) {
    word_ = uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y);
  }
  void Get(int& x, int& y) const {
    const uint64_t w = word_.load();
    x = static_cast<int32_t>(static_cast<uint32_t>(w >> 32));
    y = static_cast<int32_t>(static_cast<uint32_t>(w));
  }

 private:
  std::atomic<uint64_t> word_{0};
};

// A dialog handed over by a thread other than the main one. It lives on the asker's stack and the
// queue holds only a pointer; the asker stays in AskMainThread until `done` is set, which also
// keeps the texts that `dialog` refers to alive.
struct Request {
  enum Kind { Box, YesNo } kind = Box;
  std::string text, caption;
  YesNoDialogText dialog{};
  int result = 0;
  Signal done;
};

struct WindowLayer {
  std::unique_ptr<Backend> backend;
  ThreadKey mainThread = nullptr;
  WindowProc proc = nullptr;
  bool exists = false;
  // Changed by the main thread alone, under geometryMutex; read without it
  // there, under it by the other threads (which map the pointer with it).
  Geometry geometry;
  std::mutex geometryMutex;
  std::mutex queueMutex;
  std::deque<Entry> queue;
  std::deque<Request*> requests;
  std::mutex surfaceMutex;
  uint8_t surface[kSurfaceWidth * kSurfaceHeight * 3] = {};
  bool surfaceDirty = true;
  uint64_t surfaceWrites = 0;
  // What the display shows instead of the surface while an overlay is up.
  std::vector<uint8_t> overlay;
  std::atomic<bool> overlayUp{false};
  bool overlayDirty = false;  // shown from another thread: the next pump presents it
  // The corner picture over what is shown, and the frame it is put into.
  std::vector<uint8_t> badge;
  int badgeWidth = 0, badgeHeight = 0;
  std::vector<uint8_t> composed;
  DisplayOptions display;
  CursorWord cursor;
  // Ctrl as it was at the last ReadKeyboardState; ControlKeyDown returns this and not the live
  // state.
  bool keyboardCtrl = false;
  std::string automationError;
  std::mutex captionMutex;
  std::string title, captionSuffix;
  // Quitting.
  std::atomic<bool> destroying{false};
  std::atomic<bool> signalled{false};
  // The idle main loop: whether the last pass found nothing to do, and
  // whether someone asked for a pass since the loop last woke.
  bool passIdle = false;
  std::atomic<bool> wakeAsked{false};
  std::atomic<bool> idleWaiting{false};
  // Cleared by WaitWhileIdle before each wait and set by the first WakeMainLoop that finds the
  // loop waiting.
  std::atomic<bool> wakeSent{false};
  uint32_t idleWaitLimit = kIdleWaitMs;
  std::atomic<bool> systemBoxOpen{false};
  bool signalActedOn = false;
  void (*forcedExit)() = nullptr;
};

WindowLayer& Windowing() {
  static WindowLayer* layer =
      new WindowLayer;  // lives to the process end (threads may still call in)
  return *layer;
}

// A client coordinate moved by the window's origin. Coordinates come from
// the events file and the backend, so the sum is held to 32 bits.
int Offset(int v, int origin) {
  // The range starts one above INT32_MIN, because Push takes that value in ptX to mean that no
  // position has been set.
  return static_cast<int>(std::clamp<int64_t>(int64_t{v} + origin, INT32_MIN + 1, INT32_MAX));
}

bool OnMainThread() { return CurrentThreadKey() == Windowing().mainThread; }

void Push(Entry e) {
  WindowLayer& l = Windowing();
  int sx, sy;
  l.cursor.Get(sx, sy);
  int ox, oy;
  ClientOrigin(ox, oy);
  if (e.msg.ptX == INT32_MIN) {
    e.msg.ptX = Offset(sx, ox);
    e.msg.ptY = Offset(sy, oy);
  }
  {
    std::lock_guard<std::mutex> lock(l.queueMutex);
    l.queue.push_back(e);
  }
  WakeMainLoop();
}

// Makes a message whose position is still open; Push fills it in when it sees INT32_MIN in ptX.
Message Msg(MsgId id, int32_t w = 0) {
  Message m;
  m.id = id;
  m.wParam = w;
  m.ptX = INT32_MIN;
  return m;
}

// A system box holds the main thread in a loop of its own; a quit signal
// then has to be carried out elsewhere. The box may also run in a process
// of its own, forked from this one: that one must end with the program.
struct SystemBoxScope {
  SystemBoxScope() {
    Windowing().systemBoxOpen = true;
    SetForkedChildrenEndWithProgram(true);
  }
  ~SystemBoxScope() {
    SetForkedChildrenEndWithProgram(false);
    Windowing().systemBoxOpen = false;
  }
};

// Wherever there is a window, boxes and questions are the program's own,
// drawn in it: readable on any desktop, in the game's face, and run by the
// program's own loop. The desktop's boxes only without a window (before it
// is made, or while it is being destroyed), or when the own one cannot be
// drawn.
bool OwnDialogPossible() {
  const WindowLayer& l = Windowing();
  return l.exists && !l.destroying && l.backend->DrawsOwnDialogs();
}

void ShowBox(const std::string& text, const std::string& caption) {
  WindowLayer& l = Windowing();
  if (OwnDialogPossible() && RunWindowDialog(*l.backend, caption, text, nullptr) != 0) return;
  SystemBoxScope scope;
  l.backend->MessageBox(text, caption);
}

int AskYesNo(const YesNoDialogText& dialog) {
  WindowLayer& l = Windowing();
  if (Automated()) return AutomatedYesNo();
  int answer = 0;
  if (OwnDialogPossible()) {
    answer =
        RunWindowDialog(*l.backend, std::string(dialog.caption), std::string(dialog.text), &dialog);
  }
  if (answer == 0) {
    SystemBoxScope scope;
    answer = l.backend->YesNo(dialog);
  }
  if (answer != 1 && answer != 2) {
    answer = dialog.unasked == 1 ? 1 : 2;
    std::fprintf(stderr, "vok: nobody could be asked \"%.*s\"; taking \"%.*s\"\n",
                 static_cast<int>(dialog.text.size()), dialog.text.data(),
                 static_cast<int>((answer == 1 ? dialog.yes : dialog.no).size()),
                 (answer == 1 ? dialog.yes : dialog.no).data());
  }
  return answer;
}

void RunRequest(Request* r) {
  if (r->kind == Request::Box) {
    ShowBox(r->text, r->caption);
  } else {
    r->result = AskYesNo(r->dialog);
  }
}

// Closes the window as the exit dialog's yes does, once.
void QuitWithoutAsking() {
  WindowLayer& l = Windowing();
  if (l.signalActedOn || !l.exists) return;
  l.signalActedOn = true;
  Message m;
  m.id = MsgId::Close;
  DefaultWindowProc(m);
}

}  // namespace

const Geometry& CurrentGeometry() { return Windowing().geometry; }

void SetClientCursor(int x, int y) { Windowing().cursor.Set(x, y); }

void DeliverPadEvent(const std::string& verb, int x, int y) {
  if (Windowing().backend) Windowing().backend->ScriptedPad(verb, x, y);
}

void ClientOrigin(int& x, int& y) {
  Geometry g;
  {
    std::lock_guard<std::mutex> lock(Windowing().geometryMutex);
    g = Windowing().geometry;
  }
  bool framed = g.style == WindowStyle::Captioned;
  x = g.outer.left + (framed ? kFrameSide : 0);
  y = g.outer.top + (framed ? kFrameTop : 0);
}

const DisplayOptions& CurrentDisplayOptions() { return Windowing().display; }

const uint8_t* OverlayPixels() {
  return Windowing().overlayUp ? Windowing().overlay.data() : nullptr;
}

const uint8_t* WithBadge(const uint8_t* frame) {
  auto& l = Windowing();
  if (l.badge.empty()) return frame;
  l.composed.assign(frame, frame + sizeof(l.surface));
  const size_t row = static_cast<size_t>(l.badgeWidth) * 3;
  for (int y = 0; y < l.badgeHeight; ++y) {
    // Bottom-up both: the badge's top row is the frame's top row.
    const size_t to = (static_cast<size_t>(kSurfaceHeight - 1 - y) * kSurfaceWidth +
                       static_cast<size_t>(kSurfaceWidth - l.badgeWidth)) *
                      3;
    std::memcpy(&l.composed[to], &l.badge[static_cast<size_t>(l.badgeHeight - 1 - y) * row], row);
  }
  return l.composed.data();
}

}  // namespace detail

using detail::Windowing;

bool SelectBackend(std::string_view name, const AutomationOptions& options) {
  auto& l = Windowing();
  const detail::BackendEntry* entry = detail::FindBackendEntry(name);
  l.mainThread = CurrentThreadKey();
  l.backend.reset(entry && entry->window ? entry->window() : nullptr);
  if (!entry) {
    l.automationError = detail::BackendModuleError();
    if (l.automationError.empty()) {
      l.automationError = "this build has no " + std::string(name) + " backend";
    }
    return false;
  }
  if (!l.backend || !l.backend->Start(options.screenWidth)) {
    l.automationError = "cannot open the display";
    return false;
  }
  if (!detail::LoadEvents(options.eventsFile, l.automationError)) return false;
  if (options.gamepads) l.backend->EnableGamepads();
  detail::ArmAutomation(options);
  return true;
}

bool WriteWindowSnapshot(const std::string& path) {
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  // What the window shows: an overlay (the text log) while one is up.
  const uint8_t* shown = detail::WithBadge(l.overlayUp ? l.overlay.data() : l.surface);
  if (!formats::WritePng(path, shown, kSurfaceWidth, kSurfaceHeight, kSurfaceWidth * 3)) {
    std::fprintf(stderr, "vok: cannot write the snapshot %s\n", path.c_str());
    return false;
  }
  return true;
}

void SetDisplayOptions(const DisplayOptions& options) { Windowing().display = options; }
const std::string& AutomationError() { return Windowing().automationError; }

bool CreateMainWindow(std::string_view titleUtf8, WindowProc proc) {
  auto& l = Windowing();
  if (!l.backend || !l.backend->CreateWindow(std::string(titleUtf8))) return false;
  l.proc = proc;
  l.exists = true;
  std::string caption;
  {
    std::lock_guard<std::mutex> lock(l.captionMutex);
    l.title = std::string(titleUtf8);
    caption = l.title + l.captionSuffix;
  }
  if (caption != titleUtf8) l.backend->SetCaption(caption);
  {
    std::lock_guard<std::mutex> lock(l.geometryMutex);
    l.geometry.style = WindowStyle::Captioned;
    l.geometry.outer = {0, 0, 640, 480};
    l.geometry.visible = true;
  }
  l.backend->ApplyGeometry();
  SendMessage(MsgId::Create);
  return true;
}

bool MainWindowExists() { return Windowing().exists; }

void DestroyMainWindow() {
  auto& l = Windowing();
  if (!l.exists || l.destroying.exchange(true)) return;
  {
    std::lock_guard<std::mutex> lock(l.geometryMutex);
    l.geometry.visible = false;
  }
  // Gone from the screen at once: the shutdown's pauses follow.
  l.backend->HideNow();
  int keptW = 0, keptH = 0;
  if (l.display.rememberSize && l.backend->WindowSizeToKeep(keptW, keptH)) {
    KeepWindowSize(keptW, keptH);
  }
  Message m;
  m.id = MsgId::Destroy;
  DispatchMessage(m);
  l.exists = false;
  l.destroying = false;
}

void SetWindowIcon(const uint32_t* argb, int width, int height) {
  if (Windowing().backend && argb && width > 0 && height > 0)
    Windowing().backend->SetIcon(argb, width, height);
}

void SetWindowCaptionSuffix(std::string_view suffixUtf8) {
  auto& l = Windowing();
  std::string caption;
  {
    std::lock_guard<std::mutex> lock(l.captionMutex);
    if (l.captionSuffix == suffixUtf8) return;
    l.captionSuffix = std::string(suffixUtf8);
    caption = l.title + l.captionSuffix;
  }
  if (l.backend) l.backend->SetCaption(caption);
  WakeMainLoop();
}

namespace {

struct ClipboardLog {
  std::mutex m;
  std::FILE* file = nullptr;
};
ClipboardLog& Clip() {
  static ClipboardLog* log = new ClipboardLog;  // the script thread may copy to the end
  return *log;
}

}  // namespace

bool OpenClipboardLog(const std::string& path) {
  ClipboardLog& c = Clip();
  std::lock_guard<std::mutex> lock(c.m);
  if (c.file) std::fclose(c.file);
  c.file = std::fopen(path.c_str(), "wb");
  return c.file != nullptr;
}

void CopyToClipboard(std::string_view utf8) {
  if (utf8.empty()) return;
  {
    ClipboardLog& c = Clip();
    std::lock_guard<std::mutex> lock(c.m);
    if (c.file) {
      std::string line;
      for (char ch : utf8) {
        if (ch == '\\') {
          line += "\\\\";
        } else if (ch == '\n') {
          line += "\\n";
        } else {
          line += ch;
        }
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), c.file);
      std::fflush(c.file);
    }
  }
  if (Windowing().backend) Windowing().backend->SetClipboard(std::string(utf8));
  WakeMainLoop();
}

std::string WindowCaption() {
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.captionMutex);
  return l.title + l.captionSuffix;
}

void SetWindowStyle(WindowStyle style) {
  {
    std::lock_guard<std::mutex> lock(Windowing().geometryMutex);
    Windowing().geometry.style = style;
  }
  Windowing().backend->ApplyGeometry();
  WakeMainLoop();
}
WindowStyle GetWindowStyle() { return Windowing().geometry.style; }

void ShowWindow(ShowCmd cmd) {
  auto& l = Windowing();
  {
    std::lock_guard<std::mutex> lock(l.geometryMutex);
    l.geometry.visible = true;
    if (cmd == ShowCmd::Restore) l.geometry.minimised = false;
  }
  if (cmd == ShowCmd::Restore) l.backend->Unminimise();
  l.backend->ApplyGeometry();
  WakeMainLoop();
}
void UpdateWindow() {
  {
    std::lock_guard<std::mutex> lock(Windowing().surfaceMutex);
    Windowing().surfaceDirty = true;
  }
  WakeMainLoop();
}
void BringToTop() {
  if (Windowing().backend) Windowing().backend->Raise();
  WakeMainLoop();
}
bool IsMinimised() {
  return Windowing().geometry.minimised ||
         (Windowing().backend && Windowing().backend->Minimised());
}
Rect GetWindowRect() { return Windowing().geometry.outer; }

void GetClientSize(int& width, int& height) {
  const auto& g = Windowing().geometry;
  bool framed = g.style == WindowStyle::Captioned;
  width = std::max(0, g.outer.right - g.outer.left - (framed ? 2 * detail::kFrameSide : 0));
  height = std::max(
      0, g.outer.bottom - g.outer.top - (framed ? detail::kFrameTop + detail::kFrameSide : 0));
}

void MoveWindow(int x, int y, int width, int height) {
  {
    std::lock_guard<std::mutex> lock(Windowing().geometryMutex);
    Windowing().geometry.outer = {x, y, x + width, y + height};
  }
  Windowing().backend->ApplyGeometry();
  WakeMainLoop();
}

int ScreenWidth() { return Windowing().backend->ScreenWidth(); }
int ScreenHeight() { return Windowing().backend->ScreenHeight(); }
int ScreenBitsPerPixel() { return Windowing().backend->ScreenBitsPerPixel(); }

bool SwitchDisplayTo640x480() {
  if (!Windowing().backend->SwitchTo640x480()) return false;
  PostMessage(MsgId::DisplayChange);
  return true;
}

bool RestoreDisplayMode() {
  if (!Windowing().backend->RestoreMode()) return false;
  PostMessage(MsgId::DisplayChange);
  return true;
}

void GetCursorScreen(int& x, int& y) {
  auto& l = Windowing();
  int cx, cy;
  l.cursor.Get(cx, cy);
  l.backend->CursorClient(cx, cy);
  int ox, oy;
  detail::ClientOrigin(ox, oy);
  x = detail::Offset(cx, ox);
  y = detail::Offset(cy, oy);
}

void ScreenToClient(int& x, int& y) {
  int ox, oy;
  detail::ClientOrigin(ox, oy);
  x = detail::Offset(x, -ox);
  y = detail::Offset(y, -oy);
}

void ClientToScreen(int& x, int& y) {
  int ox, oy;
  detail::ClientOrigin(ox, oy);
  x = detail::Offset(x, ox);
  y = detail::Offset(y, oy);
}

void SetCursorScreen(int x, int y) {
  auto& l = Windowing();
  ScreenToClient(x, y);
  l.cursor.Set(x, y);
  l.backend->WarpCursor(x, y);
  WakeMainLoop();
}

void ReadKeyboardState() {
  auto& l = Windowing();
  l.keyboardCtrl = detail::ScriptedCtrlDown() || l.backend->ControlDown();
}
bool ControlKeyDown() { return Windowing().keyboardCtrl; }

// Returns at once, with no result; the message waits in the queue until PeekMessage hands it out.
void PostMessage(MsgId id, int32_t wParam, int32_t lParam) {
  Message m = detail::Msg(id, wParam);
  m.lParam = lParam;
  detail::Push({m});
}

int32_t SendMessage(MsgId id, int32_t wParam, int32_t lParam) {
  Message m = detail::Msg(id, wParam);
  m.lParam = lParam;
  if (detail::OnMainThread()) {
    int ox, oy;
    detail::ClientOrigin(ox, oy);
    int cx, cy;
    Windowing().cursor.Get(cx, cy);
    m.ptX = detail::Offset(cx, ox);
    m.ptY = detail::Offset(cy, oy);
    return DispatchMessage(m);
  }
  Signal done;
  int32_t result = 0;
  detail::Push({m, &done, &result});
  done.Wait();
  return result;
}

bool PumpRequests() {
  auto& l = Windowing();
  for (bool ran = false;; ran = true) {
    detail::Request* r = nullptr;
    {
      std::lock_guard<std::mutex> lock(l.queueMutex);
      if (l.requests.empty()) return ran;
      r = l.requests.front();
      l.requests.pop_front();
    }
    detail::RunRequest(r);
    r->done.Set();
  }
}

bool PeekMessage(Message& out) {
  auto& l = Windowing();
  // What other threads ask for from here on is for the next pass.
  l.wakeAsked = false;
  bool busy = RunDueClockHooks();
  busy |= PumpRequests();
  if (l.signalled) {
    detail::QuitWithoutAsking();
    busy = true;
  }
  busy |= detail::RunAutomation();
  {
    std::deque<Message> real;
    l.backend->Pump(real);
    busy |= !real.empty();
    int ox, oy;
    detail::ClientOrigin(ox, oy);
    for (Message m : real) {
      if (m.id == MsgId::LButtonDown || m.id == MsgId::LButtonUp || m.id == MsgId::RButtonDown ||
          m.id == MsgId::RButtonUp) {
        l.cursor.Set(m.ptX, m.ptY);
      } else {
        int cx, cy;
        l.cursor.Get(cx, cy);
        l.backend->CursorClient(cx, cy);
        l.cursor.Set(cx, cy);
        m.ptX = cx;
        m.ptY = cy;
      }
      m.ptX = detail::Offset(m.ptX, ox);
      m.ptY = detail::Offset(m.ptY, oy);
      detail::Push({m});
    }
  }
  {
    std::lock_guard<std::mutex> lock(l.surfaceMutex);
    if (l.overlayUp && l.overlayDirty) {
      l.backend->Present(detail::WithBadge(l.overlay.data()));
      l.overlayDirty = false;
      busy = true;
    }
    if (l.surfaceDirty && !l.overlayUp) {
      l.backend->Present(detail::WithBadge(l.surface));
      l.surfaceDirty = false;
      busy = true;
    }
  }
  for (;;) {
    detail::Entry e;
    {
      std::lock_guard<std::mutex> lock(l.queueMutex);
      if (l.queue.empty()) {
        l.passIdle = !busy;
        return false;
      }
      e = l.queue.front();
      l.queue.pop_front();
    }
    if (e.done) {  // a message sent from another thread: run it here
      *e.result = DispatchMessage(e.msg);
      e.done->Set();
      busy = true;
      continue;
    }
    out = e.msg;
    l.passIdle = false;
    return true;
  }
}

void WakeMainLoop() {
  auto& l = Windowing();
  l.wakeAsked = true;
  // Only a loop that waits needs the backend's wake-up; one a wait.
  if (l.idleWaiting && !l.wakeSent.exchange(true) && l.backend) l.backend->WakeIdle();
}

namespace detail {

void SetIdleWaitLimit(uint32_t ms) { Windowing().idleWaitLimit = ms; }
bool MainLoopWaiting() { return Windowing().idleWaiting; }

void WaitWhileIdle() {
  auto& l = Windowing();
  if (ClockIsSimulated() || !l.backend || !l.passIdle) return;
  uint32_t ms = l.idleWaitLimit;
  const uint64_t now = ElapsedMs();
  auto until = [&](uint64_t at) {
    ms = at <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(ms, at - now));
  };
  uint64_t at = 0;
  if (NextAutomation(at)) until(at);
  if (NextClockHook(at)) until(at);
  if (ms == 0) return;
  l.wakeSent = false;
  l.idleWaiting = true;
  // Asked for after this pass began: no wait (the asker may have seen the
  // loop as busy and sent no wake-up).
  if (!l.wakeAsked) l.backend->WaitIdle(ms);
  l.idleWaiting = false;
}

}  // namespace detail

int32_t DispatchMessage(Message& msg) {
  auto& l = Windowing();
  if (!l.proc) return DefaultWindowProc(msg);
  return l.proc(msg);
}

// Close destroys the window here, so a procedure that wants to ask first or keep the window must
// handle Close itself and not pass it on.
int32_t DefaultWindowProc(Message& msg) {
  if (msg.id == MsgId::Close) DestroyMainWindow();
  return 0;
}

void BlitToWindow(const uint8_t* pixels, int stride, int height, int srcX, int srcY, int width,
                  int rows, int dstX, int dstY) {
  if (!pixels) return;
  // Clip against both the source and the surface, as a bit-block copy does;
  // in 64 bits, since the rectangle comes from script data.
  int64_t sx = srcX, sy = srcY, w = width, h = rows, dx = dstX, dy = dstY;
  const int64_t srcWidth = stride / 3;
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  w = std::min({w, srcWidth - sx, int64_t{kSurfaceWidth} - dx});
  h = std::min({h, int64_t{height} - sy, int64_t{kSurfaceHeight} - dy});
  if (w <= 0 || h <= 0) return;
  // Now inside both: every value fits an int.
  srcX = static_cast<int>(sx);
  srcY = static_cast<int>(sy);
  width = static_cast<int>(w);
  rows = static_cast<int>(h);
  dstX = static_cast<int>(dx);
  dstY = static_cast<int>(dy);
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  // A copy that changes nothing leaves the display alone: screens copy the
  // whole picture on every 1 ms pass.
  bool changed = false;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = pixels + static_cast<size_t>(height - 1 - (srcY + r)) * stride + srcX * 3;
    uint8_t* d = l.surface +
                 static_cast<size_t>(kSurfaceHeight - 1 - (dstY + r)) * kSurfaceWidth * 3 +
                 dstX * 3;
    const size_t n = static_cast<size_t>(width) * 3;
    if (std::memcmp(d, s, n) != 0) {
      std::memcpy(d, s, n);
      changed = true;
    }
  }
  ++l.surfaceWrites;
  if (changed) {
    l.surfaceDirty = true;
    WakeMainLoop();
  }
}

const uint8_t* WindowSurfacePixels() { return Windowing().surface; }

uint64_t WindowSurfaceWrites() {
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  return l.surfaceWrites;
}

void ReadWindowSurface(uint8_t* out) {
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  std::memcpy(out, l.surface, sizeof(l.surface));
}

namespace {
struct GlossState {
  GlossFunction gloss = nullptr;
  TranslationFunction translate = nullptr;
  bool boxesInEnglish = false;
};
GlossState& Gloss() {
  static GlossState g;
  return g;
}
}  // namespace

void SetMessageGloss(GlossFunction gloss, bool boxesInEnglish) {
  Gloss().gloss = gloss;
  Gloss().boxesInEnglish = boxesInEnglish;
}

void SetMessageTranslation(TranslationFunction translate) { Gloss().translate = translate; }

// Empty when no gloss function is set; callers take an empty result as no translation.
std::string MessageGloss(std::string_view text) {
  return Gloss().gloss ? Gloss().gloss(text) : std::string();
}

std::string ShownText(std::string_view text) {
  if (Gloss().translate) {
    std::string translated = Gloss().translate(text);
    if (!translated.empty()) return translated;
  }
  if (Gloss().boxesInEnglish) {
    std::string english = MessageGloss(text);
    if (!english.empty()) return english;
  }
  return std::string(text);
}

// Line feeds become a visible backslash and n, and carriage returns are dropped: "a", CR, LF, "b"
// gives a\nb on one line.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

namespace {

// Hands a dialog to the main thread, which runs it at its next pass, and
// waits for the answer.
void AskMainThread(detail::Request& r) {
  auto& l = Windowing();
  {
    std::lock_guard<std::mutex> lock(l.queueMutex);
    l.requests.push_back(&r);
  }
  WakeMainLoop();
  r.done.Wait();
}

}  // namespace

void MessageBoxOk(std::string_view textUtf8, std::string_view captionUtf8, bool echoed) {
  auto& l = Windowing();
  if (!l.backend) return;
  std::string text = ShownText(textUtf8), caption = ShownText(captionUtf8);
  if (!echoed) {
    // The line says what the box shows; the game's own text is followed by
    // its English meaning.
    // Names from game data may hold control characters: escaped, so that
    // none reaches a terminal.
    auto shown = [](std::string_view s) {
      return formats::Printable(OneLine(s), formats::BadUtf8::Keep);
    };
    std::string line = "message box: " + shown(caption) + ": " + shown(text) + "\n";
    std::string english = text == textUtf8 ? MessageGloss(textUtf8) : std::string();
    if (!english.empty()) line += "  (en) " + shown(english) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  // Nobody watches a headless or automated run: the line is the box.
  if (!l.backend->ModalDialogsWait() || detail::Automated()) return;
  if (detail::OnMainThread()) {
    detail::ShowBox(text, caption);
    return;
  }
  detail::Request r;
  r.kind = detail::Request::Box;
  r.text = text;
  r.caption = caption;
  AskMainThread(r);
}

int YesNoDialog(const YesNoDialogText& original) {
  auto& l = Windowing();
  if (!l.backend) return 1;
  // The texts shown live as long as the call.
  const std::string caption = ShownText(original.caption), text = ShownText(original.text),
                    yes = ShownText(original.yes), no = ShownText(original.no);
  const YesNoDialogText dialog{caption, text, yes, no, original.yesIsDefault, original.unasked};
  if (detail::OnMainThread() || detail::Automated() || !l.backend->ModalDialogsWait()) {
    return detail::AskYesNo(dialog);
  }
  detail::Request r;
  r.kind = detail::Request::YesNo;
  r.dialog = dialog;
  AskMainThread(r);
  return r.result;
}

// --- drawing over the window picture ----------------------------------------

WindowOverlay::WindowOverlay(int keep) {
  auto& l = Windowing();
  if (!l.backend) return;
  keep = std::clamp(keep, 0, 256);
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  if (l.overlayUp) return;  // one at a time
  l.overlay.assign(l.surface, l.surface + sizeof(l.surface));
  if (keep != 256) {
    for (uint8_t& b : l.overlay) b = static_cast<uint8_t>(b * keep >> 8);
  }
  l.overlayDirty = false;
  l.overlayUp = true;
  active_ = true;
}

WindowOverlay::~WindowOverlay() {
  if (!active_) return;
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  l.overlayUp = false;
  l.overlayDirty = false;
  // The surface as it now stands goes back on display (from another
  // thread: at the main thread's next pump).
  if (detail::OnMainThread()) {
    l.backend->Present(detail::WithBadge(l.surface));
    l.surfaceDirty = false;
  } else {
    l.surfaceDirty = true;
    WakeMainLoop();
  }
}

uint8_t* WindowOverlay::Pixels() { return active_ ? Windowing().overlay.data() : nullptr; }

void WindowOverlay::Show() {
  if (!active_ || !detail::OnMainThread()) return;
  std::lock_guard<std::mutex> lock(Windowing().surfaceMutex);
  Windowing().backend->Present(detail::WithBadge(Windowing().overlay.data()));
}

void WindowOverlay::Show(const uint8_t* picture) {
  if (!active_) return;
  auto& l = Windowing();
  std::lock_guard<std::mutex> lock(l.surfaceMutex);
  std::memcpy(l.overlay.data(), picture, l.overlay.size());
  if (detail::OnMainThread()) {
    l.backend->Present(detail::WithBadge(l.overlay.data()));
  } else {
    l.overlayDirty = true;
    WakeMainLoop();
  }
}

// --- the corner picture -----------------------------------------------------

void SetWindowBadge(const uint8_t* pixels, int width, int height) {
  auto& l = Windowing();
  {
    std::lock_guard<std::mutex> lock(l.surfaceMutex);
    if (!pixels || width <= 0 || height <= 0 || width > kSurfaceWidth || height > kSurfaceHeight) {
      if (l.badge.empty()) return;
      l.badge.clear();
    } else {
      l.badge.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
    }
    l.badgeWidth = width;
    l.badgeHeight = height;
    if (l.overlayUp) {
      l.overlayDirty = true;
    } else {
      l.surfaceDirty = true;
    }
  }
  WakeMainLoop();
}

void SetTextInput(bool on) {
  if (Windowing().backend) Windowing().backend->SetTextInput(on);
}

// --- screenshots ------------------------------------------------------------

std::string SaveScreenshot(std::string_view titleUtf8, const std::string& fallbackDir) {
  std::vector<uint8_t> copy;
  {
    auto& l = Windowing();
    std::lock_guard<std::mutex> lock(l.surfaceMutex);
    copy.assign(l.surface, l.surface + sizeof(l.surface));
  }
  std::string dir = PicturesDir();
  if (!dir.empty()) dir += "/vok";
  if (dir.empty() || !MakeDirectories(dir)) dir = fallbackDir.empty() ? "." : fallbackDir;
  // The title names the file; what a path cannot hold becomes '_'.
  std::string name;
  for (char c : titleUtf8) name += (c == '/' || c == '\\' || (c >= 0 && c < 32)) ? '_' : c;
  if (name.empty() || name == "." || name == "..") name = "vok";
  LocalTime t = GetLocalTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "-%04u%02u%02u-%02u%02u%02u", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  const std::string base = dir + "/" + name + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (PathExists(path)) continue;
    if (!formats::WritePng(path, copy.data(), kSurfaceWidth, kSurfaceHeight, kSurfaceWidth * 3))
      return "";
    return path;
  }
  return "";
}

// --- quitting from outside --------------------------------------------------

void WatchQuitSignals(void (*forcedExit)()) {
  Windowing().forcedExit = forcedExit;
  StartSignalWatch([] {
    auto& l = Windowing();
    if (l.signalled.exchange(true)) return;  // the first one decides; later ones change nothing
    WakeMainLoop();
    if (!l.systemBoxOpen || l.forcedExit == nullptr) return;  // the message loop takes it
    // The main thread is held by a system box: close here, as the loop would.
    DestroyMainWindow();
    l.forcedExit();
  });
}

bool QuitSignalled() { return Windowing().signalled; }

void RunMainLoop(bool (*pass)(void*), void* context, uint32_t pauseMs) {
  auto& l = Windowing();
  if (!l.backend) {
    while (pass(context)) SleepMs(pauseMs);
    return;
  }
  l.backend->RunLoop(pass, context, pauseMs);
}

}  // namespace vok::platform

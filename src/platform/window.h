// The one main window, its message queue and its surface.
//
// The system is written against a message-driven window: a window
// procedure that receives numbered messages, a queue that the main thread
// pumps one message at a time, and a window surface (the system's window
// device context) that canvases are copied onto. This header gives exactly
// that, over two backends chosen once at start-up (SelectBackend):
// `sdl` (a real window) and `headless` (no display; input from an events
// file, pictures written to files).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::platform {

enum class MsgId : uint32_t {
  None = 0,
  Create,
  Paint,
  Close,
  Destroy,
  DisplayChange,
  KeyDown,
  KeyUp,
  Command,
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  User,     // the display-mode toggle
  UserFit,  // User + 1: window fitting
  Quit,
};

// Key codes carried by KeyDown / KeyUp / Command in wParam.
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

struct Message {
  MsgId id = MsgId::None;
  int32_t wParam = 0;
  int32_t lParam = 0;
  // Screen position of the cursor when the message was queued.
  int32_t ptX = 0, ptY = 0;
};

using WindowProc = int32_t (*)(Message& msg);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class WindowStyle { Captioned, Popup };
enum class ShowCmd { Show, ShowNoActivate, Restore };

// --- backend selection ------------------------------------------------------

enum class BackendKind { Sdl, Headless };

struct AutomationOptions {
  struct Snapshot {
    uint64_t atMs;
    std::string path;
  };
  std::vector<Snapshot> snapshots;
  std::string eventsFile;
  int64_t stopAtMs = -1;
  int screenWidth = 0;  // 0: the backend's own (headless: 1024)
};

// Chooses the backend and the automation (events, snapshots, stop time).
// False when the backend cannot start (no display for sdl).
bool SelectBackend(BackendKind kind, const AutomationOptions& options);
BackendKind CurrentBackend();
// Errors of the automation options (bad events file line, ...), for the caller to print.
const std::string& AutomationError();

// --- the window -------------------------------------------------------------

// Creates the window (captioned, 640x480 outer size at (0, 0), shown) and
// sends Create to the procedure. False when it cannot be created.
bool CreateMainWindow(std::string_view titleUtf8, WindowProc proc);
bool MainWindowExists();
// Hides the window and sends Destroy to the procedure (the default
// processing of Close).
void DestroyMainWindow();
// The window's icon (the taskbar's and the caption's): width x height
// pixels, 0xAARRGGBB, rows top-down. Nothing happens without a window system.
void SetWindowIcon(const uint32_t* argb, int width, int height);
void SetWindowStyle(WindowStyle style);
WindowStyle GetWindowStyle();
void ShowWindow(ShowCmd cmd);
void UpdateWindow();
void BringToTop();
bool IsMinimised();
Rect GetWindowRect();  // outer rectangle, screen coordinates
void GetClientSize(int& width, int& height);
void MoveWindow(int x, int y, int width, int height);

int ScreenWidth();
int ScreenHeight();
int ScreenBitsPerPixel();
// Full screen 640x480 (shown as a desktop-sized window with the picture
// scaled; the screen then reports 640x480). On success a DisplayChange is
// posted. False when refused.
bool SwitchDisplayTo640x480();
// Back to the desktop mode; posts DisplayChange when the mode changes.
bool RestoreDisplayMode();

void GetCursorScreen(int& x, int& y);
void ScreenToClient(int& x, int& y);
void ClientToScreen(int& x, int& y);
// Moves the mouse cursor to a screen position.
void SetCursorScreen(int x, int y);

// Keyboard state read by the main loop.
void ReadKeyboardState();
bool ControlKeyDown();

// --- messages ---------------------------------------------------------------

void PostMessage(MsgId id, int32_t wParam = 0, int32_t lParam = 0);
// Runs the procedure for the message; from another thread than the main
// one it is queued and the caller waits for the result.
int32_t SendMessage(MsgId id, int32_t wParam = 0, int32_t lParam = 0);
// One message without waiting; also pumps the backend (real input, the
// events file, presenting the surface). Main thread only.
bool PeekMessage(Message& out);
int32_t DispatchMessage(Message& msg);
// The default processing of a message: Close destroys the window; the
// others do nothing.
int32_t DefaultWindowProc(Message& msg);
// Runs the main thread's share of cross-thread requests (dialogs asked for
// by the script thread) — PeekMessage does this too.
void PumpRequests();

// --- the window surface -----------------------------------------------------

constexpr int kSurfaceWidth = 640;
constexpr int kSurfaceHeight = 480;

// Copies a rectangle of a 24-bit bottom-up canvas (rows of `stride`
// bytes, `height` rows) onto the window surface; the same clipping as a
// bit-block copy (parts outside either side are left out).
void BlitToWindow(const uint8_t* pixels, int stride, int height, int srcX, int srcY, int width,
                  int rows, int dstX, int dstY);
// The window surface, 640x480 24-bit bottom-up (blue, green, red).
const uint8_t* WindowSurfacePixels();
// Counts the copies onto the window surface: a caller that knows what the
// surface showed after its own last copy can tell whether anything else
// has been drawn there since.
uint64_t WindowSurfaceWrites();

}  // namespace vok::platform

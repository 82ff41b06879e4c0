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
  MouseWheel,  // wParam: notches, positive away from the player (up)
  Char,        // wParam: a character typed (a Unicode code point), while text input is on
};

// Key codes carried by KeyDown / KeyUp / Command in wParam.
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// The keys of the reading comforts (text log, auto-advance), by their
// virtual-key numbers.
constexpr int32_t kKeyPageUp = 33;
constexpr int32_t kKeyPageDown = 34;
constexpr int32_t kKeyEnd = 35;
constexpr int32_t kKeyHome = 36;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyDown = 40;
// The quick save and quick load keys, F5 and F9.
constexpr int32_t kKeyQuickSave = 116;
constexpr int32_t kKeyQuickLoad = 120;
// The save browser's key, F2.
constexpr int32_t kKeySaveBrowser = 113;
// Letters are their upper-case ASCII codes ('A' to 'Z').
constexpr bool IsLetterKey(int32_t key) { return key >= 'A' && key <= 'Z'; }
// The display-mode key: F11, and Alt+Enter (which then is no Enter).
constexpr int32_t kKeyDisplayMode = 122;
// The screenshot key: F12 and Print.
constexpr int32_t kKeyScreenshot = 123;
// The language key: F3 cycles the game's text through its translations.
constexpr int32_t kKeyLanguage = 114;
// Ctrl+C: copy the page's text (no key of its own on that keyboard).
constexpr int32_t kKeyCopy = 0x143;
// Stepping back through the pages read (Left, Backspace) and forward again
// (Right), by their virtual-key numbers; Shift with the wheel turned up is a
// step back too, and no wheel notch (no key of its own on that keyboard).
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyRight = 39;
constexpr int32_t kKeyShiftWheelUp = 0x150;
// Shift+R: reload the script (with --watch; else it is the letter R).
constexpr int32_t kKeyReload = 0x252;
// The console's keys: F8 opens and closes it; Tab completes, Backspace
// takes back a character.
constexpr int32_t kKeyConsole = 119;
constexpr int32_t kKeyTab = 9;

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

struct AutomationOptions {
  struct Snapshot {
    uint64_t atMs;
    std::string path;
  };
  std::vector<Snapshot> snapshots;
  std::string eventsFile;
  int64_t stopAtMs = -1;
  int screenWidth = 0;   // 0: the backend's own (headless: 1024)
  bool gamepads = true;  // the sdl backend reads game controllers
};

// How a real window shows the 640x480 picture.
struct DisplayOptions {
  // The window's first size as a multiple of 640x480 (1-8); 0: the size
  // kept from the last run, else the largest scale that fits 80 % of the
  // desktop.
  int scale = 0;
  // Smooth scaling instead of whole pixels (also used below 1x).
  bool linear = false;
  // Keep the window's size for the next run (window.ini in the player's
  // state directory) at the end.
  bool rememberSize = true;
};
// Before CreateMainWindow.
void SetDisplayOptions(const DisplayOptions& options);

// Chooses the backend, by the name of an entry of the backend table
// (platform/backends.h), and the automation (events, snapshots, stop time).
// False when the table has no such entry or the backend cannot start (no
// display for sdl).
bool SelectBackend(std::string_view name, const AutomationOptions& options);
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
// The caption is the title given at creation followed by `suffix` (for
// example " — auto"); "" gives the title alone. Any thread.
void SetWindowCaptionSuffix(std::string_view suffixUtf8);
// The caption as it stands.
std::string WindowCaption();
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
// by the script thread) — PeekMessage does this too. Whether any ran.
bool PumpRequests();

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
// A copy of it taken under the surface's lock (640 x 480 x 3 bytes), for a
// thread other than the one that draws on it.
void ReadWindowSurface(uint8_t* out);

// Writes what the window shows now (an overlay while one is up, else the
// surface) as a PNG at `path`, as a timed snapshot does; false after
// saying on standard error that it cannot.
bool WriteWindowSnapshot(const std::string& path);

// Writes the window surface as a PNG into the player's pictures folder
// ($XDG_PICTURES_DIR/vok/, else ~/Pictures/vok/, else `fallbackDir`),
// named TITLE-YYYYMMDD-HHMMSS[-N].png. The path written, or "".
std::string SaveScreenshot(std::string_view titleUtf8, const std::string& fallbackDir);

// --- drawing over the window picture ----------------------------------------

// A picture the window shows in place of the surface, for what is drawn
// over the game without touching its picture (the program's own dialogs,
// the text log): it starts as a copy of the surface with its brightness
// kept to `keep`/256; on the main thread the caller draws into Pixels()
// and calls Show(), on another thread it hands whole pictures to
// Show(picture), which the main thread's next pump puts on display. While
// it is up, snapshots are of it. When the overlay ends the surface is shown
// again as it then stands. One overlay at a time (a second one is not
// Active()).
class WindowOverlay {
 public:
  explicit WindowOverlay(int keep = 128);
  ~WindowOverlay();
  WindowOverlay(const WindowOverlay&) = delete;
  WindowOverlay& operator=(const WindowOverlay&) = delete;
  bool Active() const { return active_; }
  // 640x480 24-bit bottom-up, as the surface.
  uint8_t* Pixels();
  // Puts the picture as drawn so far on the display (main thread).
  void Show();
  // Copies a whole 640x480 picture (laid out as the surface) into the
  // overlay and shows it; any thread.
  void Show(const uint8_t* picture);

 private:
  bool active_ = false;
};

// --- the program's own corner picture ---------------------------------------

// A small picture (24-bit bottom-up, width x height) that the window shows
// in its top right corner over whatever it shows (and snapshots have it):
// the console's watched registers. Null pixels take it away. Any thread.
void SetWindowBadge(const uint8_t* pixels, int width, int height);

// --- typed text -------------------------------------------------------------

// Characters typed arrive as Char messages while text input is on (the
// console's line); off, the game reads single keys. Main thread.
void SetTextInput(bool on);

// --- the clipboard ----------------------------------------------------------

// Puts the text (UTF-8) on the desktop's clipboard (any thread; the sdl
// backend hands it to its main thread), and writes it to the clipboard log
// when one is open. Empty text is not copied.
void CopyToClipboard(std::string_view utf8);
// Writes every copy to `path` as well, one line a copy, its line breaks as
// \n and backslashes as \\ (what a headless run would have copied).
// False when the file cannot be created.
bool OpenClipboardLog(const std::string& path);

// --- quitting from outside --------------------------------------------------

// SIGTERM, SIGINT and SIGHUP end the program as the exit dialog's yes does,
// without asking: the next pass of the message loop closes the window. Call
// before any other thread starts (the signals are taken on a thread of
// their own and interrupt nothing). `forcedExit` ends the process when the
// main thread is held by a system message box: the window's destroy
// handling has then run on the signal's thread.
void WatchQuitSignals(void (*forcedExit)());
bool QuitSignalled();

// --- the idle main loop -----------------------------------------------------

// Tells a main loop that waits for work to make a pass now: for state that
// other threads change and the pass reads (any thread; cheap when the loop
// is busy). The layer calls it for what goes through it.
void WakeMainLoop();

}  // namespace vok::platform

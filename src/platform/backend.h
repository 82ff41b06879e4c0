// Internal: what a window backend provides to the common window layer.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/dialogs.h"
#include "platform/window.h"

namespace vok::platform::detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Start(int screenWidth) = 0;
  virtual bool CreateWindow(const std::string& titleUtf8) = 0;
  virtual void HideWindow() = 0;
  // The layer's geometry changed (style, outer rectangle, client origin).
  virtual void ApplyGeometry() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual int ScreenBitsPerPixel() = 0;
  virtual bool SwitchTo640x480() = 0;
  virtual bool RestoreMode() = 0;
  // Current cursor in client coordinates of the 640x480 picture, when the
  // backend has a real pointer (false: the layer's own cursor is used).
  virtual bool CursorClient(int& x, int& y) = 0;
  // Moves a real pointer to (x, y) of the picture; backends without one
  // have nothing to move (the layer keeps its own cursor).
  virtual void WarpCursor(int /*x*/, int /*y*/) {}
  // The window's icon: width x height pixels, 0xAARRGGBB, rows top-down.
  virtual void SetIcon(const uint32_t* /*argb*/, int /*width*/, int /*height*/) {}
  // The caption bar's text (any thread; the SDL backend applies it on the
  // main thread).
  virtual void SetCaption(const std::string& /*captionUtf8*/) {}
  // The desktop's clipboard (any thread).
  virtual void SetClipboard(const std::string& /*utf8*/) {}
  // Above the other windows; whether the window is minimised, and out of it.
  virtual void Raise() {}
  virtual bool Minimised() { return false; }
  virtual void Unminimise() {}
  // Game controllers as a further source of input (the sdl backend's).
  virtual void EnableGamepads() {}
  // An events file's controller line ("pad a down", "pad stick" with the
  // stick's x and y); backends without controllers pass it over.
  virtual void ScriptedPad(const std::string& /*verb*/, int /*x*/, int /*y*/) {}
  // Characters typed as Char messages (on) or none (off).
  virtual void SetTextInput(bool /*on*/) {}
  virtual bool ControlDown() = 0;
  // Real input into messages (client coordinates in ptX/ptY).
  virtual void Pump(std::deque<Message>& out) = 0;
  // The surface as it stands (640x480, 24-bit bottom-up), when changed.
  virtual void Present(const uint8_t* surface) = 0;
  // False when the box cannot be shown.
  virtual bool MessageBox(const std::string& text, const std::string& caption) = 0;
  // 1 yes, 2 no; 0 when the dialog cannot be shown.
  virtual int YesNo(const YesNoDialogText& dialog) = 0;
  // Whether dialogs wait for a player (a real window); false: the box is
  // the line on standard error and the answer comes from the events file.
  virtual bool ModalDialogsWait() = 0;
  // Runs the main loop: `pass` until it returns false, with the loop's
  // pause after each pass. A backend with an event loop of its own may
  // drive the passes from it instead.
  virtual void RunLoop(bool (*pass)(void*), void* context, uint32_t pauseMs);
  // The idle main loop's wait: up to ms, ending early on input or when
  // WakeIdle is called (from any thread). False when this backend cannot
  // wait so (the loop then keeps to its plain pauses).
  virtual bool WaitIdle(uint32_t /*ms*/) { return false; }
  virtual void WakeIdle() {}
  // Whether the layer can draw its own dialogs in the window (a real window).
  virtual bool DrawsOwnDialogs() { return false; }
  // The size in pixels of the output the picture is drawn to (0 x 0 when none).
  virtual void OutputSize(int& w, int& h) {
    w = 0;
    h = 0;
  }
  // The window's size kept for the next run (windowed only; false: nothing to keep).
  virtual bool WindowSizeToKeep(int& /*w*/, int& /*h*/) { return false; }
  // Makes the window shown/hidden at once, whatever the geometry says (quitting).
  virtual void HideNow() { HideWindow(); }
};

Backend* MakeHeadlessBackend();

class AudioBackend;  // platform/audio_device.h
// One entry of the backend table: a window backend and an audio backend
// under one name. The headless entry is always there; others register
// themselves from their own library (the SDL one when built with SDL).
struct BackendEntry {
  const char* name;
  Backend* (*window)();
  AudioBackend* (*audio)();
};
void RegisterBackend(const BackendEntry& entry);
// Null when this build has no backend of that name. A backend built as a
// module of its own is loaded here, the first time it is asked for.
const BackendEntry* FindBackendEntry(std::string_view name);
// Why a backend's module did not load ("" when none failed).
std::string BackendModuleError();
// For a backend's own source: registers it at start-up.
struct BackendRegistration {
  explicit BackendRegistration(const BackendEntry& entry) { RegisterBackend(entry); }
};

// The geometry that the layer keeps for the backends.
struct Geometry {
  WindowStyle style = WindowStyle::Captioned;
  Rect outer;
  bool visible = false;
  bool minimised = false;
};
const Geometry& CurrentGeometry();
// Client-area origin in screen coordinates.
void ClientOrigin(int& x, int& y);
// After the main loop's pause: when the pass found nothing to do, waits
// until something may need it (input, a message, a request, a drawing, a
// quit signal, the next scripted event or clock hook), at most
// kIdleWaitMs. Returns at once on the simulated clock.
void WaitWhileIdle();
constexpr uint32_t kIdleWaitMs = 100;
// Tests: the longest idle wait (kIdleWaitMs unless set), and whether the
// loop is in one now.
void SetIdleWaitLimit(uint32_t ms);
bool MainLoopWaiting();
// Answers queued by the events file for the next yes/no dialogs.
int PopQueuedAnswer();  // 1 yes, 2 no, 0 none
// The answer of a run that nobody watches (headless, or driven by an
// events file or a stop time): the queued answer, else yes.
int AutomatedYesNo();
const DisplayOptions& CurrentDisplayOptions();
// The program's own dialog drawn in the window over the darkened picture:
// yesNo null for an OK box. 1 yes (or OK), 2 no, 0 when it cannot be drawn.
int RunWindowDialog(Backend& backend, const std::string& caption, const std::string& text,
                    const YesNoDialogText* yesNo);
// The picture the display shows: the overlay while one is up, else the surface.
const uint8_t* OverlayPixels();  // null without an overlay
// `frame` with the corner picture put over it (a frame of its own), or
// `frame` itself without one. Under the surface's lock.
const uint8_t* WithBadge(const uint8_t* frame);

}  // namespace vok::platform::detail

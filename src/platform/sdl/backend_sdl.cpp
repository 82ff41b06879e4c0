// The SDL backend: a real window whose client area shows the 640x480
// window surface, mouse and keyboard input, message boxes and the two
// yes/no dialogs.
//
// Every SDL call is made on the main thread (the thread that selected the
// backend). Calls that can come from the script thread (the cursor, the
// Ctrl key, the screen's size, geometry changes) read values cached by the
// main thread or leave work for its next pump. Message boxes from the
// script thread are handed to the main thread by the layer.
//
// Full screen is a borderless window covering the desktop, the picture
// scaled with its aspect kept; while it is on, the screen reports 640x480.
// In a window the picture is drawn at the largest whole multiple that fits,
// centred; the player may resize the window freely. Drawing is at the
// output's real pixel size (HiDPI), and presents are paced to 60 a second.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/text.h"
#include "platform/automation.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/focus.h"
#include "platform/gamepad.h"
#include "platform/picture_view.h"
#include "platform/player_config.h"
#include "platform/sdl/caption_x11.h"

namespace vok::platform::detail {
namespace {

constexpr int kW = view::kPictureWidth;
constexpr int kH = view::kPictureHeight;
// The shortest time between two presents: 60 a second.
constexpr uint32_t kPresentGapMs = 16;

// For tests: VOK_SYSTEM_DIALOGS=0 makes every system message box fail, as
// on a display that cannot show one.
bool SystemDialogsOff() {
  const char* v = std::getenv("VOK_SYSTEM_DIALOGS");
  return v && std::string(v) == "0";
}

// Whether this machine has a graphics processor the program may draw with:
// a render node of the kernel's direct rendering manager it can open.
bool HasRenderNode() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (e.path().filename().string().rfind("renderD", 0) == 0 &&
        access(e.path().c_str(), R_OK | W_OK) == 0) {
      return true;
    }
  }
  return false;
}

// Whether the renderer draws through OpenGL on a processor-side
// rasteriser, as the GL libraries do where there is no graphics processor
// or the display server offers none (a test X server).
bool OnSoftwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::string(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (text.find(soft) != std::string::npos) return true;
  }
  return false;
}

// The window's renderer. A GL renderer on a processor-side rasteriser
// draws the 640x480 picture no faster than SDL's own software renderer,
// and costs the rasteriser's code generator, tens of megabytes resident:
// without a graphics processor, or when GL reports such a rasteriser, the
// software renderer draws. A renderer the player names in SDL_RENDER_DRIVER
// is left to SDL.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  // The software renderer draws into the window's surface, which SDL would
  // otherwise back with a GL texture of its own: the display server's
  // shared-memory images serve (unless the player asks otherwise).
  auto software = [window] {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  };
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = named && *named;
  if (!chosen && !HasRenderNode()) {
    if (SDL_Renderer* soft = software()) return soft;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer && !chosen && OnSoftwareRasteriser(renderer)) {
    // A window holds one renderer at a time.
    SDL_DestroyRenderer(renderer);
    renderer = software();
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  }
  return renderer ? renderer : software();
}

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (scriptedPad_ >= 0) DetachVirtualGamepad(scriptedPad_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem stays up to the process end: starting it again
    // in the same process (a backend chosen twice, as tests do) can leave
    // the new window's drawing context without pictures.
  }

  bool Start(int screenWidth) override {
    mainThread_ = CurrentThreadKey();
    // Closing the window is a request that the program confirms; it must
    // not turn into a second, unconditional quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is a click in the game too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The quit signals are the program's own (they end it as its exit does).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Presenting must not wait for the display's refresh (the main thread
    // paces presents itself).
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "vok: no display: %s\n", SDL_GetError());
      return false;
    }
    started_ = true;
    // Without a real display SDL falls back to drivers that show nothing;
    // a run without a display is the headless backend's.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver.empty() ||
        SDL_GetNumVideoDisplays() < 1) {
      std::fprintf(stderr, "vok: no display (video driver \"%s\")\n", driver.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      started_ = false;
      return false;
    }
    overrideWidth_ = screenWidth > 0 ? screenWidth : 0;
    globalMouse_ = driver != "wayland";
    ReadDisplay();
    return true;
  }

  bool CreateWindow(const std::string& titleUtf8) override {
    const DisplayOptions& options = CurrentDisplayOptions();
    linear_ = options.linear;
    int w = kW, h = kH;
    FirstSize(options, w, h);
    window_ =
        SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      std::fprintf(stderr, "vok: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = CreateWindowRenderer(window_);
    if (renderer_) {
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    }
    if (!renderer_ || !texture_) {
      std::fprintf(stderr, "vok: cannot draw into the window: %s\n", SDL_GetError());
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      texture_ = nullptr;
      renderer_ = nullptr;
      window_ = nullptr;
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kW / 4, kH / 4);
    SetX11Caption(window_, titleUtf8);
    windowW_ = w;
    windowH_ = h;
    // The game reads single keys; no input method composes text for it
    // (the console turns text input on while it is open).
    SDL_StopTextInput();
    staging_.assign(static_cast<size_t>(kW) * kH, 0);
    pending_ = true;  // the first frame is black until the surface is drawn
    return true;
  }

  void SetIcon(const uint32_t* argb, int width, int height) override {
    if (!window_ || !OnMain()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void SetCaption(const std::string& captionUtf8) override {
    {
      std::lock_guard<std::mutex> lock(captionMutex_);
      caption_ = captionUtf8;
    }
    captionDirty_ = true;
    if (OnMain()) ApplyCaption();
  }

  void Raise() override {
    if (window_ && OnMain()) SDL_RaiseWindow(window_);
  }
  bool Minimised() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
  }
  void Unminimise() override {
    if (window_ && OnMain() && Minimised()) SDL_RestoreWindow(window_);
  }

  void HideWindow() override {
    if (window_ && OnMain()) SDL_HideWindow(window_);
  }

  void HideNow() override {
    if (!window_ || !OnMain()) return;
    if (!fullScreen_) SDL_GetWindowSize(window_, &keptW_, &keptH_);
    keepSize_ = !fullScreen_;
    SDL_HideWindow(window_);
    // Let the display see it now, not after the shutdown's pauses.
    SDL_PumpEvents();
  }

  bool WindowSizeToKeep(int& w, int& h) override {
    if (!window_) return false;
    if (!keepSize_ && !fullScreen_ && OnMain()) {
      SDL_GetWindowSize(window_, &keptW_, &keptH_);
      keepSize_ = true;
    }
    w = keptW_;
    h = keptH_;
    return keepSize_;
  }

  bool DrawsOwnDialogs() override { return window_ != nullptr && renderer_ != nullptr; }

  void OutputSize(int& w, int& h) override {
    w = h = 0;
    if (renderer_ && OnMain()) SDL_GetRendererOutputSize(renderer_, &w, &h);
  }

  void ApplyGeometry() override {
    if (!OnMain()) {
      geometryDirty_ = true;  // applied by the main thread's next pump
      return;
    }
    Apply();
  }

  int ScreenWidth() override { return fullScreen_ ? kW : desktopW_.load(); }
  int ScreenHeight() override { return fullScreen_ ? kH : desktopH_.load(); }
  int ScreenBitsPerPixel() override { return desktopBits_.load(); }

  bool SwitchTo640x480() override {
    if (!window_ || !OnMain()) return false;
    fullScreen_ = true;
    Apply();
    return true;
  }

  bool RestoreMode() override {
    if (!window_ || !OnMain() || !fullScreen_) return false;
    fullScreen_ = false;
    Apply();
    return true;
  }

  bool CursorClient(int& x, int& y) override {
    if (!window_) return false;
    if (OnMain() && !warpPending_) ReadCursor();
    x = cursorX_.load();
    y = cursorY_.load();
    return true;
  }

  // The pointer moves on the main thread, at its next pump; until then the
  // cursor reads as already there.
  void WarpCursor(int x, int y) override {
    if (!window_) return;
    cursorX_ = x;
    cursorY_ = y;
    warpPending_ = true;
    if (OnMain()) ApplyWarp();
  }

  void SetTextInput(bool on) override {
    if (on) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }

  void EnableGamepads() override {
    if (!OnMain() || pads_) return;
    pads_ = std::make_unique<Gamepads>();
    if (!pads_->Start()) {
      std::fprintf(stderr, "vok: no game controllers: %s\n", SDL_GetError());
      pads_.reset();
      return;
    }
    // The player's own mappings, beside the settings file.
    if (const std::string config = PlayerConfigPath(); !config.empty()) {
      const std::string db = config.substr(0, config.rfind('/') + 1) + "gamecontrollerdb.txt";
      std::string error;
      if (AddGamepadMappings(db, error) < 0) {
        std::fprintf(stderr, "vok: %s: cannot read the controller mappings: %s\n", db.c_str(),
                     error.c_str());
      }
    }
    // An events file that presses a controller's buttons gets one of its
    // own, made in software, whose input takes SDL's real path.
    if (ScriptedPadEvents()) {
      scriptedPad_ = AttachVirtualGamepad();
      if (scriptedPad_ < 0) {
        std::fprintf(stderr, "vok: no virtual controller for the events file: %s\n",
                     SDL_GetError());
      }
    }
  }

  void ScriptedPad(const std::string& verb, int x, int y) override {
    if (scriptedPad_ < 0) return;
    if (verb == "pad stick") {
      SetVirtualGamepadAxis(scriptedPad_, PadAxis::LeftX, static_cast<int16_t>(x));
      SetVirtualGamepadAxis(scriptedPad_, PadAxis::LeftY, static_cast<int16_t>(y));
      return;
    }
    PadButton button{};
    bool down = false;
    if (ScriptedPadButton(verb, button, down)) SetVirtualGamepadButton(scriptedPad_, button, down);
  }

  bool ControlDown() override {
    if (OnMain()) ctrl_ = (SDL_GetModState() & KMOD_CTRL) != 0;
    return ctrl_.load() || padCtrl_.load();
  }

  void Pump(std::deque<Message>& out) override {
    if (!OnMain()) return;
    if (geometryDirty_.exchange(false)) Apply();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Translate(ev, out);
    if (window_ && pads_) PollGamepads(out);
    if (window_ && warpPending_) ApplyWarp();
    if (captionDirty_) ApplyCaption();
    if (clipboardDirty_) ApplyClipboard();
    if (window_) {
      ReadCursor();
      ctrl_ = (SDL_GetModState() & KMOD_CTRL) != 0;
    }
    if (pending_) Render();
  }

  // Waits on the display connection: input, the window's own events and
  // WakeIdle's event end it. Not with a controller plugged in, which SDL
  // reads by polling, nor before there is a window.
  bool WaitIdle(uint32_t ms) override {
    if (!window_ || !OnMain() || (pads_ && pads_->Count() > 0)) return false;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    return true;
  }
  void WakeIdle() override {
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;  // nothing but a wake-up; Translate drops it
    SDL_PushEvent(&ev);
  }

  void Present(const uint8_t* surface) override {
    if (!window_ || !OnMain()) return;
    // The layer holds the surface while this runs: only convert here, and
    // leave the upload and the display to the next pump.
    view::SurfaceToXrgb(surface, kW, kH, reinterpret_cast<uint8_t*>(staging_.data()), kW * 4);
    pending_ = true;
  }

  bool MessageBox(const std::string& text, const std::string& caption) override {
    if (!started_) return false;
    if (SystemDialogsOff()) return false;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(),
                                 window_) != 0) {
      std::fprintf(stderr, "vok: cannot show a message box: %s\n", SDL_GetError());
      return false;
    }
    return true;
  }

  int YesNo(const YesNoDialogText& dialog) override {
    std::string caption(dialog.caption), text(dialog.text), yes(dialog.yes), no(dialog.no);
    SDL_MessageBoxButtonData buttons[2] = {};
    // Enter answers yes in both dialogs: without a default button the
    // dialog's Enter is command 1, which is yes, just as with one.
    buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons[0].buttonid = 1;
    buttons[0].text = yes.c_str();
    buttons[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[1].buttonid = 2;
    buttons[1].text = no.c_str();
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = window_;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int pressed = -1;
    if (!started_ || SystemDialogsOff()) return 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      // The layer asks in the window instead.
      std::fprintf(stderr, "vok: cannot show a dialog: %s\n", SDL_GetError());
      return 0;
    }
    // The close box gives no button: that is "no".
    return pressed == 1 ? 1 : 2;
  }

  bool ModalDialogsWait() override { return true; }

 private:
  bool OnMain() const { return CurrentThreadKey() == mainThread_; }

  // --scale N (or scale=N of vok.ini), else the size kept from the last
  // run, else the largest whole scale that fits 80 % of the desktop.
  void FirstSize(const DisplayOptions& options, int& w, int& h) const {
    int scale = options.scale;
    if (scale < 1) {
      int keptW = 0, keptH = 0;
      if (KeptWindowSize(keptW, keptH) && keptW >= kW / 4 && keptH >= kH / 4 && keptW <= 8 * kW &&
          keptH <= 8 * kH) {
        w = keptW;
        h = keptH;
        return;
      }
      scale = view::DefaultScale(bounds_.w, bounds_.h);
    }
    scale = std::clamp(scale, 1, 8);
    w = scale * kW;
    h = scale * kH;
  }

  int DisplayIndex() const {
    int i = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    return i < 0 ? 0 : i;
  }

  void ReadDisplay() {
    SDL_DisplayMode mode{};
    int index = DisplayIndex();
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
      desktopBits_ = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    }
    SDL_Rect bounds{0, 0, 1024, 768};
    if (SDL_GetDisplayBounds(index, &bounds) != 0) bounds = {0, 0, mode.w, mode.h};
    bounds_ = bounds;
    if (overrideWidth_ > 0) {
      desktopW_ = overrideWidth_;
      desktopH_ = overrideWidth_ * 3 / 4;
    } else {
      desktopW_ = bounds.w;
      desktopH_ = bounds.h;
    }
  }

  // Puts the window where the layer's geometry (or full screen) says.
  void Apply() {
    if (!window_) return;
    const Geometry& g = CurrentGeometry();
    if (fullScreen_) {
      ReadDisplay();
      if (!wasFull_) SDL_GetWindowSize(window_, &windowW_, &windowH_);
      wasFull_ = true;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds_.x, bounds_.y);
      SDL_SetWindowSize(window_, bounds_.w, bounds_.h);
    } else {
      int ox = 0, oy = 0, cw = 0, ch = 0;
      ClientOrigin(ox, oy);
      GetClientSize(cw, ch);
      SDL_SetWindowBordered(window_, g.style == WindowStyle::Captioned ? SDL_TRUE : SDL_FALSE);
      // The layer sizes a 640x480 client area (and, for a moment while the
      // style changes, its frame); the real window keeps the player's size,
      // and gets back the one it had when full screen ends.
      const bool sized = wasFull_;
      const bool moved = ox != appliedOx_ || oy != appliedOy_ || wasFull_;
      if (sized) SDL_SetWindowSize(window_, std::max(windowW_, 1), std::max(windowH_, 1));
      if (moved || sized) {
        // Centred where the layer put its client area; a window larger than
        // 640x480 grows about that area's centre, kept on the desktop.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        int x = bounds_.x + ox - (w - std::max(cw, 1)) / 2;
        int y = bounds_.y + oy - (h - std::max(ch, 1)) / 2;
        x = std::max(x, bounds_.x);
        y = std::max(y, bounds_.y);
        SDL_SetWindowPosition(window_, x, y);
      }
      appliedOx_ = ox;
      appliedOy_ = oy;
      wasFull_ = false;
    }
    if (g.visible) {
      bool wasHidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
      SDL_ShowWindow(window_);
      if (wasHidden || fullScreen_) SDL_RaiseWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
    pending_ = true;
  }

  // Where the picture lies in window coordinates, and whether a position
  // beside it is held at its edge.
  // In window coordinates (the units of pointer events), not the output's.
  view::ViewRect PictureInWindow(bool& clamp) const {
    clamp = fullScreen_;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (fullScreen_) return view::FitPicture(w, h);
    return PictureInOutputOf(w, h);
  }

  // Where the picture lies in a window of w x h points; the output may have
  // more pixels than the window has points (HiDPI), so the rectangle is
  // worked out in output pixels and scaled back.
  view::ViewRect PictureInOutputOf(int w, int h) const {
    int ow = 0, oh = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ow <= 0 || oh <= 0 || w <= 0 || h <= 0) return view::ScaledPicture(w, h);
    view::ViewRect r = view::ScaledPicture(ow, oh);
    if (ow == w && oh == h) return r;
    return {static_cast<int>(static_cast<int64_t>(r.x) * w / ow),
            static_cast<int>(static_cast<int64_t>(r.y) * h / oh),
            static_cast<int>(static_cast<int64_t>(r.w) * w / ow),
            static_cast<int>(static_cast<int64_t>(r.h) * h / oh)};
  }

  view::PicturePoint WindowToPicture(int wx, int wy) const {
    bool clamp = false;
    view::ViewRect r = PictureInWindow(clamp);
    return view::OutputToPicture(r, wx, wy, clamp);
  }

  // The controllers' presses at the pointer, after moving it as they say.
  void PollGamepads(std::deque<Message>& out) {
    GamepadActions a;
    const std::vector<HotSpot> spots = CurrentHotSpots();
    pads_->Poll(SDL_GetTicks(), a, !spots.empty());
    padCtrl_ = a.ctrlHeld;
    if (a.moveX != 0 || a.moveY != 0) {
      WarpCursor(std::clamp(cursorX_.load() + a.moveX, 0, kW - 1),
                 std::clamp(cursorY_.load() + a.moveY, 0, kH - 1));
    }
    for (PadDirection d : a.steps) {
      const int next = NextHotSpot(spots, cursorX_, cursorY_, d);
      if (next < 0) continue;
      WarpCursor(std::clamp(HotSpotCentreX(spots[next]), 0, kW - 1),
                 std::clamp(HotSpotCentreY(spots[next]), 0, kH - 1));
    }
    for (Message m : a.messages) {
      m.ptX = cursorX_;
      m.ptY = cursorY_;
      out.push_back(m);
    }
  }

  void SetClipboard(const std::string& utf8) override {
    {
      std::lock_guard<std::mutex> lock(clipboardMutex_);
      clipboard_ = utf8;
    }
    clipboardDirty_ = true;
    if (OnMain()) ApplyClipboard();
  }

  // SDL's clipboard belongs to the video thread, which is ours.
  void ApplyClipboard() {
    if (!window_ || !clipboardDirty_.exchange(false)) return;
    std::lock_guard<std::mutex> lock(clipboardMutex_);
    if (SDL_SetClipboardText(clipboard_.c_str()) != 0) {
      std::fprintf(stderr, "vok: cannot copy to the clipboard: %s\n", SDL_GetError());
    }
  }

  void ApplyCaption() {
    if (!window_ || !captionDirty_.exchange(false)) return;
    std::lock_guard<std::mutex> lock(captionMutex_);
    SDL_SetWindowTitle(window_, caption_.c_str());
    SetX11Caption(window_, caption_);
  }

  void ApplyWarp() {
    warpPending_ = false;
    bool clamp = false;
    view::ViewRect r = PictureInWindow(clamp);
    // The centre of the picture pixel, in window coordinates.
    const int wx = r.x + static_cast<int>((2 * static_cast<int64_t>(cursorX_.load()) + 1) * r.w /
                                          (2 * view::kPictureWidth));
    const int wy = r.y + static_cast<int>((2 * static_cast<int64_t>(cursorY_.load()) + 1) * r.h /
                                          (2 * view::kPictureHeight));
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  // A window that moves or changes size under a still pointer gets no
  // motion: where the desktop has positions (not Wayland), the pointer is
  // read once from there.
  void PointerFromDesktop() {
    if (!globalMouse_ || !window_) return;
    int gx = 0, gy = 0, px = 0, py = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &px, &py);
    pointerX_ = gx - px;
    pointerY_ = gy - py;
    haveMotion_ = true;
  }

  // From the window's own motion events (window-relative): desktop
  // positions go stale under some window systems and do not exist under
  // others. Before the first motion the pointer reads from the window.
  void ReadCursor() {
    if (!haveMotion_) {
      int wx = 0, wy = 0;
      SDL_GetMouseState(&wx, &wy);
      pointerX_ = wx;
      pointerY_ = wy;
    }
    view::PicturePoint p = WindowToPicture(pointerX_, pointerY_);
    cursorX_ = p.x;
    cursorY_ = p.y;
  }

  static Message Make(MsgId id, int32_t w = 0) {
    Message m;
    m.id = id;
    m.wParam = w;
    return m;
  }

  static int32_t KeyCode(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return alt ? kKeyDisplayMode : kKeyEnter;
    if (sym == SDLK_ESCAPE) return kKeyEscape;
    if (sym == SDLK_F11) return kKeyDisplayMode;
    if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) return kKeyScreenshot;
    if (sym == SDLK_F3) return kKeyLanguage;
    switch (sym) {
      case SDLK_PAGEUP: return kKeyPageUp;
      case SDLK_PAGEDOWN: return kKeyPageDown;
      case SDLK_HOME: return kKeyHome;
      case SDLK_END: return kKeyEnd;
      case SDLK_UP: return kKeyUp;
      case SDLK_DOWN: return kKeyDown;
      case SDLK_F5: return kKeyQuickSave;
      case SDLK_F9: return kKeyQuickLoad;
      case SDLK_F2: return kKeySaveBrowser;
      case SDLK_LEFT: return kKeyLeft;
      case SDLK_RIGHT: return kKeyRight;
      case SDLK_BACKSPACE: return kKeyBackspace;
      default: break;
    }
    if (sym == SDLK_F8) return kKeyConsole;
    if (sym == SDLK_TAB) return kKeyTab;
    if (sym == SDLK_r && (key.mod & KMOD_SHIFT) != 0 && (key.mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
      return kKeyReload;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<int32_t>(sym - SDLK_a) + 'A';
    return 0;
  }

  void Translate(const SDL_Event& ev, std::deque<Message>& out) {
    switch (ev.type) {
      case SDL_QUIT: out.push_back(Make(MsgId::Close)); break;
      case SDL_WINDOWEVENT:
        if (!window_ || ev.window.windowID != SDL_GetWindowID(window_)) break;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: out.push_back(Make(MsgId::Close)); break;
          case SDL_WINDOWEVENT_EXPOSED:
            // The window procedure repaints from the screen canvas.
            out.push_back(Make(MsgId::Paint));
            pending_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED: NoteWindowMinimised(false); [[fallthrough]];
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_SHOWN:
            pending_ = true;
            PointerFromDesktop();
            break;
          case SDL_WINDOWEVENT_MINIMIZED: NoteWindowMinimised(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: NoteWindowFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: NoteWindowFocus(false); break;
          case SDL_WINDOWEVENT_MOVED: PointerFromDesktop(); break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (!window_ || ev.motion.windowID != SDL_GetWindowID(window_)) break;
        haveMotion_ = true;
        pointerX_ = ev.motion.x;
        pointerY_ = ev.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (!window_ || ev.button.windowID != SDL_GetWindowID(window_)) break;
        haveMotion_ = true;
        pointerX_ = ev.button.x;
        pointerY_ = ev.button.y;
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        MsgId id;
        if (ev.button.button == SDL_BUTTON_LEFT) {
          id = down ? MsgId::LButtonDown : MsgId::LButtonUp;
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          id = down ? MsgId::RButtonDown : MsgId::RButtonUp;
        } else {
          break;
        }
        Message m = Make(id);
        view::PicturePoint p = WindowToPicture(ev.button.x, ev.button.y);
        m.ptX = p.x;
        m.ptY = p.y;
        out.push_back(m);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int32_t key = KeyCode(ev.key.keysym);
        const bool down = ev.type == SDL_KEYDOWN;
        const bool enterKey =
            ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER;
        // Alt+Enter is the display-mode key, never an Enter: its release
        // (Alt perhaps already up) is not one either.
        if (enterKey && down) altEnter_ = key == kKeyDisplayMode;
        if (enterKey && !down && altEnter_) break;
        if (key == 0) break;
        // The desktop keys and the quick save keys act once per press, not
        // on repeats.
        if (key == kKeyDisplayMode || key == kKeyScreenshot || key == kKeyQuickSave ||
            key == kKeyQuickLoad || key == kKeySaveBrowser || key == kKeyLanguage) {
          if (!down || ev.key.repeat) break;
        }
        // F8 opens and closes the console, once a press.
        if (key == kKeyConsole && (!down || ev.key.repeat != 0)) break;
        // Shift+R reloads (or is the letter R), once a press.
        if (key == kKeyReload && (!down || ev.key.repeat != 0)) break;
        // Ctrl+C copies the page's text, once a press.
        if (key == 'C' && down && ev.key.repeat == 0 && (ev.key.keysym.mod & KMOD_CTRL) != 0 &&
            (ev.key.keysym.mod & KMOD_ALT) == 0) {
          out.push_back(Make(MsgId::KeyDown, kKeyCopy));
          break;
        }
        // A letter is a toggle: held, it does not repeat, and with Ctrl or
        // Alt it belongs to someone else.
        if (IsLetterKey(key) &&
            (!down || ev.key.repeat != 0 || (ev.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0)) {
          break;
        }
        // Key repeats arrive as further key-downs, as the game expects.
        out.push_back(Make(down ? MsgId::KeyDown : MsgId::KeyUp, key));
        break;
      }
      case SDL_TEXTINPUT: {
        // One message a character (UTF-8 in, code points out).
        for (char32_t c : formats::CodePointsOf(ev.text.text)) {
          out.push_back(Make(MsgId::Char, static_cast<int32_t>(c)));
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (!window_ || ev.wheel.windowID != SDL_GetWindowID(window_) || ev.wheel.y == 0) break;
        int32_t notches = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Shift with the wheel up steps back a page: a key of its own, never
        // a notch that would open the text log.
        if (notches > 0 && (SDL_GetModState() & KMOD_SHIFT) != 0) {
          out.push_back(Make(MsgId::KeyDown, kKeyShiftWheelUp));
          break;
        }
        out.push_back(Make(MsgId::MouseWheel, notches));
        break;
      }
      default: break;
    }
  }

  void Render() {
    if (!renderer_ || !texture_) {
      pending_ = false;
      return;
    }
    // Paced: a present within 16 ms of the last one waits for a later pump.
    const uint32_t now = SDL_GetTicks();
    if (rendered_ && now - lastRender_ < kPresentGapMs) return;
    pending_ = false;
    rendered_ = true;
    lastRender_ = now;
    SDL_UpdateTexture(texture_, nullptr, staging_.data(), kW * 4);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    bool whole = false;
    view::ViewRect r = fullScreen_ ? view::FitPicture(ow, oh) : view::ScaledPicture(ow, oh, &whole);
    SDL_Rect dst = {r.x, r.y, r.w, r.h};
    // Whole pixels by default; smooth when asked for, when shrunk, and for
    // the full screen's uneven scale.
    const bool smooth = linear_ || !whole;
    if (smooth != smoothNow_ || !scaleModeSet_) {
      SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      smoothNow_ = smooth;
      scaleModeSet_ = true;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  ThreadKey mainThread_ = nullptr;
  bool started_ = false;  // the video subsystem is ours to use
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> staging_;
  bool pending_ = false;
  std::atomic<bool> geometryDirty_{false};
  std::atomic<bool> fullScreen_{false};
  int overrideWidth_ = 0;
  // The real window's size while windowed, and what the layer last asked for.
  int windowW_ = kW, windowH_ = kH;
  int appliedOx_ = INT32_MIN, appliedOy_ = INT32_MIN;
  bool wasFull_ = false;
  int keptW_ = kW, keptH_ = kH;
  bool keepSize_ = false;
  bool linear_ = false, smoothNow_ = false, scaleModeSet_ = false;
  bool rendered_ = false;
  uint32_t lastRender_ = 0;
  bool altEnter_ = false;
  // The pointer in window coordinates, from the window's own events.
  int pointerX_ = 0, pointerY_ = 0;
  bool haveMotion_ = false;
  bool globalMouse_ = true;
  SDL_Rect bounds_{0, 0, 1024, 768};
  std::atomic<int> desktopW_{1024}, desktopH_{768}, desktopBits_{24};
  std::atomic<int> cursorX_{0}, cursorY_{0};
  std::atomic<bool> warpPending_{false};
  std::atomic<bool> ctrl_{false};
  std::unique_ptr<Gamepads> pads_;
  std::atomic<bool> padCtrl_{false};
  int scriptedPad_ = -1;  // the events file's virtual controller
  std::mutex captionMutex_;
  std::string caption_;
  std::atomic<bool> captionDirty_{false};
  std::mutex clipboardMutex_;
  std::string clipboard_;
  std::atomic<bool> clipboardDirty_{false};
};

}  // namespace

Backend* MakeSdlBackend() { return new SdlBackend; }

}  // namespace vok::platform::detail

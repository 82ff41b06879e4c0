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
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/picture_view.h"

namespace vok::platform::detail {
namespace {

constexpr int kW = view::kPictureWidth;
constexpr int kH = view::kPictureHeight;

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem stays up to the process end: starting it again
    // in the same process (a backend chosen twice, as tests do) can leave
    // the new window's drawing context without pictures.
  }

  bool Start(int screenWidth) override {
    mainThread_ = std::this_thread::get_id();
    // Closing the window is a request that the program confirms; it must
    // not turn into a second, unconditional quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is a click in the game too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Presenting must not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
    window_ = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kW, kH, SDL_WINDOW_HIDDEN);
    if (!window_) {
      std::fprintf(stderr, "vok: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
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
    // The game reads single keys; no input method composes text for it.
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

  void EnableGamepads() override {
    if (!OnMain() || pads_) return;
    pads_ = std::make_unique<Gamepads>();
    if (!pads_->Start()) {
      std::fprintf(stderr, "vok: no game controllers: %s\n", SDL_GetError());
      pads_.reset();
    }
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
    if (window_) {
      ReadCursor();
      ctrl_ = (SDL_GetModState() & KMOD_CTRL) != 0;
    }
    if (pending_) Render();
  }

  void Present(const uint8_t* surface) override {
    if (!window_ || !OnMain()) return;
    // The layer holds the surface while this runs: only convert here, and
    // leave the upload and the display to the next pump.
    view::SurfaceToXrgb(surface, kW, kH, reinterpret_cast<uint8_t*>(staging_.data()), kW * 4);
    pending_ = true;
  }

  void MessageBox(const std::string& text, const std::string& caption) override {
    if (!started_) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(),
                                 window_) != 0) {
      std::fprintf(stderr, "vok: cannot show a message box: %s\n", SDL_GetError());
    }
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
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      // Nobody can be asked: go on as a dialog without an answer does.
      std::fprintf(stderr, "vok: cannot show a dialog: %s\n", SDL_GetError());
      return 1;
    }
    // The close box gives no button: that is "no".
    return pressed == 1 ? 1 : 2;
  }

  bool ModalDialogsWait() override { return true; }

 private:
  bool OnMain() const { return std::this_thread::get_id() == mainThread_; }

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
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds_.x, bounds_.y);
      SDL_SetWindowSize(window_, bounds_.w, bounds_.h);
    } else {
      int ox = 0, oy = 0, cw = 0, ch = 0;
      ClientOrigin(ox, oy);
      GetClientSize(cw, ch);
      SDL_SetWindowBordered(window_, g.style == WindowStyle::Captioned ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowSize(window_, std::max(cw, 1), std::max(ch, 1));
      SDL_SetWindowPosition(window_, bounds_.x + ox, bounds_.y + oy);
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
  view::ViewRect PictureInWindow(bool& clamp) const {
    clamp = fullScreen_;
    if (!fullScreen_) return view::UnscaledPicture();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return view::FitPicture(w, h);
  }

  view::PicturePoint WindowToPicture(int wx, int wy) const {
    bool clamp = false;
    view::ViewRect r = PictureInWindow(clamp);
    return view::OutputToPicture(r, wx, wy, clamp);
  }

  // The controllers' presses at the pointer, after moving it as they say.
  void PollGamepads(std::deque<Message>& out) {
    GamepadActions a;
    pads_->Poll(SDL_GetTicks(), a);
    padCtrl_ = a.ctrlHeld;
    if (a.moveX != 0 || a.moveY != 0) {
      WarpCursor(std::clamp(cursorX_.load() + a.moveX, 0, kW - 1),
                 std::clamp(cursorY_.load() + a.moveY, 0, kH - 1));
    }
    for (Message m : a.messages) {
      m.ptX = cursorX_;
      m.ptY = cursorY_;
      out.push_back(m);
    }
  }

  void ApplyCaption() {
    if (!window_ || !captionDirty_.exchange(false)) return;
    std::lock_guard<std::mutex> lock(captionMutex_);
    SDL_SetWindowTitle(window_, caption_.c_str());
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

  void ReadCursor() {
    int wx = 0, wy = 0;
    if (globalMouse_) {
      // From the desktop position: the window's own record of the pointer
      // goes stale when the window moves under a still pointer, and a
      // cursor outside the window has coordinates beyond its edges.
      int gx = 0, gy = 0, px = 0, py = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(window_, &px, &py);
      wx = gx - px;
      wy = gy - py;
    } else {
      SDL_GetMouseState(&wx, &wy);  // a display without desktop positions
    }
    view::PicturePoint p = WindowToPicture(wx, wy);
    cursorX_ = p.x;
    cursorY_ = p.y;
  }

  static Message Make(MsgId id, int32_t w = 0) {
    Message m;
    m.id = id;
    m.wParam = w;
    return m;
  }

  static int32_t KeyCode(SDL_Keycode sym) {
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: return kKeyEnter;
      case SDLK_ESCAPE: return kKeyEscape;
      case SDLK_PAGEUP: return kKeyPageUp;
      case SDLK_PAGEDOWN: return kKeyPageDown;
      case SDLK_HOME: return kKeyHome;
      case SDLK_END: return kKeyEnd;
      case SDLK_UP: return kKeyUp;
      case SDLK_DOWN: return kKeyDown;
      default: break;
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
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED: pending_ = true; break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (!window_ || ev.button.windowID != SDL_GetWindowID(window_)) break;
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
        int32_t key = KeyCode(ev.key.keysym.sym);
        if (key == 0) break;
        // A letter is a toggle: held, it does not repeat, and with Ctrl or
        // Alt it belongs to someone else.
        if (IsLetterKey(key) &&
            (ev.key.repeat != 0 || (ev.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0)) {
          break;
        }
        // Key repeats arrive as further key-downs, as the game expects.
        out.push_back(Make(ev.type == SDL_KEYDOWN ? MsgId::KeyDown : MsgId::KeyUp, key));
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (!window_ || ev.wheel.windowID != SDL_GetWindowID(window_) || ev.wheel.y == 0) break;
        int32_t notches = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        out.push_back(Make(MsgId::MouseWheel, notches));
        break;
      }
      default: break;
    }
  }

  void Render() {
    pending_ = false;
    if (!renderer_ || !texture_) return;
    SDL_UpdateTexture(texture_, nullptr, staging_.data(), kW * 4);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect dst;
    if (fullScreen_) {
      view::ViewRect r = view::FitPicture(ow, oh);
      dst = {r.x, r.y, r.w, r.h};
    } else {
      dst = {0, 0, kW, kH};  // the client area is the picture, cut off where it is smaller
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  std::thread::id mainThread_;
  bool started_ = false;  // the video subsystem is ours to use
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> staging_;
  bool pending_ = false;
  std::atomic<bool> geometryDirty_{false};
  std::atomic<bool> fullScreen_{false};
  int overrideWidth_ = 0;
  bool globalMouse_ = true;
  SDL_Rect bounds_{0, 0, 1024, 768};
  std::atomic<int> desktopW_{1024}, desktopH_{768}, desktopBits_{24};
  std::atomic<int> cursorX_{0}, cursorY_{0};
  std::atomic<bool> warpPending_{false};
  std::atomic<bool> ctrl_{false};
  std::unique_ptr<Gamepads> pads_;
  std::atomic<bool> padCtrl_{false};
  std::mutex captionMutex_;
  std::string caption_;
  std::atomic<bool> captionDirty_{false};
};

}  // namespace

Backend* MakeSdlBackend() { return new SdlBackend; }

}  // namespace vok::platform::detail

// The headless backend: no display. The screen is a virtual one of the
// requested width (height three quarters of it), message boxes print to
// standard error (written by the window layer) and never wait, yes/no
// dialogs take the answers queued by the events file (yes without one).
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/backend.h"

namespace vok::platform::detail {
namespace {

class HeadlessBackend final : public Backend {
 public:
  bool Start(int screenWidth) override {
    desktopWidth_ = screenWidth > 0 ? screenWidth : 1024;
    desktopHeight_ = desktopWidth_ * 3 / 4;
    return true;
  }
  bool CreateWindow(const std::string&) override { return true; }
  void HideWindow() override {}
  void ApplyGeometry() override {}
  int ScreenWidth() override { return switched_ ? 640 : desktopWidth_; }
  int ScreenHeight() override { return switched_ ? 480 : desktopHeight_; }
  int ScreenBitsPerPixel() override { return 24; }
  bool SwitchTo640x480() override {
    switched_ = true;
    return true;
  }
  bool RestoreMode() override {
    if (!switched_) return false;
    switched_ = false;
    return true;
  }
  bool CursorClient(int&, int&) override { return false; }
  bool ControlDown() override { return false; }
  void Pump(std::deque<Message>&) override {}
  void Present(const uint8_t*) override {}
  // The window layer writes every box to standard error; that is all a
  // headless box is.
  bool MessageBox(const std::string&, const std::string&) override { return true; }
  int YesNo(const YesNoDialogText&) override { return AutomatedYesNo(); }
  bool ModalDialogsWait() override { return false; }
  bool WaitIdle(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wakeCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
    woken_ = false;
    return true;
  }
  void WakeIdle() override {
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      woken_ = true;
    }
    wakeCv_.notify_one();
  }

 private:
  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
  int desktopWidth_ = 1024;
  int desktopHeight_ = 768;
  bool switched_ = false;
};

}  // namespace

Backend* MakeHeadlessBackend() { return new HeadlessBackend; }

}  // namespace vok::platform::detail

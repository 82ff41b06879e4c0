// The headless backend: no display. The screen is a virtual one of the
// requested width (height three quarters of it), message boxes print to
// standard error and never wait, yes/no dialogs take the answers queued by
// the events file (yes without one).
#include <cstdio>

#include "platform/backend.h"

namespace vok::platform::detail {
namespace {

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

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
  void MessageBox(const std::string& text, const std::string& caption) override {
    std::fprintf(stderr, "message box: %s: %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
  }
  int YesNo(const YesNoDialogText& dialog) override {
    int a = PopQueuedAnswer();
    return a == 0 ? 1 : a;
  }
  bool ModalDialogsWait() override { return false; }

 private:
  int desktopWidth_ = 1024;
  int desktopHeight_ = 768;
  bool switched_ = false;
};

}  // namespace

Backend* MakeHeadlessBackend() { return new HeadlessBackend; }

}  // namespace vok::platform::detail

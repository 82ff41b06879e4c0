/*
 * Builds the window the game is drawn in, and frees its canvases and fonts at shutdown. Creation
 * runs in a fixed order: the window first, because CreateCanvases measures its frame, then the
 * canvases, the fonts and the machine probe. A failed step reports its reason and ends the
 * sequence. DestroyCanvases is called from the window procedure's shutdown, after the sound has
 * stopped.
 */
#include "shell/main_window.h"

#include <cstring>

#include "archive/image.h"
#include "core/input.h"
#include "core/report.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/probe.h"
#include "platform/window.h"
#include "resources/icon.h"
#include "shell/window_proc.h"
#include "state/store.h"

namespace vok::shell {

namespace {

// Rewrites the one shared header for an uncompressed 24-bit image. The widths used need no row
// padding: 640 x 3 = 1920 bytes, a multiple of 4.
void FillImageHeader(int width, int height) {
  graphics::ImageHeader& h = graphics::ProgramCanvases().imageHeader;
  h = {};
  h.size = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = 24;
  h.compression = 0;
  h.sizeImage = static_cast<uint32_t>(width) * height * 3;
}

}  // namespace

int CreateCanvases() {
  platform::Rect r = platform::GetWindowRect();
  int cw = 0, ch = 0;
  platform::GetClientSize(cw, ch);
  // Outer size less client size is the frame, so the client area comes out at 640 x 480 whatever
  // the frame measures.
  int w = (r.right - r.left) - cw + 640;
  int h = (r.bottom - r.top) - ch + 480;
  platform::MoveWindow(r.left, r.top, w, h);
  platform::MoveWindow((platform::ScreenWidth() - w) / 2, (platform::ScreenHeight() - h) / 2 - 10,
                       w, h);
  // Checked before anything is allocated, so a refusal here leaves no canvases to release.
  if (platform::ScreenBitsPerPixel() < 16) {
    core::ReportError("画面カラーを65535色(16Bit High Color)以上に設定してください");
    return 0;
  }
  graphics::AllocateCanvases();
  // The header is the canvases' template and ends as that of the strip.
  FillImageHeader(640, 480);
  FillImageHeader(1280, 960);
  FillImageHeader(1280, 240);
  archive::LoadImageToCanvas("nowload", graphics::ProgramCanvases().screen);
  graphics::Present(graphics::kWindowDC, graphics::ProgramCanvases().screen);
  platform::SleepMs(100);
  return 1;
}

bool CreateMainWindow(std::string_view titleUtf8) {
  if (!platform::CreateMainWindow(titleUtf8, MainWindowProc)) return false;
  platform::SetWindowIcon(resources::ProgramIcon(), resources::kIconSize, resources::kIconSize);
  platform::ShowWindow(platform::ShowCmd::Show);
  platform::UpdateWindow();
  if (CreateCanvases() == 0) {
    core::ReportError("无法初始化屏幕");
    return false;
  }
  // Set by CreateTextFonts to tell which font failed; 2 picks the second font's message.
  int failed = 0;
  if (graphics::CreateTextFonts(failed) == 0) {
    core::ReportError(failed == 2 ? "无法创建字体２　将异常终止" : "无法创建字体１　将异常终止");
    return false;
  }
  platform::ProbeSystem(platform::ProbedSystem());
  state::Store().systemData.MmxEnabled = platform::ProbedSystem().mmx != 0 ? 1 : 0;
  return true;
}

int DestroyCanvases() {
  platform::SleepMs(2000);
  // A script thread that has not ended yet (a long pause) may still touch
  // the canvases and fonts; they then stay until the process ends.
  if (core::ScriptThreadAlive() != 0) return 1;
  graphics::ReleaseTextFonts();
  graphics::ReleaseCanvases();
  return 1;
}

}  // namespace vok::shell

// A scene is built in three stages: the background with up to four
// character pictures in the background canvas, the finished scene (maybe
// darkened, with the message-window frame) in the work canvas, and what the
// player sees in the screen canvas. Every command here also keeps the scene
// record up to date, so that a restored game rebuilds the same picture.
#include "script/scene_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/image.h"
#include "core/input.h"
#include "core/report.h"
#include "formats/text.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "resources/builtin.h"
#include "script/canvas_commands.h"
#include "state/store.h"

namespace vok::script {
namespace {

using graphics::Canvas;
using graphics::kWindowDC;
using graphics::ProgramCanvases;

state::SceneState& Live() { return state::Store().live; }
const state::SystemData& Settings() { return state::Store().systemData; }

// A picture name for a 20-byte field: cut after 19 bytes (never inside a
// double-byte character) and reported. The cut name is the one loaded, so
// that the scene shown and the one a restore rebuilds are the same.
std::string FieldName(const char* text, const char* command, const char* what) {
  const size_t len = std::strlen(text);
  size_t n = 0;
  while (n < len) {
    const size_t step = IsLeadByte(static_cast<uint8_t>(text[n])) && n + 1 < len ? 2 : 1;
    if (n + step > static_cast<size_t>(kSceneNameBytes)) break;
    n += step;
  }
  if (n < len) {
    core::ReportError(std::string(command) + "()命令の" + what +
                      "が19バイトを超えています\n19バイトまでを使います。");
  }
  return std::string(text, n);
}

void StoreName(char (&field)[20], const std::string& name) {
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, name.data(), std::min(name.size(), sizeof(field) - 1));
}

// The work canvas onto the screen canvas and the window.
void FinalCut() {
  graphics::Present(ProgramCanvases().screen, ProgramCanvases().work);
  graphics::Present(kWindowDC, ProgramCanvases().screen);
}

// After a frame is on the window: WaitSteps until the clock is later than
// the frame's start + ms, then the script's delay. False when the thread
// must end.
bool Pace(uint32_t start, uint32_t ms, int32_t delay) {
  while (platform::TickCount() - start <= ms) {
    if (!WaitStep()) return false;
  }
  return core::PauseMs(delay) != 0;
}

Flow Gs() {
  const std::string name = FieldName(Arg(1), "GS", "画像名");
  archive::LoadImageToCanvas(name, ProgramCanvases().background);
  state::SceneState& live = Live();
  StoreName(live.backgroundName, name);
  StoreName(live.layerName[0], name);
  live.tone = 255;
  live.layerCount = 1;
  return Flow::Next;
}

Flow Gm() {
  const std::string image = FieldName(Arg(1), "GM", "画像名");
  const std::string mask = FieldName(Arg(2), "GM", "マスク名");
  const int32_t x = ArgInt(3), width = ArgInt(4);
  state::SceneState& live = Live();
  const int32_t n = live.layerCount;
  if (n < 0 || n > 4) {
    // The layer list holds the background and four characters. A fifth is
    // not drawn either: a restored game could not rebuild it.
    core::ReportError("GM()命令の立ち絵は4枚までです\nこの立ち絵は表示しません。");
    return Flow::Next;
  }
  if (!WaitStep()) return Flow::EndThread;
  archive::OverlayMaskedImage(x, width, ProgramCanvases().background, image, mask);
  if (!WaitStep()) return Flow::EndThread;
  // Recorded even when the overlay failed.
  StoreName(live.layerName[n], image);
  StoreName(live.layerMask[n], mask);
  live.layerX[n] = x;
  live.layerWidth[n] = width;
  live.layerCount = n + 1;
  return Flow::Next;
}

Flow Gpl() {
  graphics::Present(ProgramCanvases().work, ProgramCanvases().background);
  Live().windowShown = 0;
  return Flow::Next;
}

Flow Gf() {
  FinalCut();
  return Flow::Next;
}

Flow Gt() {
  const int32_t level = ArgInt(1), mode = ArgInt(2);
  graphics::Canvases& c = ProgramCanvases();
  graphics::DarkenRect(c.work, 0, 0, 640, 480, level);
  if (mode == 2) {
    for (int alpha = 16; alpha <= 240; alpha += 32) {
      graphics::CrossFadeRows(Settings().MmxEnabled, c.transition, c.work, c.screen, 0, 480, alpha);
      graphics::Present(kWindowDC, c.transition);
      if (!WaitStep()) return Flow::EndThread;
    }
    FinalCut();
  }
  Live().tone = level;
  return Flow::Next;
}

bool CrossFade(int32_t delay) {
  graphics::Canvases& c = ProgramCanvases();
  for (int alpha = 16; alpha <= 256; alpha += 16) {
    const uint32_t start = platform::TickCount();
    graphics::CrossFadeRows(Settings().MmxEnabled, c.transition, c.work, c.screen, 0, 480, alpha);
    graphics::Present(kWindowDC, c.transition);
    if (!Pace(start, 10, delay)) return false;
  }
  return true;
}

bool Wipe(const char* pattern, int32_t delay) {
  graphics::Canvases& c = ProgramCanvases();
  archive::LoadImageToCanvas(pattern, c.overlay);
  for (int t = -32; t <= 256; t += 16) {
    const uint32_t start = platform::TickCount();
    graphics::RuleWipe(Settings().MmxEnabled, c.transition, c.work, c.screen, c.overlay, 0, 480, t);
    graphics::Present(kWindowDC, c.transition);
    if (!Pace(start, 10, delay)) return false;
  }
  return true;
}

bool MosaicOutAndIn(int32_t delay) {
  graphics::Canvases& c = ProgramCanvases();
  for (int level = 0; level <= 7; ++level) {
    const uint32_t start = platform::TickCount();
    graphics::Mosaic(c.transition, c.screen, level);
    graphics::Present(kWindowDC, c.transition);
    if (!Pace(start, 50, delay)) return false;
  }
  for (int level = 7; level >= 0; --level) {
    const uint32_t start = platform::TickCount();
    graphics::Mosaic(c.transition, c.work, level);
    graphics::Present(kWindowDC, c.transition);
    if (!Pace(start, 50, delay)) return false;
  }
  return true;
}

bool Dissolve(int32_t delay) {
  graphics::Canvases& c = ProgramCanvases();
  for (int s = 0; s < 8; ++s) {
    const uint32_t start = platform::TickCount();
    graphics::CellDissolveStep(c.screen, c.work, s);
    graphics::Present(kWindowDC, c.screen);
    if (!Pace(start, 50, delay)) return false;
  }
  return true;
}

// Strips of 20 columns (or lines) that open one after the other, each by
// 2 pixels per step, copied from the work canvas straight to the window.
bool Blinds(bool vertical, int32_t delay) {
  const int strips = vertical ? 32 : 24;
  int counter[32] = {};
  for (int n = 0; n <= 42; ++n) {
    const uint32_t start = platform::TickCount();
    for (int k = std::min(n, strips - 1); k >= 0; --k) {
      ++counter[k];
      if (vertical) {
        BlitWindow(20 * k, 0, 2 * counter[k], 480, ProgramCanvases().work, 20 * k, 0);
      } else {
        BlitWindow(0, 20 * k, 640, 2 * counter[k], ProgramCanvases().work, 0, 20 * k);
      }
    }
    if (!Pace(start, 1, delay)) return false;
  }
  return true;
}

// The title line in code page 936; the built-in one when the setting has a
// character that the code page lacks.
std::string TitleLine() {
  std::string line;
  if (formats::FromUtf8(formats::CodePage::Cp936, resources::Settings().titleLine, line)) {
    return line;
  }
  formats::FromUtf8(formats::CodePage::Cp936, resources::kDefaultTitleLine, line);
  return line;
}

bool TitleBlur(int32_t delay) {
  graphics::Canvases& c = ProgramCanvases();
  graphics::Present(c.work, c.background);
  graphics::DrawTextLine(c.work, 100, 0, graphics::kWhite, TitleLine(), c.work.pixels);
  for (int radius = 20; radius >= 2; radius -= 2) {
    graphics::BlurRows(c.screen, c.work, 100, 430, 300, 50, radius);
    graphics::Present(kWindowDC, c.screen);
    if (core::PauseMs(delay) == 0) return false;
  }
  return true;
}

Flow Ge() {
  int32_t type = ArgInt(1);
  const int32_t delay = ArgInt(3);
  const state::SystemData& sd = Settings();
  if (core::SkipActive() == 1 || sd.TransitionStyle == 2) {
    FinalCut();
    return Flow::Next;
  }
  if (sd.TransitionStyle == 1) type = 4;
  bool goOn = true;
  switch (type) {
    case 0: break;
    case 1: goOn = CrossFade(delay); break;
    case 2: goOn = Wipe(Arg(2), delay); break;
    case 3: goOn = MosaicOutAndIn(delay); break;
    case 4: goOn = Dissolve(delay); break;
    case 5: goOn = Blinds(true, delay); break;
    case 6: goOn = Blinds(false, delay); break;
    case 7: goOn = TitleBlur(delay); break;
    default: return Flow::Next;  // an unknown type leaves the screen as it was
  }
  if (!goOn) return Flow::EndThread;
  FinalCut();
  return Flow::Next;
}

Flow Gws() {
  state::WindowPiece& p = Live().windowPiece;
  p.sheetX = ArgInt(1);
  p.sheetY = ArgInt(2);
  p.width = ArgInt(3);
  p.height = ArgInt(4);
  p.x = ArgInt(5);
  p.y = ArgInt(6);
  p.shade = ArgInt(7);
  p.keyRed = ArgInt(8);
  p.keyGreen = ArgInt(9);
  p.keyBlue = ArgInt(10);
  return Flow::Next;
}

Flow Gwp() {
  state::SceneState& live = Live();
  const state::WindowPiece& p = live.windowPiece;
  SheetCopyShaded(ProgramCanvases().work, p.x, p.y, p.width, p.height, ProgramCanvases().sheet,
                  p.sheetX, p.sheetY, p.shade, p.keyRed, p.keyGreen, p.keyBlue);
  live.windowShown = 1;
  return Flow::Next;
}

Flow Gsps() {
  const std::string name = FieldName(Arg(1), "GSPS", "画像名");
  archive::LoadImageToCanvas(name, ProgramCanvases().sheet);
  StoreName(Live().sheetName, name);
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> SceneCommands() {
  static constexpr CommandRow kRows[] = {
      {1, "GPL", 1, Gpl},  {2, "GS", 1, Gs},   {3, "GF", 1, Gf},
      {4, "GT", 2, Gt},    {5, "GE", 3, Ge},   {6, "GM", 4, Gm},
      {7, "GWS", 10, Gws}, {8, "GWP", 1, Gwp}, {9, "GSPS", 1, Gsps},
  };
  return kRows;
}

}  // namespace vok::script

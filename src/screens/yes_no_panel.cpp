/*
 * Asks a modal yes/no question over the current picture, then puts the canvases back. ConfirmYesNo
 * copies the screen and work canvases into two heap blocks, because RunPanel draws over both, and
 * restores them once an answer is in. RunPanel composes the darkened picture and panel once in the
 * work canvas; each pass then builds a frame from it in the screen canvas and shows that in the
 * window.
 */
#include "screens/yes_no_panel.h"

#include <cstring>

#include "core/input.h"
#include "core/report.h"
#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/hot_spots.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "screens/sheet_layout.h"

namespace vok::screens {

using graphics::kWindowDC;
using graphics::Present;
using graphics::ProgramCanvases;

namespace {

// Three bytes per pixel in rows without padding: 640 * 3 = 1,920 bytes a row, 921,600 in all.
constexpr size_t kCanvasBytes = 640 * 480 * 3;

struct Piece {
  int x, y, width, height, sheetX, sheetY;
};
constexpr Piece At(int x, int y, const sheet::SheetPiece& p) {
  return {x, y, p.width, p.height, p.sheetX, p.sheetY};
}
// Positions are window pixels, not offsets into the panel: yes lies 271 - 239 = 32 right of the
// panel's left edge, so moving the panel means moving both buttons.
constexpr Piece kPanel = At(239, 216, sheet::kYesNoPanel);
constexpr Piece kYesLit = At(271, 242, sheet::kYesLit);
constexpr Piece kNoLit = At(336, 242, sheet::kNoLit);

// The button's rectangle, tested strictly inside.
bool Over(const Piece& p) { return core::CursorIn(p.x, p.y, p.x + p.width, p.y + p.height) == 1; }
bool PressedOn(const Piece& p) {
  return core::LeftPressedIn(p.x, p.y, p.x + p.width, p.y + p.height) == 1;
}

int RunPanel() {
  graphics::Canvases& c = ProgramCanvases();
  // The picture that the window shows, darkened, with the panel on it.
  std::memcpy(c.work.pixels, platform::WindowSurfacePixels(), kCanvasBytes);
  graphics::DarkenRect(c.work, 0, 0, graphics::kCanvasWidth, graphics::kCanvasHeight, 128);
  graphics::CopySheetRectKeyed(c.work, kPanel.x, kPanel.y, kPanel.width, kPanel.height, c.sheet,
                               kPanel.sheetX, kPanel.sheetY);
  const platform::HotSpot buttons[] = {{kYesLit.x, kYesLit.y, kYesLit.width, kYesLit.height},
                                       {kNoLit.x, kNoLit.y, kNoLit.width, kNoLit.height}};
  const platform::HotSpotScope spots(buttons);
  for (;;) {
    // A fresh copy each pass wipes the last highlight; without it a button would stay lit after
    // the cursor left.
    Present(c.screen, c.work);
    if (Over(kYesLit)) {
      graphics::CopySheetRect(c.screen, kYesLit.x, kYesLit.y, kYesLit.width, kYesLit.height,
                              c.sheet, kYesLit.sheetX, kYesLit.sheetY);
      if (PressedOn(kYesLit)) return kAnswerYes;
    }
    if (Over(kNoLit)) {
      graphics::CopySheetRect(c.screen, kNoLit.x, kNoLit.y, kNoLit.width, kNoLit.height, c.sheet,
                              kNoLit.sheetX, kNoLit.sheetY);
      if (PressedOn(kNoLit)) return kAnswerNo;
    }
    core::SkipActive();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return kAnswerClosing;
    Present(kWindowDC, c.screen);
  }
}

}  // namespace

int ConfirmYesNo() {
  graphics::Canvases& c = ProgramCanvases();
  auto* screenBackup = static_cast<uint8_t*>(platform::AllocZeroed(kCanvasBytes));
  auto* workBackup = static_cast<uint8_t*>(platform::AllocZeroed(kCanvasBytes));
  // Nothing has been drawn yet, so this way out has no canvas to restore.
  if (!screenBackup || !workBackup) {
    platform::FreeBlock(screenBackup);
    platform::FreeBlock(workBackup);
    core::ReportError("无法创建内存");
    return kAnswerNo;
  }
  std::memcpy(screenBackup, c.screen.pixels, kCanvasBytes);
  std::memcpy(workBackup, c.work.pixels, kCanvasBytes);

  const int answer = RunPanel();

  std::memcpy(c.work.pixels, workBackup, kCanvasBytes);
  std::memcpy(c.screen.pixels, screenBackup, kCanvasBytes);
  // The window still shows the panel until the restored picture is presented.
  Present(kWindowDC, c.screen);
  platform::FreeBlock(screenBackup);
  platform::FreeBlock(workBackup);
  // Otherwise the click that answered could also act on the calling screen.
  core::Input().leftDown = 0;
  core::Input().rightDown = 0;
  return answer;
}

}  // namespace vok::screens

/*
 * Shows the replay page and turns a click on one of its buttons into a jump of the script
 * position. The overlay canvas holds a map in which a pixel's value names its region; the hover
 * highlight, the hot spots, the clicks and the placing of the locked looks all read it.
 * SceneReplay backs up the canvases, runs the loop, and then either leaves the page standing for
 * the back button or restores the earlier pictures and reveals them for a chosen scene.
 */
#include "screens/scene_replay.h"

#include <algorithm>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/primitives.h"
#include "resources/builtin.h"
#include "screens/framework.h"
#include "screens/layer_state.h"
#include "screens/settings_screen.h"
#include "screens/sheet_layout.h"
#include "script/interpreter.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::ProgramCanvases;

constexpr int kBack = 120;

// By scene number 1 to 11; the last is the back button's "初期設定" in
// code page 932.
constexpr const char* kLabels[12] = {"40",  "41",  "49A", "197B",
                                     "054", "194", "210", "300",
                                     "72",  "86",  "306", "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8"};

// The scene of a region: 1 to 11, else 0.
int SceneOfRegion(int r) {
  const int n = r / 10;
  // Regions 50 to 59 all give scene 5; 9 and 120 give 0, so the back button never counts as a
  // scene.
  return r >= 10 && n <= 11 ? n : 0;
}

// The back button, or the button of an unlocked scene.
bool Choosable(int r) {
  if (r == kBack) return true;
  const int n = SceneOfRegion(r);
  return n != 0 && state::Store().systemData.SceneFlagTable[n] != 0;
}

// Every locked scene's button on the page wears the sheet's locked look,
// at the top-left corner of the button's region in the map.
void DrawLockedScenes(graphics::Canvas& page, const graphics::Canvas& map) {
  constexpr int kScenes = 11;
  struct Bounds {
    // Starts inside out, so that the first pixel found sets all four edges; x1 still at -1 means
    // the map has no such button.
    int x0 = graphics::kCanvasWidth, y0 = graphics::kCanvasHeight, x1 = -1, y1 = -1;
  } bounds[kScenes + 1];
  for (int y = 0; y < graphics::kCanvasHeight; ++y) {
    for (int x = 0; x < graphics::kCanvasWidth; ++x) {
      const int r = graphics::GetMaskValue(x, y, map);
      const int n = SceneOfRegion(r);
      // Only the exact value 10 * n marks the button itself; 52 belongs to scene 5 for choosing
      // but must not stretch the bounds.
      if (n == 0 || r != 10 * n) continue;
      Bounds& b = bounds[n];
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  const sheet::SheetPiece& piece = sheet::kReplayLocked;
  for (int n = 1; n <= kScenes; ++n) {
    const Bounds& b = bounds[n];
    // A button smaller than the piece keeps its own look: the piece would
    // spill over its neighbours.
    if (b.x1 < 0 || state::Store().systemData.SceneFlagTable[n] != 0 ||
        b.x1 - b.x0 + 1 < piece.width || b.y1 - b.y0 + 1 < piece.height) {
      continue;
    }
    graphics::CopySheetRectKeyed(page, b.x0, b.y0, piece.width, piece.height,
                                 ProgramCanvases().sheet, piece.sheetX, piece.sheetY);
  }
}

}  // namespace

int32_t& ReturnToExtras() { return ScreensLayer().returnToExtras; }

const char* ReplayLabelOfRegion(int region) {
  if (region == kBack) return kLabels[11];
  const int n = SceneOfRegion(region);
  // The table starts at 0: region 30 is scene 3 and gets kLabels[2], "49A".
  return n != 0 ? kLabels[n - 1] : nullptr;
}

int SceneReplay() {
  ReturnToExtras() = 1;
  CanvasBackups saved;
  if (!EnterScreen(saved)) return kReplayClosing;
  graphics::Canvases& cv = ProgramCanvases();
  archive::LoadImageToCanvas("hmode01", cv.background);
  archive::LoadImageToCanvas("hmode02", cv.transition);
  archive::LoadImageToCanvas("hmode03", cv.overlay);
  if (resources::Settings().replayLockedPiece) DrawLockedScenes(cv.background, cv.overlay);

  int result = kReplayClosing;
  int last = kNoRegion;  // the last region read
  if (RevealBackground()) {
    const platform::HotSpotScope spots(MapSpots(cv.overlay, Choosable));
    for (;;) {
      graphics::Present(cv.screen, cv.work);
      last = RegionUnderCursor(cv.overlay);
      if (Choosable(last)) HighlightRegion(cv.transition, cv.overlay, last);
      if (core::RightPressed()) {
        if (SettingsScreen(kSettingsPlain) == script::ScreenResult::Closing) break;
      } else if (core::LeftPressed()) {
        last = RegionUnderCursor(cv.overlay);
        if (Choosable(last)) {
          script::ReplayActive() = 1;
          // Never passes null: Choosable lets through only the scenes and the back button, which
          // all have labels.
          script::JumpToLabel(ReplayLabelOfRegion(last));
          result = kReplaySceneChosen;
          if (last == kBack) {
            script::ReplayActive() = 0;
            result = kReplayBack;
          }
          for (int k = 0; k < sound::kWaveChannelCount; ++k) sound::WaveStopChannel(k);
          break;
        }
      }
      if (!EndPass()) break;
    }
  }

  // After the back button the page's pictures stay; for a chosen scene background and transition
  // get their backups again.
  if (last != kBack) {
    RestoreCanvas(saved, 0, cv.background);
    RestoreCanvas(saved, 1, cv.transition);
  }
  graphics::Present(graphics::kWindowDC, cv.screen);
  FreeBackups(saved);
  if (result != kReplaySceneChosen) return result;
  // Reveals the restored background for a chosen scene only; presses left over are then dropped so
  // that they don't act on the script.
  if (!RevealBackground()) return kReplayClosing;
  DropPresses();
  return kReplaySceneChosen;
}

}  // namespace vok::screens

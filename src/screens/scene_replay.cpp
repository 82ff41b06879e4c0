#include "screens/scene_replay.h"

#include "archive/image.h"
#include "core/input.h"
#include "graphics/primitives.h"
#include "screens/framework.h"
#include "screens/settings_screen.h"
#include "script/interpreter.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::Canv;

constexpr int kBack = 120;

// By scene number 1 to 11; the last is the back button's "初期設定" in
// code page 932.
constexpr const char* kLabels[12] = {"40",  "41",  "49A", "197B",
                                     "054", "194", "210", "300",
                                     "72",  "86",  "306", "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8"};

// The scene of a region: 1 to 11, else 0.
int SceneOfRegion(int r) {
  const int n = r / 10;
  return r >= 10 && n <= 11 ? n : 0;
}

// The back button, or the button of an unlocked scene.
bool Choosable(int r) {
  if (r == kBack) return true;
  const int n = SceneOfRegion(r);
  return n != 0 && state::Store().systemData.SceneFlagTable[n] != 0;
}

}  // namespace

int32_t& ReturnToExtras() {
  static int32_t flag = 0;
  return flag;
}

const char* ReplayLabelOfRegion(int region) {
  if (region == kBack) return kLabels[11];
  const int n = SceneOfRegion(region);
  return n != 0 ? kLabels[n - 1] : nullptr;
}

int SceneReplay() {
  ReturnToExtras() = 1;
  CanvasBackups saved;
  if (!EnterScreen(saved)) return kReplayClosing;
  graphics::Canvases& cv = Canv();
  archive::LoadImageToCanvas("hmode01", cv.background);
  archive::LoadImageToCanvas("hmode02", cv.transition);
  archive::LoadImageToCanvas("hmode03", cv.overlay);

  int result = kReplayClosing;
  int last = kNoRegion;  // the last region read
  if (RevealBackground()) {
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

  if (last != kBack) {
    RestoreCanvas(saved, 0, cv.background);
    RestoreCanvas(saved, 1, cv.transition);
  }
  graphics::Present(graphics::kWindowDC, cv.screen);
  FreeBackups(saved);
  if (result != kReplaySceneChosen) return result;
  if (!RevealBackground()) return kReplayClosing;
  DropPresses();
  return kReplaySceneChosen;
}

}  // namespace vok::screens

#include "script/scene_restore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "save/save_file.h"
#include "script/read_skip.h"
#include "script/save_thumbs.h"
#include "script/shown_language.h"
#include "script/text_log.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::script {

using graphics::Canvas;
using graphics::kWindowDC;
using graphics::Present;
using graphics::ProgramCanvases;

namespace {

constexpr int kLayerSlots = 5;
constexpr uint32_t kStepMs = 50;

// A fixed-size name field as text: up to its first NUL, never past its end
// (a damaged save file may fill it completely).
template <size_t N>
std::string_view Field(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// 1 ms pauses until more than 50 ms have passed since `start`; 0 as soon as
// the program is closing.
int PaceStep(uint32_t start) {
  do {
    if (core::PauseMs(1) == 0) return 0;
  } while (platform::TickCount() - start <= kStepMs);
  return 1;
}

// The old picture coarsens from 2- to 160-pixel blocks, the new one sharpens
// back, 16 steps of more than 50 ms.
int MosaicOutAndIn() {
  graphics::Canvases& c = ProgramCanvases();
  for (int level = 0; level < 8; ++level) {
    const uint32_t start = platform::TickCount();
    graphics::Mosaic(c.transition, c.screen, level);
    Present(kWindowDC, c.transition);
    if (PaceStep(start) == 0) return 0;
  }
  for (int level = 7; level >= 0; --level) {
    const uint32_t start = platform::TickCount();
    graphics::Mosaic(c.transition, c.work, level);
    Present(kWindowDC, c.transition);
    if (PaceStep(start) == 0) return 0;
    if (core::PauseMs(1) == 0) return 0;
  }
  return 1;
}

int CellDissolve() {
  graphics::Canvases& c = ProgramCanvases();
  for (int step = 0; step < 8; ++step) {
    const uint32_t start = platform::TickCount();
    CellDissolveStep(c.screen, c.work, step);
    Present(kWindowDC, c.screen);
    if (PaceStep(start) == 0) return 0;
    if (core::PauseMs(1) == 0) return 0;
  }
  return 1;
}

}  // namespace

void RestartRecordedSounds(const state::SceneState& live) {
  const state::SoundRecord& sounds = live.soundRecord;
  for (int k = 0; k < sound::kWaveChannelCount; ++k) {
    // The recorded name may fill its whole field; the player gets it
    // terminated.
    char name[sizeof sounds.names[0] + 1] = {};
    std::memcpy(name, sounds.names[k], sizeof sounds.names[k]);
    if (name[0] == 0 || state::Store().systemData.MusicOn != 1) continue;
    // The loop word goes as recorded: any nonzero value loops here.
    sound::WaveCommand(name, k, sound::WAVE_FADE_IN, 5, sounds.volumes[k], sounds.loopStarts[k],
                       sounds.loops[k]);
  }
}

void SelectRecordedFonts(const state::SceneState& live) {
  graphics::Canvases& c = ProgramCanvases();
  const int weight = static_cast<int>(static_cast<uint32_t>(live.fontWeight) * 100u);
  graphics::SelectScaledFont(live.fontSize, weight, Field(live.faceName), c.screen);
  graphics::SelectScaledFont(live.fontSize, weight, Field(live.faceName), c.work);
}

int RestoreScene(int n) {
  if (n < 0 || n >= state::kSlotCount) return 0;
  ClearTextLog();  // the log starts afresh from the loaded scene
  ClickWaitEnded();
  ClearPageStatements();
  for (int k = 0; k < sound::kWaveChannelCount; ++k) {
    sound::WaveCommand(nullptr, k, sound::WAVE_STOP, 0, 0, 0, 0);
  }

  state::SaveStore& store = state::Store();
  const int source = n == 0 ? state::kResumeSlot : n;
  if (source != state::kCheckpointSlot) {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    std::memcpy(&store.slots[state::kCheckpointSlot], &store.slots[source],
                sizeof(state::SceneState));
  }
  std::memcpy(&store.live, &store.slots[state::kCheckpointSlot], sizeof(state::SceneState));
  const state::SceneState& live = store.live;

  graphics::Canvases& c = ProgramCanvases();
  archive::LoadImageToCanvas(Field(live.sheetName), c.sheet);
  archive::LoadImageToCanvas(Field(live.backgroundName), c.background);
  // Layer 0 is the background itself. A damaged count never reaches past
  // the five layer fields.
  const int layers = std::clamp(live.layerCount, 0, kLayerSlots);
  for (int j = 1; j < layers; ++j) {
    archive::OverlayMaskedImage(live.layerX[j], live.layerWidth[j], c.background,
                                Field(live.layerName[j]), Field(live.layerMask[j]));
  }
  Present(c.work, c.background);
  if (live.windowShown == 1) {
    const state::WindowPiece& w = live.windowPiece;
    graphics::CopySheetRectShaded(c.work, w.x, w.y, w.width, w.height, c.sheet, w.sheetX, w.sheetY,
                                  w.shade, w.keyRed, w.keyGreen, w.keyBlue);
  }
  graphics::DarkenRect(c.work, 0, 0, graphics::kCanvasWidth, graphics::kCanvasHeight, live.tone);

  // The fonts are scaled with the FontScale that came back with the record.
  SelectRecordedFonts(live);
  store.live.cursorX = live.textLeft;
  store.live.cursorY = live.textTop;

  RestartRecordedSounds(live);

  int shown = 1;
  switch (store.systemData.TransitionStyle) {
    case 0: shown = MosaicOutAndIn(); break;
    case 1: shown = CellDissolve(); break;
    default: break;
  }
  if (shown == 0) return 0;
  Present(c.screen, c.work);
  Present(kWindowDC, c.screen);
  TakeCheckpointWithPicture();
  return 1;
}

}  // namespace vok::script

/*
 * Runs the settings page, where each change is made at once, with nothing to confirm. Compose puts
 * the darkened scene, the heading and the row labels on the work canvas and the current choices on
 * the screen canvas. Several rows and both bars are redrawn by copying their strip back from work
 * first, so work must stay as composed while the page is open. SettingsScreen calls Pass until it
 * returns a ScreenResult, keeps the controller's hot spots in step with the bars, and restores the
 * backed-up canvases unless the program is closing.
 */
#include "screens/settings_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/input.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/framework.h"
#include "screens/sheet_layout.h"
#include "script/interpreter.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::ProgramCanvases;
using script::ScreenResult;

// The label "初期設定" in code page 932.
constexpr char kStartLabel[] = "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8";

constexpr int kRowX = 170, kRowW = 300, kRowH = 32;

constexpr int kBarX = 344, kBarW = 100, kBarH = 10;
constexpr int kTextBarY = 133, kVolumeBarY = 303;
// One pixel of the volume bar is 655 units of master volume, so the full 100 pixels give 65500.
constexpr int kVolumeStep = 655;

// These tops must equal the y values in kLabels, because LabelSheetY finds a switch row's label by
// its y.
constexpr int kDisplayY = 88, kTransitionY = 156;
constexpr int kMusicY = 190, kEffectsY = 224, kVoiceY = 258, kOptionY = 326;

struct Label {
  int y, sheetY;
};
using sheet::kSettingsLabels;
constexpr Label kLabels[8] = {{88, kSettingsLabels[0].sheetY},  {122, kSettingsLabels[1].sheetY},
                              {156, kSettingsLabels[2].sheetY}, {190, kSettingsLabels[3].sheetY},
                              {224, kSettingsLabels[4].sheetY}, {258, kSettingsLabels[5].sheetY},
                              {292, kSettingsLabels[6].sheetY}, {326, kSettingsLabels[7].sheetY}};
constexpr int kLabelSheetX = kSettingsLabels[0].sheetX;
static_assert(kSettingsLabels[0].width == kRowW && kSettingsLabels[0].height == kRowH);
static_assert(sheet::kSettingsBar.width == kBarW && sheet::kSettingsBar.height == kBarH);

state::SystemData& Sd() { return state::Store().systemData; }

// One look of a choice, drawn opaque.
void Look(int x, int y, const sheet::SheetPiece& p) {
  graphics::CopySheetRect(ProgramCanvases().screen, x, y, p.width, p.height,
                          ProgramCanvases().sheet, p.sheetX, p.sheetY);
}

// Erases the choice shown in a row: work holds the label alone, without any choice.
void RestoreRow(int y) {
  graphics::CopyRect(ProgramCanvases().screen, kRowX, y, kRowW, kRowH, ProgramCanvases().work,
                     kRowX, y);
}

// windowed: 1 the window button, anything else the full-screen button.
void DrawDisplayRow(int windowed) {
  RestoreRow(kDisplayY);
  if (windowed == 1)
    Look(306, kDisplayY, sheet::kSettingsWindow);
  else
    Look(372, kDisplayY, sheet::kSettingsFullScreen);
}

void DrawTransitionRow(int style) {
  RestoreRow(kTransitionY);
  static constexpr int kX[3] = {318, 365, 413};
  static constexpr const sheet::SheetPiece* kLooks[3] = {
      &sheet::kSettingsAsDesigned, &sheet::kSettingsDissolve, &sheet::kSettingsCut};
  // Any style other than 0 and 1 is shown as the third, cut.
  const int k = style == 0 ? 0 : style == 1 ? 1 : 2;
  Look(kX[k], kTransitionY, *kLooks[k]);
}

int LabelSheetY(int y) {
  for (const Label& l : kLabels)
    if (l.y == y) return l.sheetY;
  return 0;
}

// The on/off rows: the label again (keyed), then on when 1, off when 0.
void DrawSwitchRow(int y, int value) {
  graphics::CopySheetRectKeyed(ProgramCanvases().screen, kRowX, y, kRowW, kRowH,
                               ProgramCanvases().sheet, kLabelSheetX, LabelSheetY(y));
  if (value == 1) Look(337, y, sheet::kSettingsOn);
  if (value == 0) Look(386, y, sheet::kSettingsOff);
}

// A bar of `length` pixels over the row as composed on WorkCanvas. A value
// from a damaged save file cannot make it leave its 100-pixel strip.
void DrawBar(int y, int length) {
  length = std::clamp(length, 0, kBarW);
  // Clears the whole strip first, or a shorter bar would leave the end of a longer one standing.
  graphics::CopyRect(ProgramCanvases().screen, kBarX, y, kBarW, kBarH, ProgramCanvases().work,
                     kBarX, y);
  if (length > 0)
    graphics::CopySheetRect(ProgramCanvases().screen, kBarX, y, length, kBarH,
                            ProgramCanvases().sheet, sheet::kSettingsBar.sheetX,
                            sheet::kSettingsBar.sheetY);
}

int VolumeBarLength() {
  // 32750 / 655 gives 50 pixels. Values out of range are left to DrawBar and BarSpot, which both
  // clamp.
  return static_cast<int>(static_cast<uint32_t>(sound::WaveGetMasterVolume()) / kVolumeStep);
}

// Follows the mouse until the left button is released; each step draws
// the bar and hands its length to `apply`. 0 when the program is closing.
template <typename Apply>
int DragBar(int y, Apply apply) {
  // A controller's stick moves the pointer along while A is held.
  const platform::HotSpotScope freePointer({});
  for (;;) {
    core::Point p;
    core::GetCursorClient(p);
    // Pointer x 394 gives 50; left of the bar gives 0 and right of it 100, so a drag may run past
    // either end.
    const int length = std::clamp(p.x - kBarX, 0, kBarW);
    DrawBar(y, length);
    // The page's own loop stands still during a drag, so the strip must be presented here.
    PresentRect(kBarX, y, kBarW, kBarH);
    // Applied before the release is tested, so even a short click sets the value once.
    apply(length);
    if (core::LeftReleased()) return 1;
    core::SkipActive();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return 0;
  }
}

bool Clicked(int x1, int y1, int x2, int y2) {
  return core::CursorIn(x1, y1, x2, y2) && core::LeftPressedIn(x1, y1, x2, y2);
}

// Restarts (on) or stops (off) every channel of the live SoundRecord.
void SwitchMusic(int on) {
  DrawSwitchRow(kMusicY, on);
  // Shown now because the waits below hold up the pass, and the next full Present comes only at
  // its end.
  PresentRect(kRowX, kMusicY, kRowW, kRowH);
  const state::SoundRecord& rec = state::Store().live.soundRecord;
  if (on) {
    Sd().MusicOn = 1;
    for (int k = 0; k < sound::kWaveChannelCount; ++k) {
      if (rec.names[k][0] == 0) continue;
      // A damaged record need not end its name: the player gets at most
      // the 199 bytes that fit the field with its terminator.
      char name[sizeof rec.names[k]];
      std::memcpy(name, rec.names[k], sizeof name - 1);
      name[sizeof name - 1] = 0;
      sound::WaveCommand(name, k, sound::WAVE_PLAY, 0, rec.volumes[k], rec.loopStarts[k],
                         rec.loops[k]);
      platform::SleepMs(200);
    }
  } else {
    for (int k = 0; k < sound::kWaveChannelCount; ++k) {
      sound::WaveCommand("", k, sound::WAVE_STOP, 0, 0, 0, 0);
      platform::SleepMs(200);
    }
    Sd().MusicOn = 0;
  }
}

// The on/off rows without an immediate effect.
void SwitchWord(int y, int32_t& word) {
  // Testing != 1 and != 0 rather than the opposite value lets either button set a word that holds
  // something else. A click on the side already lit does nothing.
  if (word != 1 && Clicked(337, y, 368, y + kRowH)) {
    word = 1;
    DrawSwitchRow(y, 1);
  }
  if (word != 0 && Clicked(386, y, 431, y + kRowH)) {
    word = 0;
    DrawSwitchRow(y, 0);
  }
}

void DrawReturnButton(graphics::Canvas& target, int hover) {
  const sheet::SheetPiece& p = hover ? sheet::kSettingsReturnLit : sheet::kSettingsReturn;
  graphics::CopySheetRectKeyed(target, 174, 432, p.width, p.height, ProgramCanvases().sheet,
                               p.sheetX, p.sheetY);
}

void Compose(int mode) {
  graphics::Canvases& c = ProgramCanvases();
  graphics::Present(c.work, c.background);
  graphics::DarkenRect(c.work, 0, 0, 640, 480, 128);
  const sheet::SheetPiece& heading = sheet::kSettingsHeading;
  graphics::CopySheetRectKeyed(c.work, 219, 36, heading.width, heading.height, c.sheet,
                               heading.sheetX, heading.sheetY);
  for (const Label& l : kLabels)
    graphics::CopySheetRectKeyed(c.work, kRowX, l.y, kRowW, kRowH, c.sheet, kLabelSheetX, l.sheetY);
  if (mode == kSettingsWithReturn) DrawReturnButton(c.work, 0);

  // Work is complete at this point; the choices go on screen only, since RestoreRow and DrawBar
  // take their empty strips from work.
  graphics::Present(c.screen, c.work);
  const state::SystemData& sd = Sd();
  DrawDisplayRow(state::Windowed().load());
  DrawTransitionRow(sd.TransitionStyle);
  DrawSwitchRow(kMusicY, sd.MusicOn);
  DrawSwitchRow(kEffectsY, sd.EffectsOn);
  DrawSwitchRow(kVoiceY, sd.VoiceOn);
  DrawSwitchRow(kOptionY, sd.OptionFlag);
  // The bar runs opposite to the delay: a TextDelay of 30 gives a bar of 70 pixels.
  DrawBar(kTextBarY, 100 - sd.TextDelay);
  DrawBar(kVolumeBarY, VolumeBarLength());
}

// A bar as a controller's hot spot: a sliver whose middle is where the bar
// ends now, so that A there keeps the value and, held, drags it.
platform::HotSpot BarSpot(int y, int length) {
  // Length 50 gives x = 394 and a spot over 393 and 394. Lengths 0 and 100 are pulled in to 345
  // and 443, which keeps the spot inside the bar.
  const int x = std::clamp(kBarX + length, kBarX + 1, kBarX + kBarW - 1);
  return {x - 1, y, 2, kBarH};
}

// The buttons a controller steps between.
std::vector<platform::HotSpot> Buttons(int mode) {
  // These rectangles repeat the ones Pass tests for clicks; a button moved there has to be moved
  // here too, or a controller would land beside it.
  std::vector<platform::HotSpot> b = {SpotBetween(306, 88, 367, 120),
                                      SpotBetween(372, 88, 464, 120)};
  for (int x : {318, 365, 413})
    b.push_back(SpotBetween(x, kTransitionY, x + 37, kTransitionY + kRowH));
  for (int y : {kMusicY, kEffectsY, kVoiceY, kOptionY}) {
    b.push_back(SpotBetween(337, y, 368, y + kRowH));
    b.push_back(SpotBetween(386, y, 431, y + kRowH));
  }
  b.push_back(BarSpot(kTextBarY, 100 - Sd().TextDelay));
  b.push_back(BarSpot(kVolumeBarY, VolumeBarLength()));
  if (mode == kSettingsWithReturn) b.push_back(SpotBetween(174, 432, 466, 464));
  return b;
}

// One pass of the loop: -1 to go on, else the ScreenResult.
int Pass(int mode) {
  state::SystemData& sd = Sd();
  // The display-mode key pressed the other button.
  if (const int choice = core::DisplayKeyChoice().exchange(-1); choice >= 0) DrawDisplayRow(choice);
  if (core::CursorIn(306, 88, 367, 120) && sd.WindowedLocked != 1 &&
      core::LeftPressedIn(306, 88, 367, 120)) {
    DrawDisplayRow(1);
    // The same message serves both directions, so it is posted only when the mode really has to
    // change; the row is drawn at once without waiting for that.
    if (state::Windowed().load() == 0) platform::PostMessage(platform::MsgId::User);
  }
  if (Clicked(372, 88, 464, 120)) {
    DrawDisplayRow(0);
    if (state::Windowed().load() == 1) platform::PostMessage(platform::MsgId::User);
  }
  if (Clicked(kBarX, kTextBarY, kBarX + kBarW, kTextBarY + kBarH)) {
    if (!DragBar(kTextBarY, [&](int p) { sd.TextDelay = 100 - p; })) return ScreenResult::Closing;
  }
  static constexpr int kStyleX[3] = {318, 365, 413};
  for (int k = 0; k < 3; ++k) {
    if (core::LeftPressedIn(kStyleX[k], kTransitionY, kStyleX[k] + 37, kTransitionY + kRowH)) {
      DrawTransitionRow(k);
      sd.TransitionStyle = k;
    }
  }
  if (sd.MusicOn != 1 && Clicked(337, kMusicY, 368, kMusicY + kRowH)) SwitchMusic(1);
  if (sd.MusicOn != 0 && Clicked(386, kMusicY, 431, kMusicY + kRowH)) SwitchMusic(0);
  SwitchWord(kEffectsY, sd.EffectsOn);
  SwitchWord(kVoiceY, sd.VoiceOn);
  SwitchWord(kOptionY, sd.OptionFlag);
  if (Clicked(kBarX, kVolumeBarY, kBarX + kBarW, kVolumeBarY + kBarH)) {
    if (!DragBar(kVolumeBarY, [&](int p) {
          // Sets the sounding volume and the stored one together. 50 pixels give 32750, which
          // VolumeBarLength turns back into 50.
          sound::WaveSetMasterVolume(p * kVolumeStep);
          sd.MasterVolume = p * kVolumeStep;
        }))
      return ScreenResult::Closing;
  }
  if (mode == kSettingsWithReturn) {
    DrawReturnButton(ProgramCanvases().screen, core::CursorIn(174, 432, 466, 464));
    if (core::LeftPressedIn(174, 432, 466, 464)) {
      script::JumpToLabel(kStartLabel);
      for (int k = 0; k < sound::kWaveChannelCount; ++k) sound::WaveStopChannel(k);
      script::ReplayActive() = 0;
      return ScreenResult::Replaced;
    }
  }
  graphics::Present(graphics::kWindowDC, ProgramCanvases().screen);
  if (core::RightPressed()) return ScreenResult::GoOn;
  core::SkipActive();
  platform::SleepMs(1);
  if (core::QuitRequested() == 1) return ScreenResult::Closing;
  // SettingsScreen loops while the result is negative, so no ScreenResult that Pass returns may be
  // below 0.
  return -1;
}

}  // namespace

int SettingsScreen(int mode) {
  mode = mode == kSettingsWithReturn ? kSettingsWithReturn : kSettingsPlain;
  graphics::Canvases& c = ProgramCanvases();
  CanvasBackups saved;
  if (!AllocateBackups(saved, 2)) return ScreenResult::Closing;
  SaveCanvas(saved, 0, c.screen);
  SaveCanvas(saved, 1, c.work);
  Compose(mode);

  int result = -1;
  {
    // The enclosing block ends the page's hot spots before the closing transition starts.
    std::vector<platform::HotSpot> buttons = Buttons(mode);
    platform::HotSpotScope spots(buttons);
    while (result < 0) {
      result = Pass(mode);
      // The bars' spots follow their values.
      std::vector<platform::HotSpot> now = Buttons(mode);
      if (now != buttons) {
        buttons = std::move(now);
        spots.Replace(buttons);
      }
    }
  }

  if (result != ScreenResult::Closing) {
    // Work becomes the target of the dissolve. Plain mode goes back to the opener's work canvas
    // (backup 1) and copies it to screen; with the return button the dissolve leads to the
    // opener's screen picture (backup 0), and both canvases then get their own backups.
    RestoreCanvas(saved, mode == kSettingsPlain ? 1 : 0, c.work);
    const int style = Sd().TransitionStyle;
    // A style other than 0 or 1 skips the dissolve and cuts; a dissolve that gives false ends the
    // page as Closing.
    if ((style == 0 || style == 1) && !CellDissolve(c.work, 20)) {
      result = ScreenResult::Closing;
    } else if (mode == kSettingsPlain) {
      graphics::Present(c.screen, c.work);
      graphics::Present(graphics::kWindowDC, c.screen);
    } else {
      RestoreCanvas(saved, 0, c.screen);
      RestoreCanvas(saved, 1, c.work);
      graphics::Present(graphics::kWindowDC, c.screen);
    }
  }
  // Runs for Closing as well, so the backups are freed on each path past AllocateBackups.
  FreeBackups(saved);
  // Keeps the press that closed the page from acting on the opener.
  DropPresses();
  return result;
}

}  // namespace vok::screens

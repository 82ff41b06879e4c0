/*
 * Runs a button screen as a loop over the shared program canvases: the overlay image is a map
 * whose values tell which button the pointer is on, and the transition image supplies the lit look
 * of a chosen button. MusicRoom brackets that loop with EnterScreen and LeaveScreen, and Room only
 * tells it whether the program is closing. A chosen track is also written to the live SoundRecord,
 * where the title music replaces it on the way out.
 */
#include "screens/music_room.h"

#include <cstdio>
#include <cstring>

#include "archive/image.h"
#include "core/input.h"
#include "core/report.h"
#include "graphics/primitives.h"
#include "screens/framework.h"
#include "screens/settings_screen.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::ProgramCanvases;
using script::ScreenResult;

constexpr int kStop = 150, kExit = 160;
constexpr int kTracks = 13;
constexpr int kChannel = 1, kVolume = 25;

// The track of a button region: 1 to 13, else 0.
int TrackOfRegion(int r) {
  // Integer division groups ten region values to a track: 57 gives 5 and 139 gives 13, while kStop
  // gives 15 and so counts as no track.
  const int n = r / 10;
  return r >= 10 && n <= kTracks ? n : 0;
}

// Channel 1 of the live SoundRecord: what a restart or a save remembers.
void RecordMusic(const char* name, int loopStart) {
  state::SoundRecord& rec = state::Store().live.soundRecord;
  std::memset(rec.names[kChannel], 0, sizeof rec.names[kChannel]);
  std::snprintf(rec.names[kChannel], sizeof rec.names[kChannel], "%s", name);
  rec.states[kChannel] = 1;
  rec.volumes[kChannel] = kVolume;
  rec.loops[kChannel] = 1;
  rec.loopStarts[kChannel] = loopStart;
}

// Every choice silences the four channels and pauses 200 ms (1 ms while
// skipping). 0 when the program is closing.
int StopAllAndPause() {
  for (int k = 0; k < sound::kWaveChannelCount; ++k) sound::WaveStopChannel(k);
  return core::PauseMs(200);
}

constexpr int kClosing = 0, kLeaving = 1;

int Room() {
  graphics::Canvases& cv = ProgramCanvases();
  archive::LoadImageToCanvas("music01", cv.background);
  archive::LoadImageToCanvas("music02", cv.transition);
  archive::LoadImageToCanvas("music03", cv.overlay);
  if (!RevealBackground()) return kClosing;
  const platform::HotSpotScope spots(MapSpots(cv.overlay));
  for (;;) {
    graphics::Present(cv.screen, cv.work);
    if (core::RightPressed()) {
      if (SettingsScreen(kSettingsPlain) == ScreenResult::Closing) return kClosing;
    } else if (core::LeftPressed()) {
      const int r = RegionUnderCursor(cv.overlay);
      const int track = TrackOfRegion(r);
      // Puts the plain picture back first, so that at most one button stays lit; a click outside
      // the buttons leaves the picture alone.
      if (r == kStop || r == kExit || track != 0) graphics::Present(cv.work, cv.background);
      if (r == kStop) {
        StopAllAndPause();
      } else if (r == kExit) {
        // When the pause answers 0, control falls through to EndPass instead of leaving as if by
        // the exit button.
        if (StopAllAndPause() && core::QuitRequested() != 1) return kLeaving;
      } else if (track != 0) {
        graphics::CopyWhereMask(cv.work, cv.transition, cv.overlay, r);
        if (StopAllAndPause()) {
          char name[16];
          std::snprintf(name, sizeof name, "BGM%02d.wav", track);
          // With the music switched off the track is not started, but it is still recorded below.
          if (state::Store().systemData.MusicOn == 1)
            sound::WaveCommand(name, kChannel, sound::WAVE_PLAY, 0, kVolume, 0, 1);
          RecordMusic(name, 0);
        }
      }
    }
    if (!EndPass()) return kClosing;
  }
}

}  // namespace

int MusicRoom() {
  CanvasBackups saved;
  if (!EnterScreen(saved)) return ScreenResult::Closing;
  if (!sound::WaveCommand("0", kChannel, sound::WAVE_FADE_OUT, 5, kVolume, 0, 1))
    core::ReportError("Ｗａｖｅ停止失败");
  if (Room() == kClosing) {
    LeaveScreen(saved, 1);
    return ScreenResult::Closing;
  }
  if (!LeaveScreen(saved, 0)) return ScreenResult::Closing;
  if (state::Store().systemData.MusicOn == 1 &&
      !sound::WaveCommand(kTitleMusic, kChannel, sound::WAVE_PLAY, 5, kVolume, kTitleMusicLoopStart,
                          1))
    core::ReportError("Ｗａｖｅ停止失败");
  // Done even with the music off, so that the record no longer names the last track chosen in the
  // room.
  RecordMusic(kTitleMusic, kTitleMusicLoopStart);
  DropPresses();
  return ScreenResult::GoOn;
}

}  // namespace vok::screens

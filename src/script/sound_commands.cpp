// PW, PWB and PT: the script's voices, effects and music, and the record of
// what should be playing that a restored game restarts.
#include <cstring>
#include <string>

#include "core/input.h"
#include "core/report.h"
#include "platform/clock.h"
#include "script/interpreter.h"
#include "script/text_log.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::script {
namespace {

state::SceneState& Live() { return state::Store().live; }

// Channels outside 0..3 have no record; they are reported and only the
// player sees them (it refuses them).
bool ChannelInRange(int32_t channel, const char* command) {
  if (channel >= 0 && channel <= 3) return true;
  core::ReportError(std::string(command) + "()命令のチャンネル番号 " + std::to_string(channel) +
                    " は範囲外です (0～3)");
  return false;
}

// The channel indexes the record's arrays unchecked, so PW and PWB call this only after
// ChannelInRange has said yes. The stored state is 1 for playing, 2 for paused and 3 for stopped.
void RecordState(int32_t channel, int32_t command, int32_t loop, const char* name) {
  state::SoundRecord& rec = Live().soundRecord;
  char(&field)[200] = rec.names[channel];
  switch (command) {
    case sound::WAVE_PLAY:
    case sound::WAVE_FADE_IN:
      rec.states[channel] = 1;
      if (loop == 2) {
        // Copies at most 199 bytes and fills the rest with zeros, so no tail of a longer earlier
        // name stays behind; step_back.cpp compares whole scene records byte by byte.
        std::strncpy(field, name, sizeof(field) - 1);
        field[sizeof(field) - 1] = 0;
      }
      break;
    case sound::WAVE_PAUSE: rec.states[channel] = 2; break;
    case sound::WAVE_STOP:
    case sound::WAVE_FADE_OUT:
      rec.states[channel] = 3;
      std::memset(field, 0, sizeof(field));
      break;
    default: break;
  }
}

Flow Pw() {
  int32_t channel = ArgInt(1), command = ArgInt(3), fade = ArgInt(4), volume = ArgInt(5),
          loop = ArgInt(6);
  const char* name = Arg(2);
  const state::SystemData& sd = state::Store().systemData;
  // The first letter of the name picks the setting: V asks VoiceOn, S asks EffectsOn, and other
  // names play whatever the settings say. With the setting off only the call to WaveCommand is
  // skipped; the record below is still written.
  bool play = true;
  if (name[0] == 'V' || name[0] == 'v') play = sd.VoiceOn == 1;
  if (name[0] == 'S' || name[0] == 's') play = sd.EffectsOn == 1;
  bool inRange = ChannelInRange(channel, "PW");
  if (play && sound::WaveCommand(name, channel, command, fade, volume, 0, loop == 2 ? 1 : 0) == 0) {
    core::ReportError("PW命令が失敗しました");
  } else if (play && inRange && (name[0] == 'V' || name[0] == 'v') &&
             (command == sound::WAVE_PLAY || command == sound::WAVE_FADE_IN)) {
    LogVoicePlayed(name, channel, volume);  // the text log can play it again
  }
  platform::SleepMs(200);  // also while fast-forwarding
  if (inRange) {
    state::SoundRecord& rec = Live().soundRecord;
    rec.volumes[channel] = volume;
    rec.loops[channel] = loop;
    // PW has no loop start argument; the zero replaces one that an earlier PWB may have left on
    // this channel.
    rec.loopStarts[channel] = 0;
    RecordState(channel, command, loop, name);
  }
  return Flow::Next;
}

Flow Pwb() {
  int32_t channel = ArgInt(1), command = ArgInt(3), fade = ArgInt(4), volume = ArgInt(5),
          loop = ArgInt(6), loopStart = ArgInt(7);
  const char* name = Arg(2);
  bool inRange = ChannelInRange(channel, "PWB");
  if (inRange) {
    state::SoundRecord& rec = Live().soundRecord;
    rec.loopStarts[channel] = loopStart;
    rec.volumes[channel] = volume;
    rec.loops[channel] = loop;
  }
  // This goes to WaveCommand, while RecordState further down gets the script's own command. Both
  // lead to the same state: a fade-in sent on as WAVE_PLAY is still recorded as 1.
  int32_t passed = command;
  if (core::SkipActive() == 1) {
    // Fast-forward drops the fades.
    switch (command) {
      case sound::WAVE_PLAY:
      case sound::WAVE_FADE_IN: passed = sound::WAVE_PLAY; break;
      case sound::WAVE_PAUSE: break;
      case sound::WAVE_STOP:
      case sound::WAVE_FADE_OUT: passed = sound::WAVE_STOP; break;
      default:
        core::ReportError("Ｗａｖｅ播放处理异常");
        break;  // passed on as written; the player refuses it
    }
  }
  if (state::Store().systemData.MusicOn == 1 &&
      sound::WaveCommand(name, channel, passed, fade, volume, loopStart, loop == 2 ? 1 : 0) == 0) {
    core::ReportError("PWB命令が失敗しました");
  }
  if (inRange) RecordState(channel, command, loop, name);
  return Flow::Next;
}

Flow Pt() {
  if (Arg(2)[0] != 'R') {
    core::ReportError("PT()命令の第二引数がレジスタではありません");
    return Flow::Next;
  }
  // For "R12" the number after the R, 12, selects the register. When Register gives null, nothing
  // is stored and the elapsed time is not asked for.
  if (int32_t* r = Register(Atoi(Arg(2) + 1), "PT")) *r = sound::WaveGetElapsed(ArgInt(1));
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> SoundCommands() {
  // Static, because the returned span points into the table after the call. The third column is
  // the highest argument number the handler reads, such as 7 for PWB's loop start.
  static constexpr CommandRow kRows[] = {
      {20, "PW", 6, Pw},
      {21, "PT", 2, Pt},
      {22, "PWB", 7, Pwb},
  };
  return kRows;
}

}  // namespace vok::script

#include "sound/wave_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/report.h"
#include "platform/atomic_ref.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "state/store.h"

namespace vok::sound {
namespace {

constexpr const char* kCannotOpen = "无法打开播放用";
constexpr const char* kNoTempBlock = "SoundBufferのメモリ作成ができません";

// The mixer's arithmetic is 32-bit and wraps like the machine's: a huge
// channel volume gives noise, never undefined behaviour.
inline int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int16_t Clamp(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kWaveChannelCount; }

// Only the accepted formats are converted; a damaged or foreign header
// (no channels, three of them, 8,000 Hz, ...) is played as 44,100 Hz
// stereo, as its bytes stand, so no field of it can steer the arithmetic.
void EffectiveFormat(int channelCount, int sampleRate, int& channels, int& rate) {
  bool accepted =
      (channelCount == 1 || channelCount == 2) && (sampleRate == 22050 || sampleRate == 44100);
  channels = accepted ? channelCount : 2;
  rate = accepted ? sampleRate : 44100;
}

// WaveConvertBlock without the report, for callers holding the lock.
int ConvertBlock(platform::File* file, uint8_t* buffer, int channelCount, int sampleRate,
                 int bytesRead) {
  int channels, rate;
  EffectiveFormat(channelCount, sampleRate, channels, rate);
  bytesRead = std::clamp(bytesRead, 0, kWaveBlockBytes);
  auto* temp = static_cast<uint8_t*>(platform::AllocZeroed(kWaveBlockBytes));
  if (!temp) return 0;
  std::memcpy(temp, buffer, kWaveBlockBytes);
  std::memset(temp + bytesRead, 0, static_cast<size_t>(kWaveBlockBytes - bytesRead));
  const auto* in = reinterpret_cast<const int16_t*>(temp);
  auto* out = reinterpret_cast<int16_t*>(buffer);
  int consumed = kWaveBlockBytes;
  if (channels == 1 && rate == 22050) {
    for (int i = 0; i < kWaveBlockSamples / 4; ++i) {
      out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = in[i];
    }
    consumed = kWaveBlockBytes / 4;
  } else if (channels == 1) {
    for (int i = 0; i < kWaveBlockSamples / 2; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    consumed = kWaveBlockBytes / 2;
  } else if (rate == 22050) {
    for (int i = 0; i < kWaveBlockSamples / 4; ++i) {
      out[4 * i] = out[4 * i + 2] = in[2 * i];
      out[4 * i + 1] = out[4 * i + 3] = in[2 * i + 1];
    }
    consumed = kWaveBlockBytes / 2;
  } else {
    std::memset(buffer + bytesRead, 0, static_cast<size_t>(kWaveBlockBytes - bytesRead));
  }
  if (consumed != kWaveBlockBytes && file) file->SeekBy(consumed - bytesRead);
  platform::FreeBlock(temp);
  return 1;
}

int64_t ReadBytes(platform::File* file, void* out, int64_t count) {
  int64_t n = file ? file->Read(out, count) : 0;
  return n < 0 ? 0 : n;  // a read error counts as the end of the file
}

// The channel's format block from offset 20; a short file leaves zeros.
void ReadFormat(WaveChannel& c) {
  uint8_t raw[sizeof(WaveFormatBlock)] = {};
  if (c.file->Seek(kWaveFormatOffset)) ReadBytes(c.file.get(), raw, sizeof raw);
  c.format.formatTag = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  c.format.channelCount = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  c.format.sampleRate = static_cast<uint32_t>(raw[4] | raw[5] << 8 | raw[6] << 16) |
                        static_cast<uint32_t>(raw[7]) << 24;
  c.format.byteRate = static_cast<uint32_t>(raw[8] | raw[9] << 8 | raw[10] << 16) |
                      static_cast<uint32_t>(raw[11]) << 24;
  c.format.blockAlign = static_cast<uint16_t>(raw[12] | raw[13] << 8);
  c.format.bitsPerSample = static_cast<uint16_t>(raw[14] | raw[15] << 8);
}

int Convert(WaveChannel& c, int64_t bytesRead) {
  return ConvertBlock(c.file.get(), reinterpret_cast<uint8_t*>(c.decodeBuffer),
                      c.format.channelCount, static_cast<int>(c.format.sampleRate),
                      static_cast<int>(bytesRead));
}

// The first block of a file that was just opened: from offset 44, converted.
int ReadFirstBlock(WaveChannel& c) {
  c.file->Seek(kWaveDataOffset);
  int64_t n = ReadBytes(c.file.get(), c.decodeBuffer, kWaveBlockBytes);
  return Convert(c, n);
}

// The channel as stopped; the file is handed to the caller to close.
std::unique_ptr<platform::File> EndChannelLocked(WaveChannel& c) {
  c.state.store(WAVE_STOP);
  c.active.store(0);
  c.name[0] = '\0';
  c.elapsed.store(0);
  return std::move(c.file);
}

// "Stopping a channel": closes its file and waits 400 ms if one was open.
void StopChannel(int32_t channel) {
  WaveStream& w = Wave();
  std::unique_ptr<platform::File> file;
  {
    std::lock_guard<std::mutex> lock(w.lock);
    file = EndChannelLocked(w.channels[channel]);
  }
  if (file) {
    file.reset();
    platform::SleepMs(400);
  }
}

bool NameEquals(const WaveChannel& c, const std::string& name) {
  return name.size() < kWaveNameSize && std::strncmp(c.name, name.c_str(), kWaveNameSize) == 0;
}

// The file names of the player: music ("B..."/"b...") as given, relative to
// the current directory; everything else behind the wave directory.
std::string ResolveWavePath(WaveStream& w, const std::string& name) {
  if (!name.empty() && (name[0] == 'B' || name[0] == 'b')) return name;
  std::lock_guard<std::mutex> lock(w.lock);
  return std::string(w.waveDirectory) + name;
}

// Opens the name for the channel (the name copied into it first). Null when
// the file cannot be opened, or when the name or its path does not fit the
// channel's name field and the path buffer.
std::unique_ptr<platform::File> OpenForChannel(WaveChannel& c, const std::string& name,
                                               const std::string& path) {
  WaveStream& w = Wave();
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (name.size() < kWaveNameSize) {
      std::memcpy(c.name, name.c_str(), name.size() + 1);
    } else {
      c.name[0] = '\0';
    }
  }
  if (name.size() >= kWaveNameSize || path.size() > kWavePathMax) return nullptr;
  // The wave directory is the game's own; the name, from the script or a
  // save file, must stay inside it, and so must the file it reaches.
  if (!platform::IsGameDataName(name)) return nullptr;
  return platform::OpenGameDataPath(path);
}

void SetFade(WaveChannel& c, int32_t fadeSeconds) {
  // A fade of 5 x fadeSeconds blocks; a fade of no blocks (0 seconds) ends at
  // the next block instead of dividing by zero.
  int64_t blocks = std::clamp<int64_t>(int64_t{5} * fadeSeconds, INT32_MIN, INT32_MAX);
  auto counter = static_cast<int32_t>(blocks);
  c.fadeCounter.store(counter);
  c.fadeStep.store(counter != 0 ? 100 / counter : 0);
}

int Play(const std::string& name, int32_t channel, int32_t volume, int32_t loopStart,
         int32_t loop) {
  WaveStream& w = Wave();
  WaveChannel& c = w.channels[channel];
  if (c.state.load() == WAVE_PAUSE) {
    c.state.store(WAVE_PLAY);
    return 1;
  }
  if (c.active.load()) {
    StopChannel(channel);
    platform::SleepMs(400);
  }
  // A file is opened without sharing: the same name cannot play twice.
  for (int k = 0; k < kWaveChannelCount; ++k) {
    bool same;
    {
      std::lock_guard<std::mutex> lock(w.lock);
      same = NameEquals(w.channels[k], name);
    }
    if (same) {
      StopChannel(k);
      platform::SleepMs(400);
    }
  }
  platform::SleepMs(1);
  std::string path = ResolveWavePath(w, name);
  std::unique_ptr<platform::File> file = OpenForChannel(c, name, path);
  if (!file) {
    c.active.store(0);
    core::ReportError(kCannotOpen + core::ScriptText(path));
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (!c.decodeBuffer) return 0;  // shut down meanwhile
    c.file = std::move(file);
  }
  platform::SleepMs(10);
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (!c.file) return 0;
    ReadFormat(c);
  }
  platform::SleepMs(1);
  int converted;
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (!c.file || !c.decodeBuffer) return 0;
    converted = ReadFirstBlock(c);
  }
  if (!converted) core::ReportError(kNoTempBlock);
  platform::SleepMs(200);
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (!c.file || !c.decodeBuffer) return 0;
    c.loop.store(loop);
    c.state.store(WAVE_PLAY);
    c.volume.store(volume);
    c.elapsed.store(0);
    c.loopStart.store(loopStart);
    c.active.store(1);
  }
  platform::SleepMs(400);
  return 1;
}

int FadeIn(const std::string& name, int32_t channel, int32_t fadeSeconds, int32_t volume,
           int32_t loopStart, int32_t loop) {
  WaveStream& w = Wave();
  WaveChannel& c = w.channels[channel];
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (c.state.load() == WAVE_PAUSE) {
      c.state.store(WAVE_FADE_IN);
      SetFade(c, fadeSeconds);
      c.volume.store(volume);
      c.loop.store(loop);
      return 1;
    }
    if (c.active.load()) return 0;
    for (const WaveChannel& other : w.channels) {
      if (NameEquals(other, name)) return 0;
    }
  }
  // Voices and effects are found in the wave directory here too, so that a
  // restored game can fade in any recorded sound.
  std::unique_ptr<platform::File> file = OpenForChannel(c, name, ResolveWavePath(w, name));
  if (!file) {
    StopChannel(channel);
    return 0;
  }
  int converted;
  {
    std::lock_guard<std::mutex> lock(w.lock);
    if (!c.decodeBuffer) return 0;
    c.file = std::move(file);
    ReadFormat(c);
    converted = ReadFirstBlock(c);
    c.state.store(WAVE_FADE_IN);
    SetFade(c, fadeSeconds);
    c.loop.store(loop);
    c.volume.store(volume);
    c.active.store(1);
    c.elapsed.store(0);
    c.loopStart.store(loopStart);
  }
  if (!converted) core::ReportError(kNoTempBlock);
  platform::SleepMs(400);
  return 1;
}

int FadeOut(int32_t channel, int32_t fadeSeconds) {
  WaveStream& w = Wave();
  WaveChannel& c = w.channels[channel];
  bool stop = false;
  {
    std::lock_guard<std::mutex> lock(w.lock);
    int32_t state = c.state.load();
    if (state == WAVE_PLAY) {
      c.state.store(WAVE_FADE_OUT);
      SetFade(c, fadeSeconds);
    } else if (state != WAVE_STOP) {
      stop = true;
    }
  }
  if (stop) StopChannel(channel);
  platform::SleepMs(400);
  return 1;
}

// Pausing holds the channel's current file where it is; the name is not
// used. A stopped channel stays stopped.
int Pause(int32_t channel) {
  WaveStream& w = Wave();
  WaveChannel& c = w.channels[channel];
  {
    std::lock_guard<std::mutex> lock(w.lock);
    int32_t state = c.state.load();
    if (c.active.load() &&
        (state == WAVE_PLAY || state == WAVE_FADE_IN || state == WAVE_FADE_OUT)) {
      c.state.store(WAVE_PAUSE);
    }
  }
  platform::SleepMs(400);
  return 1;
}

// Mixes one channel's decode buffer into the block by its state.
void MixChannel(WaveChannel& c, int16_t* out, std::unique_ptr<platform::File>& closed) {
  const int16_t* s = c.decodeBuffer;
  int32_t volume = c.volume.load();
  switch (c.state.load()) {
    case WAVE_PLAY:
      for (int i = 0; i < kWaveBlockSamples; ++i) {
        out[i] = Clamp(Add(out[i], Mul(s[i], volume) / 100));
      }
      break;
    case WAVE_FADE_IN: {
      int32_t counter = c.fadeCounter.load();
      int32_t gain = Sub(100, Mul(c.fadeStep.load(), counter));
      for (int i = 0; i < kWaveBlockSamples; ++i) {
        out[i] = Clamp(Add(out[i], Mul(Mul(gain, s[i]), volume) / 10000));
      }
      c.fadeCounter.store(--counter);
      if (counter <= 0) c.state.store(WAVE_PLAY);
      break;
    }
    case WAVE_FADE_OUT: {
      int32_t counter = c.fadeCounter.load();
      int32_t gain = Mul(c.fadeStep.load(), counter);
      for (int i = 0; i < kWaveBlockSamples; ++i) {
        out[i] = Clamp(Add(out[i], Mul(Mul(s[i], gain), volume) / 10000));
      }
      c.fadeCounter.store(--counter);
      if (counter <= 0) closed = EndChannelLocked(c);
      break;
    }
    case WAVE_STOP: closed = EndChannelLocked(c); break;
    default: break;  // paused
  }
}

// Reads the channel's next block; returns the number of conversions that
// could not get their temporary block.
int AdvanceChannel(WaveChannel& c, std::unique_ptr<platform::File>& closed) {
  int32_t state = c.state.load();
  if (state == WAVE_PAUSE || state == WAVE_STOP) return 0;
  if (state == WAVE_FADE_OUT && c.fadeCounter.load() <= 0) return 0;
  if (!c.file) {  // cannot happen with the lock; ends the channel rather than crash
    closed = EndChannelLocked(c);
    return 0;
  }
  c.elapsed.store(Add(c.elapsed.load(), 200));
  platform::File* f = c.file.get();
  auto* buffer = reinterpret_cast<uint8_t*>(c.decodeBuffer);
  int64_t loopAt = int64_t{kWaveDataOffset} + c.loopStart.load();
  int64_t began = f->Tell();
  int64_t n = ReadBytes(f, buffer, kWaveBlockBytes);
  int failures = 0;
  if (n == kWaveBlockBytes) {
    failures += !Convert(c, n);
  } else if (n == 0) {
    c.elapsed.store(0);
    if (c.loop.load()) {
      f->Seek(loopAt);
      failures += !Convert(c, ReadBytes(f, buffer, kWaveBlockBytes));
      platform::AtomicRef<int32_t>(state::Store().live.registers[kLoopWrapRegister]).store(100);
    } else {
      closed = EndChannelLocked(c);
    }
  } else if (!c.loop.load()) {
    failures += !Convert(c, n);
  } else {
    // The end and the loop start joined into one block, and the file placed
    // where the next block begins.
    f->Seek(loopAt);
    int64_t more = ReadBytes(f, buffer + n, kWaveBlockBytes - n);
    failures += !Convert(c, n + more);
    int64_t d = WaveBytesPerBlock(c.format.channelCount, static_cast<int>(c.format.sampleRate));
    f->Seek(d > n ? loopAt + (d - n) : began + d);
  }
  return failures;
}

void FreeMemoryLocked(WaveStream& w) {
  for (int i = 0; i < 4; ++i) {
    if (w.headers[i]) {
      platform::FreeBlock(w.headers[i]->data);
      platform::FreeBlock(w.headers[i]);
      w.headers[i] = nullptr;
    }
    WaveChannel& c = w.channels[i];
    platform::FreeBlock(c.decodeBuffer);
    c.decodeBuffer = nullptr;
    c.file.reset();
  }
}

}  // namespace

WaveStream& Wave() {
  static WaveStream* w = new WaveStream;  // the device thread may outlive statics
  return *w;
}

int WaveBytesPerBlock(int channelCount, int sampleRate) {
  int channels, rate;
  EffectiveFormat(channelCount, sampleRate, channels, rate);
  return kWaveBlockBytes / ((2 / channels) * (44100 / rate));
}

int WaveSetDirectory(std::string_view directory) {
  WaveStream& w = Wave();
  size_t n = std::min<size_t>(directory.size(), kWaveDirectoryMax);
  std::lock_guard<std::mutex> lock(w.lock);
  std::memcpy(w.waveDirectory, directory.data(), n);
  w.waveDirectory[n] = '\0';
  platform::SetGameDataDirectory(platform::GameDataDirectory::Wave, w.waveDirectory);
  return n == directory.size() ? 1 : 0;
}

int WaveConvertBlock(platform::File* file, uint8_t* buffer, int channelCount, int sampleRate,
                     int bytesRead) {
  if (ConvertBlock(file, buffer, channelCount, sampleRate, bytesRead)) return 1;
  core::ReportError(kNoTempBlock);
  return 0;
}

int WaveInit() {
  WaveStream& w = Wave();
  if (w.device) return 0;  // never opened twice
  {
    std::lock_guard<std::mutex> lock(w.lock);
    FreeMemoryLocked(w);
    w.runFlag.store(kRunning);
    w.priorityRaised.store(0);
    for (int i = 0; i < 4; ++i) {
      auto* header =
          static_cast<platform::AudioBlock*>(platform::AllocZeroed(sizeof(platform::AudioBlock)));
      if (!header) return 0;
      w.headers[i] = header;
      header->data = static_cast<uint8_t*>(platform::AllocZeroed(kWaveBlockBytes));
      if (!header->data) return 0;
      header->length = kWaveBlockBytes;
      WaveChannel& c = w.channels[i];
      c.decodeBuffer = static_cast<int16_t*>(platform::AllocZeroed(kWaveBlockBytes));
      if (!c.decodeBuffer) return 0;
      c.active.store(0);
      c.state.store(WAVE_STOP);
      c.elapsed.store(0);
      c.name[0] = '\0';
    }
  }
  w.savedDeviceVolumeKnown = platform::AudioGetVolume(w.savedDeviceVolume);
  return WaveOpenDevice();
}

int WaveOpenDevice() {
  WaveStream& w = Wave();
  if (w.device) return 0;
  int count = platform::AudioDeviceCount();
  for (int i = 0; i < count && !w.device; ++i) {
    w.device = platform::AudioOpen(i, &WaveDoneCallback, nullptr);
  }
  for (platform::AudioBlock* header : w.headers) {
    if (!header || !header->data) return 0;
    std::memset(header->data, 0, kWaveBlockBytes);
    if (!platform::AudioPrepare(w.device, header) || !platform::AudioQueue(w.device, header)) {
      return 0;
    }
  }
  return 1;
}

int WaveCommand(const char* name, int32_t channel, int32_t command, int32_t fadeSeconds,
                int32_t volume, int32_t loopStart, int32_t loop) {
  if (!ValidChannel(channel)) return 0;
  std::string n = name ? name : "";
  switch (command) {
    case WAVE_PLAY: return Play(n, channel, volume, loopStart, loop);
    case WAVE_PAUSE: return Pause(channel);
    case WAVE_STOP:
      StopChannel(channel);
      platform::SleepMs(400);
      return 1;
    case WAVE_FADE_IN: return FadeIn(n, channel, fadeSeconds, volume, loopStart, loop);
    case WAVE_FADE_OUT: return FadeOut(channel, fadeSeconds);
    default: platform::SleepMs(400); return 1;
  }
}

int WaveStopChannel(int32_t channel) {
  if (ValidChannel(channel)) StopChannel(channel);
  return 1;
}

int WaveGetElapsed(int32_t channel) {
  return ValidChannel(channel) ? Wave().channels[channel].elapsed.load() : 0;
}

int WaveGetState(int32_t channel) {
  return ValidChannel(channel) ? Wave().channels[channel].state.load() : 0;
}

int WaveSetMasterVolume(int32_t value) {
  auto v = static_cast<uint32_t>(value);
  bool ok = platform::AudioSetVolume(v | v << 16);
  Wave().masterVolume.store(value);
  return ok ? 1 : 0;
}

int WaveGetMasterVolume() { return Wave().masterVolume.load(); }

int WaveCloseDevice() {
  WaveStream& w = Wave();
  if (!w.device) return 1;
  bool ok = platform::AudioReset(w.device);
  for (platform::AudioBlock* header : w.headers) {
    if (header && !platform::AudioUnprepare(w.device, header)) ok = false;
  }
  if (w.savedDeviceVolumeKnown && !platform::AudioSetVolume(w.savedDeviceVolume)) ok = false;
  if (platform::AudioClose(w.device)) {
    w.device = nullptr;
  } else {
    ok = false;
  }
  return ok ? 1 : 0;
}

int WaveShutdown() {
  WaveStream& w = Wave();
  w.runFlag.store(kClosing);
  platform::SleepMs(200);
  for (int k = 0; k < kWaveChannelCount; ++k) StopChannel(k);
  platform::SleepMs(200);
  if (w.device) {
    platform::AudioReset(w.device);
    bool unprepared = true;
    for (platform::AudioBlock* header : w.headers) {
      if (header && !platform::AudioUnprepare(w.device, header)) {
        unprepared = false;
        break;
      }
    }
    if (unprepared) {
      if (w.savedDeviceVolumeKnown) platform::AudioSetVolume(w.savedDeviceVolume);
      if (platform::AudioClose(w.device)) w.device = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(w.lock);
  FreeMemoryLocked(w);
  return 1;
}

void WaveMixBlock(uint8_t* block) {
  WaveStream& w = Wave();
  std::memset(block, 0, kWaveBlockBytes);
  auto* out = reinterpret_cast<int16_t*>(block);
  int failures = 0;
  std::unique_ptr<platform::File> closed[kWaveChannelCount];
  {
    std::lock_guard<std::mutex> lock(w.lock);
    for (int k = 0; k < kWaveChannelCount; ++k) {
      WaveChannel& c = w.channels[k];
      if (!c.active.load() || !c.decodeBuffer) continue;
      MixChannel(c, out, closed[k]);
      if (!closed[k]) failures += AdvanceChannel(c, closed[k]);
    }
  }
  // Files close and messages show outside the lock.
  for (auto& f : closed) f.reset();
  for (int i = 0; i < failures; ++i) core::ReportError(kNoTempBlock);
}

void WaveDoneCallback(platform::AudioDevice* device, platform::AudioBlock* block, void* user) {
  WaveStream& w = Wave();
  if (w.runFlag.load() == kClosing) return;
  if (!w.priorityRaised.exchange(1)) platform::RaiseAudioThreadPriority();
  platform::AudioUnprepare(device, block);
  WaveMixBlock(block->data);
  platform::AudioPrepare(device, block);
  platform::AudioQueue(device, block);
}

}  // namespace vok::sound

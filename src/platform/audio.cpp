// Wave output: backend choice, the block protocol common to both backends,
// the recording and the volume word.
#include "platform/audio.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/focus.h"

namespace vok::platform {
namespace {

// The WAV file that receives the played blocks. Its header is rewritten
// after every block, so the file is whole even when the program never gets
// to close it.
class Recorder {
 public:
  bool Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    CloseLocked();
    file_ = std::fopen(ResolvePath(path).c_str(), "wb");
    if (!file_) return false;
    dataBytes_ = 0;
    WriteHeaderLocked();
    return true;
  }
  void Write(const uint8_t* data, uint32_t length) {
    std::lock_guard<std::mutex> lock(m_);
    if (!file_) return;
    // The RIFF sizes are 32-bit: past about 6.7 hours the file is full.
    if (uint64_t{dataBytes_} + length > uint64_t{0xFFFFFFFFu} - 36) return;
    if (std::fwrite(data, 1, length, file_) != length) return;
    dataBytes_ += length;
    WriteHeaderLocked();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(m_);
    CloseLocked();
  }

 private:
  static void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  static void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  void WriteHeaderLocked() {
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes_);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, kAudioChannels);
    Put32(h + 24, kAudioSampleRate);
    Put32(h + 28, kAudioSampleRate * kAudioBytesPerFrame);
    Put16(h + 32, kAudioBytesPerFrame);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
  }
  void CloseLocked() {
    if (!file_) return;
    WriteHeaderLocked();
    std::fclose(file_);
    file_ = nullptr;
  }

  std::mutex m_;
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
};

Recorder& TheRecorder() {
  static Recorder* r = new Recorder;  // never destroyed: the device thread may outlive statics
  return *r;
}

// The chosen backend (null: none), and whether its Start succeeded.
std::unique_ptr<detail::AudioBackend> gBackend;
std::atomic<bool> gStarted{false};
std::atomic<uint32_t> gVolume{0xFFFFFFFFu};

bool HasOutput() { return gBackend && gStarted.load(); }

void StopBackend() {
  if (gStarted.exchange(false) && gBackend) gBackend->Stop();
  gBackend.reset();
}

}  // namespace

namespace detail {
void RecordAudioBlock(const uint8_t* data, uint32_t length) { TheRecorder().Write(data, length); }
void RecordAudioSilence(uint32_t length) {
  static const std::vector<uint8_t> zeros(kAudioBlockBytes, 0);
  while (length > 0) {
    const uint32_t n = std::min<uint32_t>(length, kAudioBlockBytes);
    TheRecorder().Write(zeros.data(), n);
    length -= n;
  }
}
uint32_t CurrentAudioVolume() { return gVolume.load(std::memory_order_relaxed); }
}  // namespace detail

bool SelectAudioBackend(std::string_view name, std::string_view recordPath) {
  if (!recordPath.empty() && !TheRecorder().Open(std::string(recordPath))) return false;
  if (recordPath.empty()) TheRecorder().Close();
  StopBackend();
  // A backend this build does not have is a sound card that cannot start:
  // no devices.
  const detail::BackendEntry* entry = detail::FindBackendEntry(name);
  if (entry && entry->audio) {
    gBackend.reset(entry->audio());
    gStarted.store(gBackend && gBackend->Start());
  }
  return true;
}

void CloseAudioBackend() {
  TheRecorder().Close();
  StopBackend();
}

int AudioDeviceCount() { return HasOutput() ? gBackend->DeviceCount() : 0; }

AudioDevice* AudioOpen(int index, AudioDoneFn done, void* user) {
  if (!done || index < 0 || index >= AudioDeviceCount()) return nullptr;
  AudioDevice* dev = gBackend->Open(index, done, user);
  if (!dev) return nullptr;
  dev->thread = StartThread(ThreadRole::Audio, [dev] {
    dev->threadId.store(CurrentThreadKey());
    dev->Run();
  });
  return dev;
}

bool AudioPrepare(AudioDevice* device, AudioBlock* block) {
  if (!device || !block || !block->data || block->length == 0 ||
      block->length % kAudioBytesPerFrame != 0) {
    return false;
  }
  std::lock_guard<std::mutex> lock(device->m);
  if (block->flags & kAudioQueued) return false;
  block->flags |= kAudioPrepared;
  return true;
}

bool AudioUnprepare(AudioDevice* device, AudioBlock* block) {
  if (!device || !block) return false;
  std::lock_guard<std::mutex> lock(device->m);
  if (block->flags & kAudioQueued) return false;  // still playing
  block->flags &= ~kAudioPrepared;
  return true;
}

bool AudioQueue(AudioDevice* device, AudioBlock* block) {
  if (!device || !block) return false;
  {
    std::lock_guard<std::mutex> lock(device->m);
    if (device->closing || !(block->flags & kAudioPrepared) || (block->flags & kAudioQueued)) {
      return false;
    }
    block->flags = (block->flags & ~kAudioDone) | kAudioQueued;
    device->queue.push_back(block);
    device->OnQueued();
  }
  device->wake.Set();
  return true;
}

bool AudioReset(AudioDevice* device) {
  if (!device) return false;
  {
    std::lock_guard<std::mutex> lock(device->m);
    for (AudioBlock* b : device->queue) AudioDevice::MarkDone(b);
    device->queue.clear();
    ++device->generation;
    device->OnReset();
  }
  device->wake.Set();
  // A block taken out just before the reset may still be in the callback.
  if (!device->OnDeviceThread()) {
    while (device->inCallback.load()) SleepMs(1);
  }
  return true;
}

bool AudioClose(AudioDevice* device) {
  if (!device || device->OnDeviceThread()) return false;
  {
    std::lock_guard<std::mutex> lock(device->m);
    if (!device->queue.empty()) return false;
    device->closing = true;
  }
  device->OnClose();
  device->wake.Set();
  JoinThread(device->thread);
  delete device;
  return true;
}

void AudioDevice::HandBack(AudioBlock* b) {
  // The recording is what the device played: silence while the mix is muted.
  if (MixMuted()) {
    detail::RecordAudioSilence(b->length);
  } else {
    detail::RecordAudioBlock(b->data, b->length);
  }
  done(this, b, user);
  inCallback.store(false);
}

bool AudioGetVolume(uint32_t& volume) {
  if (!HasOutput()) return false;
  volume = gVolume.load();
  return true;
}

bool AudioSetVolume(uint32_t volume) {
  if (!HasOutput()) return false;
  gVolume.store(volume);
  return true;
}

void RaiseAudioThreadPriority() {
  if (ClockIsSimulated()) return;
  // The lowest real-time priority already comes before every ordinary
  // thread; without the right to it the thread simply stays as it is.
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_RR);
  pthread_setschedparam(pthread_self(), SCHED_RR, &p);
}

}  // namespace vok::platform

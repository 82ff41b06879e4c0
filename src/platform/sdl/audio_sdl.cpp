// The sdl output. SDL pulls bytes on its own thread from the queued blocks
// (silence when none is queued) and applies the device volume as a gain;
// each block it has used up goes to a list of finished blocks, and our
// device thread hands them back, so the owner's callback never runs on
// SDL's thread and may take its time.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_device.h"
#include "platform/focus.h"

namespace vok::platform::detail {
namespace {

// Scales the samples by the volume word: left by its low, right by its high
// 16 bits, 0xFFFF leaving them as they are.
void CopyWithGain(uint8_t* out, const uint8_t* in, size_t bytes, size_t offset, uint32_t volume) {
  if (volume == 0xFFFFFFFFu) {
    std::memcpy(out, in, bytes);
    return;
  }
  const int32_t gain[2] = {static_cast<int32_t>(volume & 0xFFFF),
                           static_cast<int32_t>(volume >> 16)};
  // offset is even (blocks are whole frames, SDL asks for whole frames), so
  // sample i of `in` is left when (offset / 2 + i) is even.
  size_t first = (offset / 2) % 2;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    int32_t s = static_cast<int16_t>(static_cast<uint16_t>(in[i] | (in[i + 1] << 8)));
    int32_t v = s * gain[(first + i / 2) % 2] / 0xFFFF;
    out[i] = static_cast<uint8_t>(v & 0xFF);
    out[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
}

class SdlDevice final : public AudioDevice {
 public:
  using AudioDevice::AudioDevice;

  bool Open(int index) {
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_S16LSB;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = &SdlDevice::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    const char* name = index == 0 ? nullptr : SDL_GetAudioDeviceName(index - 1, 0);
    if (index != 0 && !name) return false;
    // No changes allowed: SDL converts to whatever the card takes.
    id_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (id_ == 0) return false;
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  void OnReset() override {
    finished_.clear();
    offset_ = 0;
  }

  void OnClose() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running Pull
    id_ = 0;
  }

  void Run() override {
    for (;;) {
      AudioBlock* b = nullptr;
      {
        std::lock_guard<std::mutex> lock(m);
        if (closing) return;
        if (!finished_.empty()) {
          b = finished_.front();
          finished_.pop_front();
          inCallback.store(true);
        }
      }
      if (!b) {
        wake.Wait();
        continue;
      }
      HandBack(b);
    }
  }

 private:
  static void SDLCALL Pull(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlDevice*>(userdata);
    bool finishedOne = false;
    // A muted window (platform/focus.h) plays silence; the blocks go on.
    uint32_t volume = MixMuted() ? 0 : CurrentAudioVolume();
    {
      std::lock_guard<std::mutex> lock(self->m);
      size_t want = static_cast<size_t>(len);
      while (want > 0) {
        if (self->queue.empty()) {
          std::memset(stream, 0, want);
          break;
        }
        AudioBlock* b = self->queue.front();
        size_t n = std::min(want, static_cast<size_t>(b->length) - self->offset_);
        CopyWithGain(stream, b->data + self->offset_, n, self->offset_, volume);
        stream += n;
        want -= n;
        self->offset_ += n;
        if (self->offset_ >= b->length) {
          self->queue.pop_front();
          MarkDone(b);
          self->finished_.push_back(b);
          self->offset_ = 0;
          finishedOne = true;
        }
      }
    }
    if (finishedOne) self->wake.Set();
  }

  SDL_AudioDeviceID id_ = 0;
  std::deque<AudioBlock*> finished_;  // under m: played, not yet handed back
  size_t offset_ = 0;                 // under m: bytes of the front block already played
};

}  // namespace

AudioBackend* MakeSdlAudioBackend() {
  class Sdl final : public AudioBackend {
   public:
    bool Start() override { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
    void Stop() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    int DeviceCount() override {
      // Device 0 is the default output, which opens even where SDL cannot
      // list the outputs (it then answers -1).
      int n = SDL_GetNumAudioDevices(0);
      return 1 + std::max(n, 0);
    }
    AudioDevice* Open(int index, AudioDoneFn done, void* user) override {
      auto* dev = new SdlDevice(done, user);
      if (!dev->Open(index)) {
        delete dev;
        return nullptr;
      }
      return dev;
    }
  };
  return new Sdl;
}

}  // namespace vok::platform::detail

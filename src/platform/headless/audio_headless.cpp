// The headless output: no sound card. The device thread plays the queued
// blocks one after another, each in 200 ms of SleepMs measured from the end
// of the one before, so the stream keeps the pace of a card on either clock
// and is exactly repeatable on the simulated one.
#include "platform/audio_device.h"

namespace vok::platform::detail {
namespace {

class HeadlessDevice final : public AudioDevice {
 public:
  using AudioDevice::AudioDevice;

  void Run() override {
    bool timing = false;  // false: the next block starts now
    uint32_t deadline = 0;
    uint64_t timedGeneration = 0;
    for (;;) {
      AudioBlock* b = nullptr;
      uint64_t gen = 0;
      {
        std::lock_guard<std::mutex> lock(m);
        if (closing) return;
        if (!queue.empty()) {
          b = queue.front();
          gen = generation;
        }
      }
      if (!b) {
        timing = false;
        wake.Wait();
        continue;
      }
      uint32_t now = DeviceTickCount();
      if (!timing || gen != timedGeneration) {
        deadline = now;
        timing = true;
        timedGeneration = gen;
      }
      deadline += kAudioBlockMs;
      auto left = static_cast<int32_t>(deadline - now);
      if (left > 0) SleepMs(static_cast<uint32_t>(left));
      {
        std::lock_guard<std::mutex> lock(m);
        if (closing) return;
        // Reset while it played: the block is no longer this device's.
        if (generation != gen || queue.empty() || queue.front() != b) continue;
        queue.pop_front();
        MarkDone(b);
        inCallback.store(true);
      }
      HandBack(b);
    }
  }
};

}  // namespace

AudioBackend* MakeHeadlessAudioBackend() {
  class Headless final : public AudioBackend {
   public:
    int DeviceCount() override { return 1; }
    AudioDevice* Open(int, AudioDoneFn done, void* user) override {
      return new HeadlessDevice(done, user);
    }
  };
  return new Headless;
}

}  // namespace vok::platform::detail

// Internal: what the two audio backends share. A device keeps the queue of
// blocks in the order they were sent and a thread of role Audio that hands
// finished blocks back: it records them, then calls the owner back.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"

namespace vok::platform {

struct AudioDevice {
  AudioDevice(AudioDoneFn doneFn, void* doneUser) : done(doneFn), user(doneUser) {}
  virtual ~AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Backend hooks: a block was queued; the device is being reset (the lock
  // is held); the device is closing (before its thread is joined).
  virtual void OnQueued() {}
  virtual void OnReset() {}
  virtual void OnClose() {}
  // The device thread's body.
  virtual void Run() = 0;

  // Takes a block out of the queues as finished (lock held).
  static void MarkDone(AudioBlock* b) { b->flags = (b->flags & ~kAudioQueued) | kAudioDone; }
  // Records and calls back for one finished block; inCallback was set under
  // the lock when the block was taken out of the queue.
  void HandBack(AudioBlock* b);
  bool OnDeviceThread() const { return CurrentThreadKey() == threadId.load(); }

  AudioDoneFn done;
  void* user;
  std::mutex m;
  std::deque<AudioBlock*> queue;  // sent, not yet played
  bool closing = false;           // under m
  uint64_t generation = 0;        // under m; moves on at every reset
  std::atomic<bool> inCallback{false};
  std::atomic<ThreadKey> threadId{nullptr};
  Signal wake;  // something for the device thread to look at
  ThreadHandle thread = nullptr;
};

namespace detail {
// Writes a played block to the recording, when there is one.
void RecordAudioBlock(const uint8_t* data, uint32_t length);
// Writes `length` bytes of silence in its place (a muted mix).
void RecordAudioSilence(uint32_t length);
// The volume word as it stands (the software gain of the sdl backend).
uint32_t CurrentAudioVolume();

// What an audio backend provides to the common audio layer, as Backend
// does for the window.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // False when the sound card cannot be used (the backend then has no
  // devices).
  virtual bool Start() { return true; }
  virtual void Stop() {}
  virtual int DeviceCount() = 0;
  // The device for the output format, its thread not started yet. Null on
  // failure.
  virtual AudioDevice* Open(int index, AudioDoneFn done, void* user) = 0;
};

AudioBackend* MakeHeadlessAudioBackend();
}  // namespace detail

}  // namespace vok::platform

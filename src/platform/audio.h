// Wave output: one stream of 44,100 Hz, 16-bit signed stereo, fed in
// blocks that the caller owns and queues; every block that has been played
// is handed back through a buffer-done callback that runs on the device's
// own thread (a thread of role Audio, so that the simulated clock schedules
// it like the others).
//
// Two backends, chosen once at start-up:
// - sdl: the sound card through SDL's audio subsystem (initialised here,
//   audio only). SDL pulls the bytes of the queued blocks on its own thread;
//   a finished block is handed to our device thread, which calls back.
// - headless: no sound card. The device thread "plays" each queued block in
//   200 ms of SleepMs, so on the simulated clock it runs exactly like a card.
// Either can write every block it is sent into a WAV file (--record-audio),
// in the order played, as the blocks were sent (before the device volume),
// and silence for a block played while the mix is muted (platform/focus.h).
//
// The device volume is one 32-bit word, left in the low and right in the
// high 16 bits, 0xFFFF full; neither backend has a mixer of its own, so the
// sdl backend applies it as a software gain to what it plays.
#pragma once
#include <cstdint>
#include <string_view>

namespace vok::platform {

constexpr int kAudioSampleRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int kAudioBytesPerFrame = 4;
constexpr int kAudioBlockBytes = 35280;  // 8,820 frames, 200 ms
constexpr int kAudioBlockMs = 200;

// Chooses the backend by the name of an entry of the backend table
// (platform/backends.h); recordPath, when not empty, is the WAV file that
// receives every played block (created or truncated now; its header always
// describes the blocks written so far). False when the recording file cannot
// be created; the backend is not changed then. Failure of the sound card is
// not reported here: AudioDeviceCount is then 0 and opening fails.
bool SelectAudioBackend(std::string_view name, std::string_view recordPath = {});
// Closes the recording and lets the sound card go. Devices must be closed.
void CloseAudioBackend();

// A block header: the caller's memory, handed to the device by AudioQueue.
struct AudioBlock {
  uint8_t* data = nullptr;
  uint32_t length = 0;  // bytes; a whole number of frames
  uint32_t flags = 0;   // kAudioPrepared | kAudioQueued | kAudioDone, kept by the layer
  void* user = nullptr;
  uint32_t reserved[3] = {};
};
constexpr uint32_t kAudioPrepared = 1;
constexpr uint32_t kAudioQueued = 2;
constexpr uint32_t kAudioDone = 4;

struct AudioDevice;  // an open output, owned by the layer
// Runs on the device thread once for each block that has finished playing;
// the block is no longer queued and may be refilled and queued again.
using AudioDoneFn = void (*)(AudioDevice* device, AudioBlock* block, void* user);

// Output devices, numbered 0 up. The sdl backend's device 0 is the system's
// default output, the others its named outputs; headless has one.
int AudioDeviceCount();
// Opens device `index` for the output format. Null on failure.
AudioDevice* AudioOpen(int index, AudioDoneFn done, void* user);
// A block must be prepared before it is queued and unprepared (not queued)
// before its memory goes. All return false when refused: a block that is
// still queued cannot be unprepared; an unprepared block cannot be queued.
bool AudioPrepare(AudioDevice* device, AudioBlock* block);
bool AudioUnprepare(AudioDevice* device, AudioBlock* block);
bool AudioQueue(AudioDevice* device, AudioBlock* block);
// Stops playing and hands back every queued block as done, without calling
// back. When it returns, no callback is running or will run for these blocks.
bool AudioReset(AudioDevice* device);
// Closes the device and ends its thread; refused while blocks are queued.
bool AudioClose(AudioDevice* device);

// The device volume word. False when there is no output to ask.
bool AudioGetVolume(uint32_t& volume);
bool AudioSetVolume(uint32_t volume);

// Raises the calling thread to the highest priority that it may have (for
// the mixing thread); does nothing on the simulated clock.
void RaiseAudioThreadPriority();

}  // namespace vok::platform

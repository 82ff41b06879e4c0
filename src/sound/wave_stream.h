// WaveStream: the streamed, software-mixed player of all music, voice and
// effects. Four channels stream WAV files from disk; the buffer-done
// callback of the wave output mixes them into the next 200 ms block of a
// 44,100 Hz 16-bit stereo stream and queues it again, four blocks always
// queued. The script thread issues commands; start-up and shutdown run on
// the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/audio.h"
#include "platform/files.h"

namespace vok::sound {

// The command numbers; a channel's state has the same number. The names
// are the system's own.
// NOLINTBEGIN(readability-identifier-naming)
constexpr int32_t WAVE_PLAY = 1;
constexpr int32_t WAVE_PAUSE = 2;
constexpr int32_t WAVE_STOP = 3;
constexpr int32_t WAVE_FADE_IN = 4;
constexpr int32_t WAVE_FADE_OUT = 5;
// NOLINTEND(readability-identifier-naming)

constexpr int kWaveChannelCount = 4;
constexpr int kWaveBlockBytes = 35280;  // 8,820 frames = 17,640 samples = 200 ms
constexpr int kWaveBlockSamples = kWaveBlockBytes / 2;
constexpr int kWaveNameSize = 200;
constexpr int kWavePathMax = 255;              // bytes of a resolved path
constexpr int kWaveDirectoryMax = 100;         // bytes of the wave directory
constexpr int kWaveDataOffset = 44;            // sample data from here to the end of the file
constexpr int kWaveFormatOffset = 20;          // the 16-byte format block
constexpr int kLoopWrapRegister = 996;         // set to 100 when a looping file wraps
constexpr int32_t kRunning = 2, kClosing = 1;  // the run flag

// Bytes 20-35 of a WAV file. Only the channel count and the rate are used.
struct WaveFormatBlock {
  uint16_t formatTag;
  uint16_t channelCount;
  uint32_t sampleRate;
  uint32_t byteRate;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};
static_assert(sizeof(WaveFormatBlock) == 16);

// One channel. The words are shared with the device thread; the file, the
// name and the decode buffer change only under WaveStream::lock.
struct WaveChannel {
  std::atomic<int32_t> active{0};
  std::unique_ptr<platform::File> file;
  char name[kWaveNameSize] = {};
  int16_t* decodeBuffer = nullptr;  // the next block to mix, in the output format
  std::atomic<int32_t> state{WAVE_STOP};
  std::atomic<int32_t> loop{0};
  std::atomic<int32_t> volume{0};  // percent, not clamped
  std::atomic<int32_t> fadeCounter{0};
  std::atomic<int32_t> fadeStep{0};
  std::atomic<int32_t> elapsed{0};    // ms advanced since the start
  std::atomic<int32_t> loopStart{0};  // byte offset into the sample data
  WaveFormatBlock format{};
};

struct WaveStream {
  platform::AudioDevice* device = nullptr;  // null while closed
  uint32_t savedDeviceVolume = 0;           // read at initialisation, restored at close
  bool savedDeviceVolumeKnown = false;
  std::atomic<int32_t> masterVolume{0};
  std::atomic<int32_t> runFlag{kRunning};
  std::atomic<int32_t> priorityRaised{0};
  platform::AudioBlock* headers[4] = {};  // each owns one block of kWaveBlockBytes
  WaveChannel channels[kWaveChannelCount];
  // Orders the commands with the callback beside the fixed waits: whoever
  // touches a channel's file, name or decode buffer holds it, and nobody
  // sleeps while holding it.
  std::mutex lock;
  char waveDirectory[kWaveDirectoryMax + 1] = {};
};
WaveStream& Wave();

// Start-up (main thread, before the script thread exists): allocates the
// blocks and buffers, remembers the device volume and opens the device.
// 1 on success; 0 when memory cannot be had or no device takes the stream
// (the buffers then stay, commands still work, nothing is heard).
int WaveInit();
// Opens the first output device that takes the stream and queues the four
// blocks of silence; 0 if a device is already open or on failure.
int WaveOpenDevice();
// command: WAVE_PLAY, WAVE_PAUSE, WAVE_STOP, WAVE_FADE_IN, WAVE_FADE_OUT.
// name: bytes in the script's code page; "B..."/"b..." names are opened
// relative to the current directory, all others in the wave directory; null
// counts as empty. loop: nonzero to continue at loopStart (bytes into the
// sample data) when the file ends. fadeSeconds: a fade lasts 5 x that many
// blocks. 1 on success, 0 on failure. The fixed waits happen on the caller's
// thread: a play takes 612 ms, most other commands 400 ms.
int WaveCommand(const char* name, int32_t channel, int32_t command, int32_t fadeSeconds,
                int32_t volume, int32_t loopStart, int32_t loop);
// Stops one channel at once (closing its file and waiting 400 ms if one was
// open); always 1.
int WaveStopChannel(int32_t channel);
int WaveGetElapsed(int32_t channel);
int WaveGetState(int32_t channel);
// value 0..65,535, applied to both sides of the device; remembered.
// 1 when the device took it.
int WaveSetMasterVolume(int32_t value);
int WaveGetMasterVolume();
// Resets and closes the device, restoring its volume; 1 also when none is open.
int WaveCloseDevice();
// Stops everything, closes the device and frees all memory; always 1.
int WaveShutdown();

// The wave directory that other names are put behind ("%s%s"), for example
// "wave\\". At most 100 bytes are kept; 0 when it had to be cut.
int WaveSetDirectory(std::string_view directory);

// Turns the raw bytes at the start of `buffer` (bytesRead of them, read from
// `file`) into one output block in place, and moves the file back over the
// bytes that were read beyond what one output block consumes. 0 when the
// temporary block cannot be had (reported; the buffer is left as read).
int WaveConvertBlock(platform::File* file, uint8_t* buffer, int channelCount, int sampleRate,
                     int bytesRead);
// The buffer-done callback of the device.
void WaveDoneCallback(platform::AudioDevice* device, platform::AudioBlock* block, void* user);
// Steps 3 and 4 of the callback: silence, then every active channel mixed
// into `block` (kWaveBlockBytes) and advanced. Takes the lock itself.
void WaveMixBlock(uint8_t* block);

// File bytes that one output block consumes for a format: 35,280 for
// 44,100 Hz stereo down to 8,820 for 22,050 Hz mono.
int WaveBytesPerBlock(int channelCount, int sampleRate);

}  // namespace vok::sound

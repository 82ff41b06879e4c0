// The start-up that the fuzz targets playing a game share: the simulated
// clock, a temporary game directory of their own (removed at exit) as the
// current directory, the headless backend, the canvases, the text fonts and
// the sound player without a device. The game directory.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "sound/wave_stream.h"
#include "work_dir.h"

namespace vok::fuzz {

inline std::filesystem::path StartHeadlessGame(const char* name) {
  static std::filesystem::path dir;
  platform::InitClock(true, 1000);
  // In memory where the machine has it: the targets write and read the
  // save file, and flush it, every run.
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
  dir = fuzz::OwnWorkDir(base, name);
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  // Loose files, the save file and the pack are looked for here (none).
  platform::SetCurrentDir(dir.string());
  if (!platform::SelectBackend("headless", {})) std::abort();
  graphics::AllocateCanvases();
  int failed = 0;
  graphics::CreateTextFonts(failed);
  platform::CloseAudioBackend();
  sound::WaveInit();  // no device: nothing is mixed unless asked
  return dir;
}

}  // namespace vok::fuzz

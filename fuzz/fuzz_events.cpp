// Events files from anywhere: parsed as --events parses them, then
// delivered by the main loop to the program's own window procedure on the
// simulated clock for a few virtual seconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/input.h"
#include "graphics/canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "shell/window_proc.h"
#include "work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

fs::path gDir;
std::string gEvents;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = fuzz::OwnWorkDir(fs::temp_directory_path(), "vok_fuzz_events");
  fs::create_directories(gDir);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  gEvents = (gDir / "events.txt").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::WriteWholeFile(gEvents,
                                std::string_view(reinterpret_cast<const char*>(data), size))) {
    std::abort();
  }
  platform::InitClock(true, 0);  // each file from the program's start
  core::ResetInput();
  core::QuitRequested().store(0);
  platform::AutomationOptions options;
  options.eventsFile = gEvents;
  if (!platform::SelectBackend("headless", options)) return 0;
  if (!graphics::ProgramCanvases().storage) graphics::AllocateCanvases();
  if (!platform::CreateMainWindow("fuzz", shell::MainWindowProc)) std::abort();
  // The main loop's passes, 5 ms apart, until the window is gone.
  for (int pass = 0; pass < 2000; ++pass) {
    platform::ReadKeyboardState();
    platform::Message msg;
    if (platform::PeekMessage(msg)) {
      if (msg.id == platform::MsgId::Quit) break;
      platform::DispatchMessage(msg);
    }
    platform::SleepMs(5);
  }
  return 0;
}

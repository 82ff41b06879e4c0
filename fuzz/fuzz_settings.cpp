// RUMO.INI from anywhere: the profile reader on every key the program asks
// for, the game's settings (keys, title, comment lines) and start-up's
// installation steps (the mode, the data directory made current, the wave
// directory), from a file written here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/report.h"
#include "platform/files.h"
#include "platform/player_config.h"
#include "platform/profile.h"
#include "resources/builtin.h"
#include "shell/startup.h"
#include "work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

fs::path gDir;
std::string gIni;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = fuzz::OwnWorkDir(fs::temp_directory_path(), "vok_fuzz_settings");
  fs::create_directories(gDir / "game" / "wave");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  gIni = (gDir / "game" / "RUMO.INI").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::WriteWholeFile(gIni,
                                std::string_view(reinterpret_cast<const char*>(data), size))) {
    std::abort();
  }
  const resources::GameSettings defaults = resources::Settings();
  if (shell::FindSettingsFile((gDir / "game").string()) != gIni) std::abort();
  if (shell::ReadGameSettings(gIni) == 0) std::abort();  // the file was just written
  for (const char* key : {"INSTMODE", "EXEFILE", "WAVFILE", "SCRIPTKEY", "SAVEKEY", "TITLE"})
    platform::GetProfileString(gIni, "INST_DAT", key);
  platform::GetProfileString(gIni, "vok", "messages");
  // The data directory may be anywhere the file says; nothing is written there.
  shell::SettleInstallation(gIni);
  platform::SetCurrentDir(gDir.string());
  resources::Settings() = defaults;
  return 0;
}

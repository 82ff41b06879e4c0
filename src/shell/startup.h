// The program's entry: start-up sequence, main loop and exit code.
#pragma once
#include <string>

namespace vok::shell {

// The steps of start-up that other subsystems provide, in the order they
// run. Filled by the executable before RunProgram; a null step counts as
// success.
// The pack and the script are read before the save file, so that a data
// directory that holds no game ends start-up before any save file there is
// read, created, moved aside or backed up.
struct StartupSteps {
  int (*openPack)() = nullptr;      // 1 index read and pack open
  int (*readScript)() = nullptr;    // 1 script.chs read
  int (*loadSaveFile)() = nullptr;  // 1 loaded or created
  void (*setWaveDirectory)(const std::string& dir) = nullptr;
  int (*initWaveOutput)() = nullptr;  // 1 ready
  void (*applyMasterVolume)() = nullptr;
  int (*loadScript)() = nullptr;  // 1 the script (read by readScript when set) running
};
StartupSteps& Startup();

// RUMO.INI in gameDir, then in the user's configuration directory; "" when
// neither has one.
std::string FindSettingsFile(const std::string& gameDir);

// Reads SCRIPTKEY, SAVEKEY and TITLE of the settings file into the game's
// settings (missing keys keep their defaults). 0 when the file is there but
// cannot be read, after "无法读取设置文件\nPATH\nREASON" (taken as empty, it
// would give the default keys, and with them a save file of the game's own
// key found damaged and moved aside): start-up must end.
int ReadGameSettings(const std::string& iniPath);

// The first steps of start-up on the settings file: the installation mode, the
// data directory made current, the wave directory handed to the player.
// 0, after the step's report, when start-up must end.
int SettleInstallation(const std::string& iniPath);

// Runs the program on the settings file: 0 when start-up fails or another
// copy runs, 1 after a normal end.
int RunProgram(const std::string& iniPath);
// One pass of the main loop: the keyboard state, fast-forward, and at most
// one message taken and dispatched. False once the quit message has come
// (exitCode is then 1). The pause between passes is the loop's.
bool RunOnePass(int& exitCode);

// The wave directory handed to the player.
const std::string& WaveDirectory();

}  // namespace vok::shell

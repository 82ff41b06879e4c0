// The program's entry: start-up sequence, main loop and exit code.
#pragma once
#include <string>

namespace vok::shell {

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
// copy runs, 1 after a normal end. saveDirOption is --save-dir ("" when not
// given); it is weighed against the player's settings when the save file is
// read, in the data directory.
int RunProgram(const std::string& iniPath, const std::string& saveDirOption = "");
// One pass of the main loop: the keyboard state, fast-forward, and at most
// one message taken and dispatched. False once the quit message has come
// (exitCode is then 1). The pause between passes is the loop's.
bool RunOnePass(int& exitCode);

// The wave directory handed to the player.
const std::string& WaveDirectory();
// The absolute path of the save file start-up chose; "" until then.
const std::string& ChosenSaveFile();

}  // namespace vok::shell

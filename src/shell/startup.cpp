#include "shell/startup.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/pack.h"
#include "core/input.h"
#include "core/report.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/profile.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "save/save_file.h"
#include "screens/console.h"
#include "script/explore.h"
#include "script/loader.h"
#include "script/read_skip.h"
#include "script/reload.h"
#include "script/warp.h"
#include "shell/main_window.h"
#include "shell/window_proc.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::shell {

namespace {

std::string gWaveDirectory;
std::string gSaveFile;
// Where vok started (a relative save-dir of the player's is taken from
// there) and --save-dir.
std::string gStartDir;
std::string gSaveDirOption;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Setting(const std::string& ini, const char* key) {
  return platform::GetProfileString(ini, "INST_DAT", key);
}

// A fixed-size settings buffer: the value cut to what the buffer holds.
std::string Bounded(std::string value, size_t capacity) {
  if (value.size() > capacity - 1) value.resize(capacity - 1);
  return value;
}

bool IsAbsolute(const std::string& p) { return !p.empty() && (p[0] == '/' || p[0] == '\\'); }

}  // namespace

const std::string& WaveDirectory() { return gWaveDirectory; }
const std::string& ChosenSaveFile() { return gSaveFile; }

std::string FindSettingsFile(const std::string& gameDir) {
  std::string dir = gameDir.empty() ? "." : gameDir;
  // Only a regular file is a settings file: a FIFO or a directory by that
  // name is no game.
  std::string inGame = platform::ResolveExisting(dir + "/RUMO.INI");
  if (!inGame.empty() && platform::IsRegularFile(inGame)) return inGame;
  std::string config = platform::UserConfigDir();
  if (config.empty()) return "";
  std::string inConfig = platform::ResolveExisting(config + "/RUMO.INI");
  return platform::IsRegularFile(inConfig) ? inConfig : "";
}

int ReadGameSettings(const std::string& iniPath) {
  core::SetReportCaption(resources::Settings().title);
  std::string text;
  if (!platform::ReadRegularFile(iniPath, text)) {
    const std::string why = platform::ErrorText(errno), path = platform::AbsolutePath(iniPath);
    core::ReportError("无法读取设置文件\n" + path + "\n" + why);
    return 0;
  }
  resources::GameSettings& s = resources::Settings();
  std::string v = Setting(iniPath, "SCRIPTKEY");
  if (!v.empty()) s.scriptKey = v;
  v = Setting(iniPath, "SAVEKEY");
  if (!v.empty()) s.saveKey = v;
  v = Setting(iniPath, "TITLE");
  if (!v.empty()) s.title = v;
  core::SetReportCaption(s.title);
  v = Setting(iniPath, "TITLELINE");
  if (!v.empty()) s.titleLine = v;
  s.replayLockedPiece = Bounded(Setting(iniPath, "REPLAYLOCKED"), 16) == "1";
  resources::LoadCommentLineSettings(iniPath);
  return 1;
}

namespace {

// Where the game's files lie, from the settings file.
struct Installation {
  std::string iniDir;  // absolute, because the current directory changes
  int instMode = 0;
};

// INSTMODE is 0 (the game directory is the installation medium) or 1.
bool ReadInstallation(const std::string& iniPath, Installation& inst) {
  std::error_code absError;
  inst.iniDir =
      std::filesystem::absolute(DirectoryOf(iniPath), absError).lexically_normal().string();
  inst.instMode = std::atoi(Bounded(Setting(iniPath, "INSTMODE"), 256).c_str());
  if (inst.instMode != 0 && inst.instMode != 1) {
    core::ReportError("游戏未安装\n或文件已损坏\n请重新安装");
    return false;
  }
  return true;
}

// A relative EXEFILE is relative to the settings file's directory; an
// empty one is that directory itself.
bool EnterDataDirectory(const std::string& iniPath, const Installation& inst) {
  std::string exeFile = Bounded(Setting(iniPath, "EXEFILE"), 100);
  for (char& c : exeFile) {
    if (c == '\\') c = '/';
  }
  std::string exeDir =
      exeFile.empty() ? inst.iniDir : (IsAbsolute(exeFile) ? exeFile : inst.iniDir + "/" + exeFile);
  // A data directory that cannot be entered ends start-up here: going on
  // from the directory we were started in would play, and save over,
  // whatever game lies there.
  if (!platform::SetCurrentDir(exeDir)) {
    core::ReportError("无法进入数据目录\n" + exeDir);
    return false;
  }
  return true;
}

// With INSTMODE 0 the installation medium is the game directory.
void SetUpWaveDirectory(const std::string& iniPath, const Installation& inst) {
  if (inst.instMode == 1) {
    gWaveDirectory = Bounded(Setting(iniPath, "WAVFILE"), 100);
  } else {
    // Relative to the data directory where it can be, so that it stays
    // within the player's 100 bytes.
    std::error_code ec;
    std::filesystem::path rel =
        std::filesystem::relative(inst.iniDir, std::filesystem::current_path(ec), ec);
    std::string r = ec ? std::string() : rel.generic_string();
    gWaveDirectory = (ec || r == ".") ? std::string("wave\\") : r + "/wave/";
  }
  sound::WaveSetDirectory(gWaveDirectory);
}

// Settles where saves go, in the data directory, then reads the save file.
int LoadSaveFile() {
  gSaveFile = save::ChooseSaveDirectory(gSaveDirOption, resources::Settings().title, gStartDir);
  platform::SetGameDataDirectory(platform::GameDataDirectory::Save, save::SaveDirectory());
  return save::LoadSaveFile();
}

// The window, the pack, the script file, the save file, the sound output
// and the script thread, in that order; each failure but the sound's is
// reported and ends start-up. The save file comes after the game's own
// files: a start-up that fails on them leaves every file as it was.
bool OpenGame(const std::string& title) {
  if (!CreateMainWindow(title)) {
    core::ReportError("无法创建窗口");
    return false;
  }
  if (archive::OpenPack() == 0) {
    core::ReportError("无法初始化文件包控制");
    return false;
  }
  if (script::ReadScript() == 0) {
    core::ReportError("脚本初始化失败");
    return false;
  }
  if (LoadSaveFile() == 0) {
    core::ReportError("无法控制存档数据");
    return false;
  }
  script::LoadPagesRead();  // read.dat, beside the save file
  // The one failure the program survives: it then runs silent.
  if (sound::WaveInit() == 0) {
    core::ReportError("Ｗａｖｅ初始化失败\n将不使用Ｗａｖｅ");
    state::SystemData& sd = state::Store().systemData;
    sd.MusicOn = 0;
    sd.VoiceOn = 0;
    sd.EffectsOn = 0;
    sd.MasterVolume = 65536;
  }
  sound::WaveSetMasterVolume(state::Store().systemData.MasterVolume);
  if (script::StartScript() == 0) {
    core::ReportError("脚本初始化失败");
    return false;
  }
  return true;
}

// Raised priority, and the window shown on top.
void ShowMainWindow() {
  platform::SetProcessPriority(1);
  platform::BringToTop();
  platform::ShowWindow(platform::ShowCmd::Show);
  platform::UpdateWindow();
}

// Full screen on a screen 640 wide; otherwise the display mode of the
// saved Windowed word, applied by the window procedure.
void ChooseDisplayMode() {
  if (platform::ScreenWidth() <= 640) {
    platform::SetWindowStyle(platform::WindowStyle::Popup);
    platform::ShowWindow(platform::ShowCmd::Show);
    platform::UpdateWindow();
    state::Windowed().store(0);
    platform::PostMessage(platform::MsgId::DisplayChange);
  } else if (state::Windowed().load() == 1) {
    platform::PostMessage(platform::MsgId::DisplayChange);
  } else {
    state::Windowed().store(1);
    platform::PostMessage(platform::MsgId::User);
  }
}

// Start-up is over: input counts from here on.
void EndStartUp() {
  platform::ShowWindow(platform::ShowCmd::Show);
  platform::UpdateWindow();
  core::Input().startingUp = 0;
  platform::BringToTop();
  platform::ShowWindow(platform::ShowCmd::Show);
  platform::UpdateWindow();
}

}  // namespace

int SettleInstallation(const std::string& iniPath) {
  Installation inst;
  if (!ReadInstallation(iniPath, inst) || !EnterDataDirectory(iniPath, inst)) return 0;
  SetUpWaveDirectory(iniPath, inst);
  return 1;
}

int RunProgram(const std::string& iniPath, const std::string& saveDirOption) {
  gStartDir = platform::CurrentDir();
  gSaveDirOption = saveDirOption;
  const std::string title = resources::Settings().title;
  // One copy at a time; a second one ends at once, naming the lock it found held.
  // The explorer's runs play side by side, each with a save folder of its own.
  if (!script::Exploring() && !platform::AcquireInstanceLock(title)) return 0;
  core::Input().startingUp = 1;
  if (!SettleInstallation(iniPath)) return 0;
  if (!OpenGame(title)) return 0;
  ShowMainWindow();
  ChooseDisplayMode();
  EndStartUp();
  // The main loop: at most one message a pass, then 5 ms, in a loop
  // that the backend runs.
  int exitCode = 0;
  platform::RunMainLoop([](void* code) { return RunOnePass(*static_cast<int*>(code)); }, &exitCode,
                        5);
  return exitCode;
}

bool RunOnePass(int& exitCode) {
  platform::ReadKeyboardState();
  core::InputState& in = core::Input();
  // A warp, or the explorer, runs fast-forwarded all the way.
  bool skip = (platform::ControlKeyDown() || in.autoSkip == 1 || script::Warping() ||
               script::Exploring()) &&
              in.closing != 1 && in.startingUp == 0;
  in.skipActive = skip ? 1 : 0;
  in.skipInputsSeen = core::SkipInputs(in);
  script::WatchPass();
  screens::ConsolePass();
  platform::Message msg;
  if (platform::PeekMessage(msg)) {
    if (msg.id == platform::MsgId::Quit) {
      exitCode = 1;
      return false;
    }
    platform::DispatchMessage(msg);
  }
  return true;
}

}  // namespace vok::shell

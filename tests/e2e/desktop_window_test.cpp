// The game in a real window, each test on an X display of its own (Xvfb),
// driven with xdotool and looked at with ImageMagick's `import`: scaled
// pointer positions, the display-mode keys, the program's own dialogs, the
// window gone at once on quitting, its size kept, automated runs that end
// by themselves, and menus worked by a game controller (SDL's virtual
// controller, made by the program for its events file). Skipped where Xvfb
// or xdotool is missing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "archive/bmp_write.h"
#include "e2e/e2e_support.h"
#include "e2e/json_lite.h"
#include "e2e/picture_support.h"
#include "e2e/spawn_support.h"
#include "formats/image_io.h"
#include "platform/picture_view.h"

namespace vok::test {
namespace {

using namespace std::chrono_literals;

// Polls until `done` holds or `limit` passes: what a window shows comes in
// its own time, later on a busy machine. The last answer.
template <class F>
bool Eventually(F done, std::chrono::milliseconds limit = 10000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(100ms);
  }
}

bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of the test's own, so that windows of tests run at once never
// share a screen.
class OwnDisplay {
 public:
  OwnDisplay(int w, int h, const std::string& errFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    // Without -noreset the server starts over each time its last client
    // leaves, and refuses whoever connects meanwhile: the next game, or
    // xdotool, would find no display.
    server_ = std::make_unique<Spawned>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                 "0", screen, "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{}, errFile);
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 60000) > 0) {  // a loaded machine can take a while
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnDisplay() {
    if (server_) server_->Signal(SIGTERM);
    if (server_) server_->Wait(3000);
  }
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<Spawned> server_;
  std::string name_;
};

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("import")) {
      GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    }
    display_ = std::make_unique<OwnDisplay>(screenW_, screenH_, (game_ / "xvfb.err").string());
    ASSERT_FALSE(display_->Name().empty()) << ReadFileText(game_ / "xvfb.err");
    game_.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    Picture(640, 480, 40, 30, 20).Save(game_ / "nowload.bmp");
    for (const char* d : {"home", "config", "data", "state", "cache", "runtime"}) {
      fs::create_directories(game_ / d);
    }
  }
  // The script, and (unless told otherwise) the save file made by a first
  // headless run, so that its box does not come up in the window.
  void Compile(const std::string& script, bool makeSaveFile = true) {
    RunResult c = game_.CompileScript(script);
    ASSERT_EQ(c.exitCode, 0) << c.err;
    if (makeSaveFile) {
      ASSERT_EQ(game_.RunVok("--stop-at 100", "first").exitCode, 1);
    }
  }
  // The window, once start-up has fitted and centred it.
  std::string WaitForSettledWindow() const {
    std::string id = WaitForWindow();
    std::this_thread::sleep_for(2500ms);
    return id;
  }
  std::vector<std::string> Env(bool systemDialogs = true) const {
    auto at = [&](const char* d) { return (game_ / d).string(); };
    std::vector<std::string> env = {
        "DISPLAY=" + display_->Name(),      "HOME=" + at("home"),
        "XDG_CONFIG_HOME=" + at("config"),  "XDG_DATA_HOME=" + at("data"),
        "XDG_STATE_HOME=" + at("state"),    "XDG_CACHE_HOME=" + at("cache"),
        "XDG_RUNTIME_DIR=" + at("runtime"), "SDL_AUDIODRIVER=dummy"};
    if (!systemDialogs) env.push_back("VOK_SYSTEM_DIALOGS=0");
    return env;
  }
  std::unique_ptr<Spawned> Start(const std::vector<std::string>& options,
                                 bool systemDialogs = true) {
    std::vector<std::string> argv = {VokPath(), "--dump-state", (game_ / "state.json").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(game_.Path().string());
    return std::make_unique<Spawned>(argv, Env(systemDialogs), (game_ / "vok.err").string());
  }
  // A command on the test's display; its standard output.
  std::string X(const std::string& command) const {
    std::string cmd = "DISPLAY=" + display_->Name() + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      pclose(p);
    }
    return out;
  }
  // The window of the game, once it is on the screen ("" after 10 s).
  std::string WaitForWindow() const {
    for (int i = 0; i < 100; ++i) {
      std::string id = X("xdotool search --onlyvisible --name " + Quote(game_.Title()));
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(100ms);
    }
    return "";
  }
  bool WindowVisible() const {
    return !X("xdotool search --onlyvisible --name " + Quote(game_.Title())).empty();
  }
  Geometry WindowGeometry(const std::string& id) const {
    Geometry g;
    std::istringstream lines(X("xdotool getwindowgeometry --shell " + id));
    for (std::string line; std::getline(lines, line);) {
      auto value = [&](const char* key, int& out) {
        if (line.rfind(key, 0) == 0) out = std::atoi(line.c_str() + std::strlen(key));
      };
      value("X=", g.x);
      value("Y=", g.y);
      value("WIDTH=", g.w);
      value("HEIGHT=", g.h);
    }
    return g;
  }
  // The whole screen, top-down rows of RGB.
  struct Shot {
    std::vector<uint8_t> px;  // bottom-up BGR, as ReadPng gives
    int w = 0, h = 0;
    std::array<int, 3> At(int x, int y) const {
      const uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
      return {p[2], p[1], p[0]};
    }
  };
  Shot Screenshot() const {
    Shot s;
    const std::string path = (game_ / "screen.png").string();
    X("import -window root " + Quote(path));
    formats::ReadPng(path, s.px, s.w, s.h);
    return s;
  }
  void Key(const std::string& key) const { X("xdotool key " + key); }
  // The centre of picture pixel (px, py) in a window at g.
  static std::pair<int, int> OnScreen(const Geometry& g, int px, int py) {
    platform::view::ViewRect r = platform::view::ScaledPicture(g.w, g.h);
    return {g.x + r.x + static_cast<int>((2 * int64_t{px} + 1) * r.w / 1280),
            g.y + r.y + static_cast<int>((2 * int64_t{py} + 1) * r.h / 960)};
  }
  void MoveTo(const Geometry& g, int px, int py) const {
    auto [x, y] = OnScreen(g, px, py);
    X("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  }
  Json State() const { return Json::Parse(ReadFileText(game_ / "state.json")); }
  std::string Err() const { return ReadFileText(game_ / "vok.err"); }

  int screenW_ = 1024, screenH_ = 768;
  GameDir game_;
  std::unique_ptr<OwnDisplay> display_;
};

// The processes of the program whose parent is this test. With the test as
// the subreaper of what it starts, a process that a game leaves behind
// when it ends comes back to the test and is found here. Those found are
// ended (they are the test's own).
std::vector<pid_t> ProgramsLeftBehind() {
  std::vector<pid_t> found;
  std::error_code ec;
  const fs::path vok = fs::canonical(VokPath(), ec);
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    // "PID (COMM) STATE PPID ..."; COMM may hold spaces and parentheses.
    const std::string stat = ReadFileText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid != getpid()) continue;
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
    const bool program = !linkError && exe == vok;
    // A zombie has no executable left to read: one of the program's is
    // only taken back.
    if (state == 'Z' && stat.find("(vok)") != std::string::npos) waitpid(pid, nullptr, WNOHANG);
    if (!program) continue;
    found.push_back(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return found;
}

// The pointer follows the window's own motion, and a click at the centre of
// a scaled picture pixel hits that pixel: MC's 2x2 rectangle at (100, 56)
// takes only pixel (101, 57).
const char kPointerScript[] =
    "&初期設定&\n&a&\nMGP(R1,R2)\nMC(100,56,2,2,hit)\nSTW(10)\nSJ(a)\n"
    "&hit&\nRIC(R7,+,1)\nSJ(a)\n%\n&Ｈシーントップ&\n";

class DesktopWindowLarge : public DesktopWindow {
 protected:
  DesktopWindowLarge() {
    screenW_ = 2048;
    screenH_ = 1536;
  }
};

TEST_F(DesktopWindowLarge, PointerAndClicksMapToPicturePixelsAtEveryScale) {
  Compile(kPointerScript);
  struct Case {
    int scale;
    int resizeW, resizeH;  // 0: as opened
  } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1000, 700}, {2, 1500, 1100}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + ", resized to " + std::to_string(c.resizeW));
    auto vok = Start({"--scale", std::to_string(c.scale)});
    std::string id = WaitForSettledWindow();
    ASSERT_FALSE(id.empty()) << Err() << ReadFileText(game_ / "xvfb.err");
    if (c.resizeW > 0) {
      X("xdotool windowsize " + id + " " + std::to_string(c.resizeW) + " " +
        std::to_string(c.resizeH));
      std::this_thread::sleep_for(500ms);
    }
    const Geometry g = WindowGeometry(id);
    if (c.resizeW == 0) {
      EXPECT_EQ(g.w, 640 * c.scale);
      EXPECT_EQ(g.h, 480 * c.scale);
    }
    // The game reads the pointer every 10 ms; the pauses leave a busy
    // machine time to deliver each event before the next.
    MoveTo(g, 101, 57);
    std::this_thread::sleep_for(500ms);
    X("xdotool click 1");
    std::this_thread::sleep_for(800ms);
    MoveTo(g, 300, 200);
    std::this_thread::sleep_for(1000ms);
    vok->Signal(SIGTERM);
    ASSERT_EQ(vok->Wait(15000), 1) << Err();
    Json state = State();
    const auto& r = state["SceneState"]["registers"];
    EXPECT_EQ(r[7].Int(), 1) << "scale " << c.scale << " " << g.w << "x" << g.h;
    EXPECT_EQ(r[1].Int(), 301) << "scale " << c.scale << " " << g.w << "x" << g.h;
    EXPECT_EQ(r[2].Int(), 201) << "scale " << c.scale << " " << g.w << "x" << g.h;
  }
}

TEST_F(DesktopWindow, DisplayModeKeysSwitchToFullScreenAndBackWithoutAClick) {
  Compile("&初期設定&\nMW()\nRIC(R1,=,1)\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  for (const char* key : {"alt+Return", "F11"}) {
    auto vok = Start({});
    std::string id = WaitForSettledWindow();
    ASSERT_FALSE(id.empty()) << Err() << ReadFileText(game_ / "xvfb.err");
    Key(key);
    std::this_thread::sleep_for(2500ms);
    Geometry full = WindowGeometry(id);
    EXPECT_EQ(full.w, screenW_) << key;
    EXPECT_EQ(full.h, screenH_) << key;
    Key(key);
    std::this_thread::sleep_for(2500ms);
    Geometry back = WindowGeometry(id);
    EXPECT_EQ(back.w, 640) << key;
    EXPECT_EQ(back.h, 480) << key;
    vok->Signal(SIGTERM);
    ASSERT_EQ(vok->Wait(15000), 1) << Err();
    Json state = State();
    // The key is no Enter: the click wait still waits.
    EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 0) << key;
    EXPECT_EQ(state["SystemData"]["Windowed"].Int(), 1) << key;
  }
}

// Ctrl+C in a real window: the page reaches the desktop's clipboard as
// UTF-8 (read back with xclip while the game still owns it; that check is
// skipped without xclip), and the same text goes to the clipboard log.
TEST_F(DesktopWindow, CtrlCPutsThePageOnTheDesktopsClipboard) {
  // Ctrl skips: the wait ends as it is pressed, and the next page stays empty.
  Compile("&初期設定&\nCP(雨停了。)\nCW(2)\n&a&\nSTW(100)\nSJ(a)\n%\n&Ｈシーントップ&\n");
  const fs::path log = game_ / "copied.txt";
  auto vok = Start({"--clipboard-log", log.string()});
  std::string id = WaitForSettledWindow();
  ASSERT_FALSE(id.empty()) << Err() << ReadFileText(game_ / "xvfb.err");
  Key("ctrl+c");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(ReadFileText(log), "雨停了。\n");
  if (Have("xclip")) {
    EXPECT_EQ(X("timeout 10 xclip -selection clipboard -o"), "雨停了。");
  }
  vok->Signal(SIGTERM);
  ASSERT_EQ(vok->Wait(15000), 1) << Err();
  EXPECT_EQ(Err().find("clipboard"), std::string::npos) << Err();
}

class OwnDialog : public DesktopWindow {
 protected:
  // The buttons of the program's own dialog: the runs of the button face's
  // colour on the first line that has them, left to right (x centre, y).
  std::vector<std::pair<int, int>> Buttons(const Shot& s) const {
    const std::array<int, 3> face = {214, 214, 214};
    int first = -1;
    for (int y = 0; y < s.h; ++y) {
      std::vector<std::pair<int, int>> runs;
      int start = -1;
      for (int x = 0; x <= s.w; ++x) {
        const bool in = x < s.w && s.At(x, y) == face;
        if (in && start < 0) start = x;
        if (!in && start >= 0) {
          if (x - start >= 40) runs.push_back({(start + x) / 2, y + 6});
          start = -1;
        }
      }
      if (runs.empty()) continue;
      // A few lines lower, below the thicker frame of the default button.
      if (first < 0) {
        first = y;
        y += 2;
        continue;
      }
      return runs;
    }
    return {};
  }
  // The caption bar's colour somewhere on the screen.
  static bool HasCaptionBar(const Shot& s) {
    for (int y = 0; y < s.h; y += 2) {
      for (int x = 0; x < s.w; x += 2) {
        if (s.At(x, y) == std::array<int, 3>{44, 66, 120}) return true;
      }
    }
    return false;
  }
  void Click(std::pair<int, int> at) const {
    X("xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) +
      " click 1");
  }
};

TEST_F(OwnDialog, DrawnInTheWindowWhenTheSystemBoxFailsAndAnsweredByKeyAndClick) {
  Compile("&初期設定&\nRIC(R3,=,5)\nSTW(100000)\n%\n&Ｈシーントップ&\n", false);
  auto vok = Start({}, false);
  ASSERT_FALSE(WaitForWindow().empty()) << Err();
  // No Save.sav yet: the box that says one is being made comes first.
  Shot s;
  ASSERT_TRUE(Eventually([&] { return Buttons(s = Screenshot()).size() == 1; })) << Err();
  ASSERT_TRUE(HasCaptionBar(s)) << Err();
  std::vector<std::pair<int, int>> ok = Buttons(s);
  Click(ok[0]);
  SCOPED_TRACE("OK at " + std::to_string(ok[0].first) + "," + std::to_string(ok[0].second));
  EXPECT_TRUE(Eventually([&] { return !HasCaptionBar(Screenshot()); }))
      << "the OK box is still there";
  // Escape asks; Escape answers no.
  Key("Escape");
  ASSERT_TRUE(Eventually([&] { return Buttons(s = Screenshot()).size() == 2; }));
  EXPECT_TRUE(HasCaptionBar(s));
  Key("Escape");
  EXPECT_TRUE(Eventually([&] { return !HasCaptionBar(Screenshot()); }));
  EXPECT_TRUE(vok->Running());
  // Asked again; a click on yes quits, and the window goes at once.
  Key("Escape");
  std::vector<std::pair<int, int>> yesNo;
  ASSERT_TRUE(Eventually([&] { return (yesNo = Buttons(Screenshot())).size() == 2; }));
  Click(yesNo[0]);
  // Hidden well before the shutdown's 4.5 s of pauses are over.
  EXPECT_TRUE(Eventually([&] { return !WindowVisible(); }, 2000ms))
      << "the window waits for the shutdown";
  EXPECT_TRUE(vok->Running());  // the shutdown's pauses, with no window
  ASSERT_EQ(vok->Wait(15000), 1) << Err();
  EXPECT_EQ(State()["SceneState"]["registers"][3].Int(), 5);
  EXPECT_TRUE(fs::exists(game_ / "Save.sav"));
}

TEST_F(OwnDialog, EnterAnswersYesAndASignalEndsAnOpenDialog) {
  Compile("&初期設定&\nSTW(100000)\n%\n&Ｈシーントップ&\n", false);
  {
    auto vok = Start({}, false);
    ASSERT_FALSE(WaitForWindow().empty()) << Err();
    ASSERT_TRUE(Eventually([&] { return HasCaptionBar(Screenshot()); }));  // the save file's box
    // A quit signal while a box is up: no SIGKILL needed.
    vok->Signal(SIGTERM);
    ASSERT_EQ(vok->Wait(15000), 1) << Err();
  }
  auto vok = Start({}, false);
  ASSERT_FALSE(WaitForWindow().empty()) << Err();
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(HasCaptionBar(Screenshot())) << "Save.sav was made last time";
  Key("Escape");
  ASSERT_TRUE(Eventually([&] { return HasCaptionBar(Screenshot()); }));
  Key("Return");
  ASSERT_EQ(vok->Wait(15000), 1) << Err();
}

// Boxes and questions in a window are the program's own even where the
// desktop could show its own boxes; a quit signal while one is open, or
// while the desktop's box is open before there is a window, ends the whole
// program: nothing of it stays behind, and the next start gets the lock.
TEST_F(OwnDialog, IsTheDefaultInAWindowAndASignalLeavesNothingBehind) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Case {
    const char* what;
    const char* ini;  // "" for the game as set up
    bool window;
  } cases[] = {
      {"the save file's box in the window", "", true},
      {"the box of a data directory that cannot be entered", "INSTMODE=0\nEXEFILE=nowhere\n",
       false},
  };
  Compile("&初期設定&\nSTW(100000)\n%\n&Ｈシーントップ&\n", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(game_ / "Save.sav");
    if (*c.ini) game_.WriteIni(c.ini);
    auto vok = Start({});
    if (c.window) {
      ASSERT_FALSE(WaitForWindow().empty()) << Err();
      Shot s;
      ASSERT_TRUE(Eventually([&] { return Buttons(s = Screenshot()).size() == 1; })) << Err();
      EXPECT_TRUE(HasCaptionBar(s));
    } else {
      // The desktop's box, captioned with the title (xdotool does not
      // find that window by its name).
      ASSERT_TRUE(Eventually([&] {
        return X("xwininfo -root -tree").find('"' + game_.Title() + '"') != std::string::npos;
      })) << Err();
    }
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(vok->Running()) << Err();
    vok->Signal(SIGTERM);
    EXPECT_EQ(vok->Wait(15000), 1) << Err();
    std::this_thread::sleep_for(300ms);  // a child ends when it learns of it
    EXPECT_EQ(ProgramsLeftBehind(), std::vector<pid_t>{});
    // The lock is free: a second start goes past it, to the game's own
    // start-up (the box of the same data directory, or a whole run).
    RunResult again = game_.RunVok("--stop-at 100", "again");
    if (c.window) {
      EXPECT_EQ(again.exitCode, 1) << again.err;
    } else {
      EXPECT_NE(again.err.find("无法进入数据目录"), std::string::npos) << again.err;
    }
  }
}

// The caption as a desktop reads it: both names of the window (the
// desktop's and the legacy one) hold it as UTF-8, and follow the
// auto-advance key there and back. xprop prints the bytes.
TEST_F(DesktopWindow, TheCaptionReachesBothNamesOfTheWindowAsUtf8) {
  Compile("&初期設定&\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  auto vok = Start({});
  const std::string id = WaitForSettledWindow();
  ASSERT_FALSE(id.empty()) << Err();
  auto names = [&] {
    return X("xprop -id " + id +
             " -f WM_NAME 8x ' = $0+\\n' -f _NET_WM_NAME 8x ' = $0+\\n' WM_NAME _NET_WM_NAME");
  };
  auto expected = [](const std::string& caption) {
    std::string bytes;
    for (unsigned char c : caption) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%x", bytes.empty() ? "" : ", ", c);
      bytes += hex;
    }
    return "WM_NAME(UTF8_STRING) = " + bytes + "\n_NET_WM_NAME(UTF8_STRING) = " + bytes + "\n";
  };
  struct Step {
    const char* key;  // "" for none
    std::string caption;
  } steps[] = {{"", game_.Title()}, {"a", game_.Title() + " — auto"}, {"a", game_.Title()}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.caption);
    if (*step.key) Key(step.key);
    std::string shown;
    EXPECT_TRUE(Eventually([&] { return (shown = names()) == expected(step.caption); }))
        << shown << "wanted\n"
        << expected(step.caption);
  }
  vok->Signal(SIGTERM);
  EXPECT_EQ(vok->Wait(15000), 1) << Err();
}

TEST_F(DesktopWindow, TheWindowSizeIsKeptForTheNextRunUnlessAScaleIsGiven) {
  Compile("&初期設定&\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  {
    auto vok = Start({});
    std::string id = WaitForSettledWindow();
    ASSERT_FALSE(id.empty()) << Err() << ReadFileText(game_ / "xvfb.err");
    X("xdotool windowsize " + id + " 800 600");
    Eventually([&] { return WindowGeometry(id).w == 800; });
    std::this_thread::sleep_for(1000ms);  // the game's own handling of the resize
    vok->Signal(SIGTERM);
    ASSERT_EQ(vok->Wait(15000), 1) << Err();
  }
  // In a state file of the program's own; the player's settings file is
  // never written.
  const fs::path kept = game_ / "state" / "vok" / "window.ini";
  const fs::path ini = game_ / "config" / "vok" / "vok.ini";
  EXPECT_EQ(ReadFileText(kept), "[window]\nwidth=800\nheight=600\n");
  EXPECT_FALSE(fs::exists(ini));
  // A scale, given as an option or in the player's file, wins over the kept
  // size; such a run keeps no size, so the next one without a scale opens
  // at the kept size again.
  struct Case {
    std::vector<std::string> options;
    const char* config;  // vok.ini, or nullptr for none
    int w, h;
  } cases[] = {{{}, nullptr, 800, 600},
               {{"--scale", "1"}, nullptr, 640, 480},
               {{}, "[vok]\nscale=1\n", 640, 480},
               {{}, nullptr, 800, 600}};
  for (const Case& c : cases) {
    fs::remove(ini);
    if (c.config) WriteFileText(ini, c.config);
    auto vok = Start(c.options);
    std::string id = WaitForWindow();
    ASSERT_FALSE(id.empty()) << Err() << ReadFileText(game_ / "xvfb.err");
    Geometry g = WindowGeometry(id);
    EXPECT_EQ(g.w, c.w);
    EXPECT_EQ(g.h, c.h);
    vok->Signal(SIGTERM);
    ASSERT_EQ(vok->Wait(15000), 1) << Err();
    EXPECT_EQ(ReadFileText(kept), "[window]\nwidth=800\nheight=600\n");
    if (c.config) {
      EXPECT_EQ(ReadFileText(ini), c.config);
    } else {
      EXPECT_FALSE(fs::exists(ini));
    }
  }
}

TEST_F(DesktopWindow, AnAutomatedRunInAWindowEndsByItself) {
  // No Save.sav: its box, and then the quit question, are answered as a
  // headless run answers them.
  Compile("&初期設定&\nSTW(100000)\n%\n&Ｈシーントップ&\n", false);
  auto vok = Start({"--stop-at", "2000"}, false);
  EXPECT_EQ(vok->Wait(20000), 1) << Err();
  EXPECT_NE(Err().find("message box: "), std::string::npos) << Err();
}

// A game controller in the window, pressed by the events file: SDL's own
// virtual controller inside the program, whose input takes the real path
// from SDL's controller events to the game. The times leave the window a
// few seconds to come up on a busy machine.
std::string PadEvents(const std::vector<std::string>& presses, int from = 5000) {
  std::string events;
  int at = from;
  for (const std::string& p : presses) {
    events += std::to_string(at) + " pad " + p + "\n";
    at += 600;
  }
  return events;
}

// Three choices one above the other, the pointer put on the first: the
// D-pad steps down twice and A takes the third. With gamepad=off in the
// player's settings nothing is taken.
TEST_F(DesktopWindow, TheDpadStepsBetweenTheChoicesAndATakesOne) {
  Compile(
      "&初期設定&\nSEGS(0,100,100,0,0,120,30,128,104,108)\nSEGS(1,100,200,0,0,120,30,128,104,208)\n"
      "SEGS(2,100,300,0,0,120,30,128,104,308)\nMSP(160,115)\nSEP(3,一,二,三,,R13)\nRIC(R14,=,1)\n"
      "STW(100000)\n%\n&Ｈシーントップ&\n");
  const fs::path events = game_ / "pad.events";
  WriteFileText(events, PadEvents({"down", "down", "a"}));
  struct Case {
    const char* settings;
    int chosen, after;
  } const cases[] = {{"", 2, 1}, {"[vok]\ngamepad=off\n", 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.settings);
    fs::create_directories(game_ / "config" / "vok");
    WriteFileText(game_ / "config" / "vok" / "vok.ini", k.settings);
    auto vok = Start({"--events", events.string(), "--stop-at", "9000"});
    ASSERT_EQ(vok->Wait(30000), 1) << Err();
    Json state = State();
    EXPECT_EQ(state["SceneState"]["registers"][13].Int(), k.chosen) << Err();
    EXPECT_EQ(state["SceneState"]["registers"][14].Int(), k.after) << Err();
  }
}

// The title screen by controller: from above its choices the D-pad steps
// down to the extras (the third), A opens that page, up steps from its
// music room to the scene replay, and A takes it: the story goes on at the
// replay's label.
TEST_F(DesktopWindow, TheTitleScreenIsWorkedByTheDpad) {
  fs::create_directories(game_ / "pictures");
  auto map = [](int count) {
    Picture m(640, 480, 255, 255, 255);
    for (int k = 0; k < count; ++k) m.Rect(240, 175 + 40 * k, 160, 30, uint8_t(10 * (k + 1)), 0, 0);
    return m;
  };
  Picture(640, 480, 1, 1, 100).Save(game_ / "pictures" / "title_01.bmp");
  Picture(640, 480, 2, 2, 200).Save(game_ / "pictures" / "title_02.bmp");
  map(5).Save(game_ / "pictures" / "title_06.bmp");
  Picture(640, 480, 3, 100, 3).Save(game_ / "pictures" / "title_03.bmp");
  Picture(640, 480, 4, 200, 4).Save(game_ / "pictures" / "title_04.bmp");
  map(4).Save(game_ / "pictures" / "title_05.bmp");
  ASSERT_EQ(game_.BuildPack().exitCode, 0);
  Compile(
      "&初期設定&\nMSP(320,100)\nZTIT()\nRIC(R5,=,7)\nSTW(100000)\n%\n"
      "&Ｈシーントップ&\nRIC(R6,=,6)\nSTW(100000)\n%\n");
  const fs::path events = game_ / "pad.events";
  WriteFileText(events, PadEvents({"down", "down", "down", "a", "up", "a"}));
  auto vok = Start({"--events", events.string(), "--stop-at", "10500"});
  ASSERT_EQ(vok->Wait(30000), 1) << Err();
  Json state = State();
  EXPECT_EQ(state["SceneState"]["registers"][6].Int(), 6) << Err();
  EXPECT_EQ(state["SceneState"]["registers"][5].Int(), 0) << Err();
}

// Saving by controller: Start opens the system menu in a click wait, the
// D-pad steps from the left of it to its save button, A opens the save
// page, up steps to slot 4, A asks, up steps to yes and A saves; B leaves
// the page and the menu, and A ends the wait.
TEST_F(DesktopWindow, StartOpensTheSystemMenuAndTheDpadSavesThroughItsPages) {
  fs::create_directories(game_ / "pictures");
  std::vector<uint8_t> sheet(1280 * 960 * 3);
  for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<uint8_t>(i * 7 / 3);
  ASSERT_TRUE(archive::WriteBmpFile((game_ / "pictures" / "sheet.bmp").string(), sheet.data(), 1280,
                                    960, 1280 * 3));
  Picture(640, 480, 90, 60, 30).Save(game_ / "pictures" / "bg_00a.bmp");
  ASSERT_EQ(game_.BuildPack().exitCode, 0);
  Compile(
      "&初期設定&\nGSPS(sheet)\nST(saved by pad)\nRIC(R1,=,7)\nMSP(20,422)\nCW(1)\n"
      "RIC(R1,=,8)\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  const fs::path events = game_ / "pad.events";
  std::string lines;
  int at = 5000;
  for (const char* p : {"start", "right", "right", "a", "up", "a", "up", "a", "b", "b", "a"}) {
    lines += std::to_string(at) + " pad " + p + "\n";
    at += 1000;
  }
  WriteFileText(events, lines);
  auto vok = Start({"--events", events.string(), "--stop-at", std::to_string(at + 2000)});
  ASSERT_EQ(vok->Wait(40000), 1) << Err();
  Json state = State();
  EXPECT_EQ(state["inUse"][4].Int(), 1) << Err();
  EXPECT_EQ(state["inUse"][5].Int(), 0) << Err();
  EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 8) << Err();
}

}  // namespace
}  // namespace vok::test

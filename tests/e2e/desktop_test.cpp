// The desktop keys and the quit signals, headless: F12 writes the picture
// the window shows, F11 switches the display mode as the settings screen
// does, and SIGTERM ends a game as its exit does, save file and all.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"
#include "spawn_support.h"

namespace vok::test {
namespace {

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteIni("INSTMODE=0\n");
    fs::create_directories(game_ / "pictures");
    Pattern(640, 480, 7).Save(game_ / "pictures" / "bg.bmp");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript(
        "&初期設定&\nGS(bg)\nGPL()\nGF()\nRIC(R5,=,42)\nCW(0)\nSTW(100000)\n%\n&Ｈシーントップ&\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
    for (const char* d : {"home", "config", "data", "state", "cache", "runtime", "pictures"}) {
      fs::create_directories(game_ / d);
    }
  }
  std::vector<std::string> Env(const std::string& pictures) const {
    auto at = [&](const char* d) { return (game_ / d).string(); };
    return {"HOME=" + at("home"),
            "XDG_CONFIG_HOME=" + at("config"),
            "XDG_DATA_HOME=" + at("data"),
            "XDG_STATE_HOME=" + at("state"),
            "XDG_CACHE_HOME=" + at("cache"),
            "XDG_RUNTIME_DIR=" + at("runtime"),
            "XDG_PICTURES_DIR=" + pictures};
  }
  std::string EnvPrefix(const std::string& pictures) const {
    std::string s = "env";
    for (const std::string& e : Env(pictures)) s += " " + Quote(e);
    return s;
  }
  RunResult Run(const std::string& events, const std::string& options,
                const std::string& pictures) const {
    WriteFileText(game_ / "events.txt", events);
    return RunCommand(EnvPrefix(pictures) + " " + Quote(VokPath()) +
                          " --headless --simulated-time --events " +
                          Quote((game_ / "events.txt").string()) + " " + options + " " +
                          Quote(game_.Path().string()),
                      game_ / "run.err");
  }
  static std::vector<std::string> Screenshots(const std::string& err) {
    std::vector<std::string> paths;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("screenshot: ", 0) == 0) paths.push_back(line.substr(12));
    }
    return paths;
  }
  GameDir game_;
};

TEST_F(Desktop, TheScreenshotKeyWritesWhatASnapshotOfThatTimeShows) {
  const std::string pictures = (game_ / "pictures-home").string();
  RunResult r =
      Run("2000 key f12\n2500 key f12\n",
          "--stop-at 4000 --snapshot 2000=" + Quote((game_ / "snap.png").string()), pictures);
  ASSERT_EQ(r.exitCode, 1) << r.err;
  // The simulated clock's date is 2000-01-01 00:00:00 at the start; two
  // shots within one second are told apart by a number.
  const std::string base = pictures + "/vok/" + game_.Title() + "-20000101-000002";
  ASSERT_EQ(Screenshots(r.err), (std::vector<std::string>{base + ".png", base + "-2.png"}))
      << r.err;
  std::vector<uint8_t> shot, snap;
  int w = 0, h = 0, sw = 0, sh = 0;
  ASSERT_TRUE(formats::ReadPng(base + ".png", shot, w, h));
  ASSERT_TRUE(formats::ReadPng((game_ / "snap.png").string(), snap, sw, sh));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(shot, snap);
  // ...and that is the background, not a black window.
  Picture bg = Pattern(640, 480, 7);
  EXPECT_EQ(shot, bg.bytes);
}

TEST_F(Desktop, AScreenshotGoesToTheSaveDirectoryWhenThePicturesFolderCannotBeMade) {
  // A file where the folder would be.
  WriteFileText(game_ / "not-a-folder", "x");
  RunResult r = Run("1500 key f12\n", "--stop-at 3000", (game_ / "not-a-folder").string());
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const std::string want =
      (fs::canonical(game_.Path()) / (game_.Title() + "-20000101-000001.png")).string();
  ASSERT_EQ(Screenshots(r.err), std::vector<std::string>{want}) << r.err;
  EXPECT_TRUE(fs::exists(want));
}

TEST_F(Desktop, TheDisplayModeKeySwitchesAsTheSettingsScreenDoes) {
  struct Case {
    std::string events;
    int windowed;
  };
  for (const Case& c :
       {Case{"", 1}, Case{"1000 key f11\n", 0}, Case{"1000 key f11\n3000 key f11\n", 1}}) {
    fs::remove(game_ / "Save.sav");
    RunResult r = Run(c.events, "--stop-at 6000 --dump-state " + Quote((game_ / "s.json").string()),
                      (game_ / "pictures").string());
    ASSERT_EQ(r.exitCode, 1) << r.err;
    Json state = Json::Parse(ReadFileText(game_ / "s.json"));
    EXPECT_EQ(state["SystemData"]["Windowed"].Int(), c.windowed) << c.events;
  }
}

// On the real clock: the shutdown's own pauses are about 4.5 s.
TEST_F(Desktop, QuitSignalsEndTheGameAsItsExitDoesAndSaveIt) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    fs::remove(game_ / "Save.sav");
    Spawned vok({VokPath(), "--headless", game_.Path().string()},
                Env((game_ / "pictures").string()), (game_ / "signal.err").string());
    ASSERT_TRUE(vok.Started());
    // Past the start-up (which creates Save.sav) and into the click wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(vok.Running()) << ReadFileText(game_ / "signal.err");
    struct stat before {};
    ASSERT_EQ(stat((game_ / "Save.sav").c_str(), &before), 0);
    const auto sent = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a later mtime
    vok.Signal(sig);
    // A second signal during the shutdown changes nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    vok.Signal(sig);
    EXPECT_EQ(vok.Wait(15000), 1) << sig << ReadFileText(game_ / "signal.err");
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_LT(took, 10.0) << sig;
    struct stat after {};
    ASSERT_EQ(stat((game_ / "Save.sav").c_str(), &after), 0);
    EXPECT_EQ(after.st_size, 264749);
    EXPECT_GT(after.st_mtim.tv_sec, before.st_mtim.tv_sec)
        << "the exit did not save, signal " << sig;
  }
}

}  // namespace
}  // namespace vok::test

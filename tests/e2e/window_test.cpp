// The close box, Escape and the exit dialog, and the initial display mode.
#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

// R1 becomes 1 only after the first STW, so its dumped value shows whether the game outlived an
// Escape at 1 s.
const char kLongScript[] = "&初期設定&\nSTW(3000)\nRIC(R1,=,1)\nSTW(100000)\n%\n&Ｈシーントップ&\n";

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript(kLongScript);
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  // A run that the events do not end stops at 20000 ms; both endings are expected to exit with 1.
  // A wrong exit code does not stop the state from being parsed.
  Json RunWithEvents(const std::string& events, int expectedExit = 1) {
    WriteFileText(game_ / "events.txt", events);
    RunResult r =
        game_.RunVok("--events " + Quote((game_ / "events.txt").string()) +
                     " --stop-at 20000 --dump-state " + Quote((game_ / "state.json").string()));
    EXPECT_EQ(r.exitCode, expectedExit) << r.err;
    return Json::Parse(ReadFileText(game_ / "state.json"));
  }
  GameDir game_;
};

TEST_F(Window, AnsweringNoToTheExitDialogKeepsTheGameGoing) {
  // The answer line comes before the key, so it is already there when the dialog asks.
  Json state = RunWithEvents(
      "# Escape at 1 s, answered no; the close box at 6 s, answered yes\n"
      "1000 answer no\n1000 key escape\n6000 close\n");
  EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 1);
}

TEST_F(Window, EscapeAnsweredYesEndsTheGame) {
  // No answer is listed, and R1 staying 0 shows that the dialog then counts as answered yes.
  Json state = RunWithEvents("1000 key escape\n");
  EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 0);
}

TEST_F(Window, InitialDisplayModeFollowsTheScreenWidth) {
  struct Case {
    int width;
    int windowed;
  };
  for (Case c : {Case{640, 0}, Case{800, 1}, Case{1024, 1}}) {
    // Keeps a save left by the previous width from deciding the mode; removing an absent file is
    // no error.
    std::filesystem::remove(game_ / "Save.sav");
    RunResult r = game_.RunVok("--stop-at 2000 --screen-width " + std::to_string(c.width) +
                               " --dump-state " + Quote((game_ / "state.json").string()));
    ASSERT_EQ(r.exitCode, 1) << r.err;
    Json state = Json::Parse(ReadFileText(game_ / "state.json"));
    EXPECT_EQ(state["SystemData"]["Windowed"].Int(), c.windowed) << c.width;
  }
}

}  // namespace
}  // namespace vok::test

/*
 * Checks how the player's settings are read and where the window size is kept, using real files in
 * a scratch directory. The fixture points both XDG variables into that directory before a test
 * calls the platform functions, so the paths they build match Ini() and State(). Tests lay out
 * vok.ini or window.ini, or something awkward in their place, then compare the returned values,
 * the text on disk and the kind of file left behind.
 */
#include "platform/player_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PlayerConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's files; the
    // removal clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("vok-config-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The state directory lies inside dir_, so one remove_all clears both kinds of file.
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
    fs::remove_all(dir_);
  }
  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // the same here.
  static std::string Text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path Ini() const { return dir_ / "vok" / "vok.ini"; }
  fs::path State() const { return dir_ / "state" / "vok" / "window.ini"; }
  void WriteIni(const std::string& text) const {
    fs::create_directories(Ini().parent_path());
    std::ofstream(Ini()) << text;
  }
  fs::path dir_;
};

TEST_F(PlayerConfig, MissingFileGivesEmptyValuesAndNoKeptSize) {
  EXPECT_EQ(vok::platform::PlayerConfigPath(), Ini().string());
  EXPECT_EQ(vok::platform::PlayerConfigValue("scale"), "");
  EXPECT_TRUE(vok::platform::UnknownPlayerConfigKeys().empty());
  int w = 0, h = 0;
  EXPECT_FALSE(vok::platform::KeptWindowSize(w, h));
  // Asking for values must not create the file.
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(PlayerConfig, ACommentAfterAValueIsNotPartOfIt) {
  fs::create_directories(dir_ / "vok");
  // A semicolon begins a comment only after a space or tab: the one inside /f/a;b.ttf stays in the
  // value, while "scale= ;" leaves nothing, the same answer as for a missing file.
  std::ofstream(dir_ / "vok" / "vok.ini")
      << "[vok]\nmessages=en                 ; as --messages\nfont=/f/a;b.ttf\n"
         "save-dir=~/saves\t; tab\nscale= ;\n";
  EXPECT_EQ(vok::platform::PlayerConfigValue("messages"), "en");
  EXPECT_EQ(vok::platform::PlayerConfigValue("font"), "/f/a;b.ttf");
  EXPECT_EQ(vok::platform::PlayerConfigValue("save-dir"), "~/saves");
  EXPECT_EQ(vok::platform::PlayerConfigValue("scale"), "");
}

// The window size goes to a state file of the program's own; the player's
// file, whatever it is (a plain file, a link to dotfiles kept elsewhere, a
// FIFO, one that cannot be read), is never written.
TEST_F(PlayerConfig, TheWindowSizeIsKeptInAStateFileAndThePlayersFileIsNeverWritten) {
  // The comment, the foreign section, the blank line and the uneven spacing would show up a
  // rewrite that merely kept the values.
  const std::string mine = "; mine\n[other]\nscale=9\n\n[vok]\nmessages = en\nscale=1\n";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"none", [] {}},
      {"a plain file", [&] { WriteIni(mine); }},
      {"a link",
       [&] {
         fs::create_directories(dir_ / "dotfiles");
         std::ofstream(dir_ / "dotfiles" / "vok.ini") << mine;
         fs::create_directories(Ini().parent_path());
         fs::create_symlink(dir_ / "dotfiles" / "vok.ini", Ini());
       }},
      {"a FIFO",
       [&] {
         fs::create_directories(Ini().parent_path());
         ASSERT_EQ(mkfifo(Ini().c_str(), 0644), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing, so a window.ini kept by the previous one cannot satisfy the
    // checks.
    fs::remove_all(dir_);
    c.make();
    // symlink_status does not follow the link, so a link replaced by a plain file shows as a
    // changed type; in the first case it also shows a vok.ini that was created.
    const fs::file_type type = fs::symlink_status(Ini()).type();
    // Opening a FIFO for reading waits for a writer, and there is none, so its text is never read.
    const std::string before = type == fs::file_type::fifo ? "" : Text(Ini());
    ASSERT_EQ(vok::platform::KeepWindowSize(800, 600), 1);
    EXPECT_EQ(Text(State()), "[window]\nwidth=800\nheight=600\n");
    EXPECT_FALSE(fs::exists(State().string() + ".tmp"));
    EXPECT_EQ(fs::symlink_status(Ini()).type(), type);
    if (type != fs::file_type::fifo) {
      EXPECT_EQ(Text(Ini()), before);
    }
    int w = 0, h = 0;
    ASSERT_TRUE(vok::platform::KeptWindowSize(w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
}

// A link in the state file's place is replaced by the file, never followed.
TEST_F(PlayerConfig, AStateFileThatIsALinkIsReplacedNotWrittenThrough) {
  fs::create_directories(State().parent_path());
  std::ofstream(dir_ / "elsewhere") << "someone else's";
  fs::create_symlink(dir_ / "elsewhere", State());
  ASSERT_EQ(vok::platform::KeepWindowSize(1024, 768), 1);
  EXPECT_EQ(Text(dir_ / "elsewhere"), "someone else's");
  EXPECT_EQ(fs::symlink_status(State()).type(), fs::file_type::regular);
  EXPECT_EQ(Text(State()), "[window]\nwidth=1024\nheight=768\n");
}

// The state file wins; the keys older versions wrote into vok.ini are read
// when it has no whole size.
TEST_F(PlayerConfig, TheKeptSizeComesFromTheStateFileElseFromOldKeysOfThePlayersFile) {
  // A size is taken whole from one file: width 800 alone in window.ini gives 1280x960 from
  // vok.ini, not 800x960, and two widths without a height give no size.
  const struct {
    const char* state;   // window.ini, or nullptr
    const char* config;  // vok.ini, or nullptr
    bool found;
    int w, h;
  } cases[] = {
      {"[window]\nwidth=800\nheight=600\n", nullptr, true, 800, 600},
      {nullptr, "[vok]\nwindow-width=1280\nwindow-height=960\n", true, 1280, 960},
      {"[window]\nwidth=800\nheight=600\n", "[vok]\nwindow-width=1280\nwindow-height=960\n", true,
       800, 600},
      {"[window]\nwidth=800\n", "[vok]\nwindow-width=1280\nwindow-height=960\n", true, 1280, 960},
      {"[window]\nwidth=800\n", "[vok]\nwindow-width=1280\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state ? c.state : "-") + " / " + (c.config ? c.config : "-"));
    fs::remove_all(dir_);
    if (c.state) {
      fs::create_directories(State().parent_path());
      std::ofstream(State()) << c.state;
    }
    if (c.config) WriteIni(c.config);
    int w = 0, h = 0;
    EXPECT_EQ(vok::platform::KeptWindowSize(w, h), c.found);
    if (c.found) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

TEST_F(PlayerConfig, AStateFileThatCannotBeWrittenIsSaidOnce) {
  fs::create_directories(dir_);
  // A plain file named state makes it impossible to create the vok directory beneath it.
  std::ofstream(dir_ / "state") << "a file where the directory should be";
  testing::internal::CaptureStderr();
  EXPECT_EQ(vok::platform::KeepWindowSize(800, 600), 0);
  EXPECT_EQ(vok::platform::KeepWindowSize(800, 600), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "vok: cannot keep the window size in " + State().string() + ": Not a directory\n");
}

TEST_F(PlayerConfig, UnknownKeysAreNamedOnceWithTheirLine) {
  WriteIni(
      "[other]\nfrobnicate=1\n[vok]\nscale=2\nFrobnicate=1\n; comment=1\nfrobnicate=2\n"
      "SPEAK=on\nwindow-width=640\nno equals sign\n  save-dier = ~/s\n[after]\nx=1\n");
  EXPECT_EQ(vok::platform::UnknownPlayerConfigKeys(),
            (std::vector<std::string>{Ini().string() + ":5: unknown key Frobnicate (ignored)",
                                      Ini().string() + ":11: unknown key save-dier (ignored)"}));
}

}  // namespace

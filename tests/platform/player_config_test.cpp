/*
 * Checks how single values are read from and written to an ini file in the user's configuration
 * directory. The fixture points XDG_CONFIG_HOME at a temporary directory, so the calls under test
 * and the raw reads in Text() meet in the same file.
 */
#include "platform/player_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PlayerConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; tests within one
    // process share the name, so SetUp clears it first.
    dir_ = fs::temp_directory_path() / ("vok-config-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }
  std::string Text() {
    std::ifstream in(dir_ / "vok" / "vok.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(PlayerConfig, MissingFileGivesEmptyValuesAndSettingCreatesIt) {
  EXPECT_EQ(vok::platform::PlayerConfigPath(), (dir_ / "vok" / "vok.ini").string());
  EXPECT_EQ(vok::platform::PlayerConfigValue("scale"), "");
  ASSERT_EQ(vok::platform::SetPlayerConfigValue("scale", "2"), 1);
  EXPECT_EQ(vok::platform::PlayerConfigValue("SCALE"), "2");
  EXPECT_EQ(Text(), "[vok]\nscale=2\n");
}

TEST_F(PlayerConfig, ACommentAfterAValueIsNotPartOfIt) {
  fs::create_directories(dir_ / "vok");
  // A semicolon starts a comment only after white space: "en ; as" gives en, while "/f/a;b.ttf"
  // keeps its semicolon.
  std::ofstream(dir_ / "vok" / "vok.ini")
      << "[vok]\nmessages=en                 ; as --messages\nfont=/f/a;b.ttf\n"
         "save-dir=~/saves\t; tab\nscale= ;\n";
  EXPECT_EQ(vok::platform::PlayerConfigValue("messages"), "en");
  EXPECT_EQ(vok::platform::PlayerConfigValue("font"), "/f/a;b.ttf");
  EXPECT_EQ(vok::platform::PlayerConfigValue("save-dir"), "~/saves");
  EXPECT_EQ(vok::platform::PlayerConfigValue("scale"), "");
}

TEST_F(PlayerConfig, SettingKeepsOtherSectionsCommentsAndKeys) {
  fs::create_directories(dir_ / "vok");
  std::ofstream(dir_ / "vok" / "vok.ini")
      << "; mine\n[other]\nscale=9\n\n[vok]\nmessages = en\nscale=1\n\n[after]\nx=1\n";
  EXPECT_EQ(vok::platform::PlayerConfigValue("messages"), "en");
  ASSERT_EQ(vok::platform::SetPlayerConfigValue("scale", "3"), 1);
  ASSERT_EQ(vok::platform::SetPlayerConfigValue("filter", "linear"), 1);
  // The scale=9 of [other] is left alone, and the new key goes after the last key of [vok], before
  // the blank line.
  EXPECT_EQ(Text(),
            "; mine\n[other]\nscale=9\n\n[vok]\nmessages = en\nscale=3\nfilter=linear\n\n"
            "[after]\nx=1\n");
  EXPECT_EQ(vok::platform::PlayerConfigValue("scale"), "3");
}

}  // namespace

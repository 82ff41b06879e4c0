// The one rule for names from game data: they stay inside the directory
// they are looked up in, whichever separator they use, and so do the files
// they reach through links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace vok::platform {
namespace {

TEST(GameDataNames, NamesThatStayInsideAndNamesThatLeave) {
  const struct {
    std::string name;
    bool inside;
  } cases[] = {
      {"bg01", true},
      {"sub/bg01", true},
      {"sub\\bg01", true},
      {"..bg", true},  // a name that begins with dots is still a name
      {"bg..", true},
      {"a/./b", true},
      {"", true},  // not found anyway
      {"..", false},
      {"../outside/secret", false},
      {"..\\outside\\secret", false},
      {"sub/../../x", false},
      {"sub\\..", false},
      {"a/..\\b", false},
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {std::string("bg\0../x", 7), false},
      {std::string("bg\0", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGameDataName(c.name), c.inside) << c.name;
}

namespace fs = std::filesystem;

// A game directory with links in it, beside a directory that is not the
// game's; the test runs inside the game directory, as the program does.
class GameDataLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vok-links-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path game = root_ / "game", away = root_ / "away";
    for (const fs::path& d : {game / "sub", away / "wave", away / "save"}) {
      fs::create_directories(d);
    }
    for (const fs::path& f : {game / "inside.bmp", away / "secret.bmp", away / "wave" / "V1.wav",
                              away / "save" / "shot.bmp"}) {
      std::ofstream(f) << "bytes";
    }
    fs::create_symlink("inside.bmp", game / "alias.bmp");
    fs::create_symlink("../inside.bmp", game / "sub" / "up.bmp");
    fs::create_symlink("alias.bmp", game / "chain.bmp");
    fs::create_symlink("../away", game / "linkdir");
    fs::create_symlink(away / "secret.bmp", game / "out.bmp");
    fs::create_symlink("out.bmp", game / "outchain.bmp");
    fs::create_symlink("../away/wave", game / "wave");
    fs::create_symlink(game / "inside.bmp", away / "wave" / "Vgame.wav");
    fs::create_symlink("../away/save/shot.bmp", game / "saved.bmp");
    before_ = fs::current_path();
    fs::current_path(game);
  }
  void TearDown() override {
    SetGameDataDirectory(GameDataDirectory::Wave, "");
    SetGameDataDirectory(GameDataDirectory::Save, "");
    fs::current_path(before_);
    fs::remove_all(root_);
  }
  fs::path root_, before_;
};

TEST_F(GameDataLinks, AFileReachedOutsideTheGamesDirectoriesIsNotFound) {
  const struct {
    std::string path;
    bool wave, save;  // whether the wave and save directories are named
    bool opens;
  } cases[] = {
      {"inside.bmp", false, false, true},
      {"alias.bmp", false, false, true},  // links that stay inside
      {"sub/up.bmp", false, false, true},
      {"SUB\\UP.BMP", false, false, true},
      {"chain.bmp", false, false, true},
      {"linkdir/secret.bmp", false, false, false},  // links that lead out
      {"LinkDir\\Secret.bmp", false, false, false},
      {"out.bmp", false, false, false},
      {"outchain.bmp", false, false, false},
      {"saved.bmp", false, false, false},
      {"wave/V1.wav", false, false, false},
      // The wave directory lies elsewhere through its link, and its files
      // are the game's once it is named; the directory above it is not.
      {"wave/V1.wav", true, false, true},
      {"wave\\v1.wav", true, false, true},
      {"wave/Vgame.wav", true, false, true},  // back into the data directory
      {"wave/../secret.bmp", true, false, false},
      {"linkdir/secret.bmp", true, false, false},
      {"saved.bmp", false, true, true},
      {"linkdir/save/shot.bmp", false, true, true},
      {"out.bmp", true, true, false},
  };
  for (const auto& c : cases) {
    SetGameDataDirectory(GameDataDirectory::Wave, c.wave ? "wave\\" : "");
    SetGameDataDirectory(GameDataDirectory::Save, c.save ? (root_ / "away" / "save").string() : "");
    EXPECT_EQ(OpenGameDataPath(c.path) != nullptr, c.opens)
        << c.path << " wave " << c.wave << " save " << c.save;
    // What a link leads to is there all the same: other files still open.
    EXPECT_NE(OpenFile(c.path, OpenMode::ReadExisting), nullptr) << c.path;
  }
  // A name that leaves by ".." is refused before any link is looked at.
  SetGameDataDirectory(GameDataDirectory::Wave, "wave/");
  EXPECT_EQ(OpenGameDataFile("wave/../secret.bmp"), nullptr);
  EXPECT_NE(OpenGameDataFile("linkdir/wave/V1.wav"), nullptr);
  EXPECT_EQ(OpenGameDataFile("linkdir/secret.bmp"), nullptr);
}

// A relative wave directory is taken from the current directory when it is
// named (the data directory, at start-up), not when a file is opened.
TEST_F(GameDataLinks, ARelativeDirectoryIsTakenFromWhereItWasNamed) {
  SetGameDataDirectory(GameDataDirectory::Wave, "wave/");
  fs::current_path(root_ / "away" / "save");
  EXPECT_NE(OpenGameDataPath("../wave/V1.wav"), nullptr);
  EXPECT_NE(OpenGameDataPath("shot.bmp"), nullptr);
  EXPECT_EQ(OpenGameDataPath("../secret.bmp"), nullptr);
  EXPECT_EQ(OpenGameDataPath("../../game/inside.bmp"), nullptr);
}

}  // namespace
}  // namespace vok::platform

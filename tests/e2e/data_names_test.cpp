// Names from the script stay inside the game: a picture or a sound named
// with "..", with either separator, or absolute, is not found, with the
// command's usual missing-file messages, though a file lies there; so is one
// reached through a link that leads out of the game's directories.
#include <algorithm>
#include <vector>

#include "archive/bmp_write.h"
#include "wav_support.h"

namespace vok::test {
namespace {

struct NameCase {
  std::string command;
  std::string report;  // the missing file's message
  bool reported;
};

// Plays each command in a game of its own script and checks whether the
// missing file's message came.
template <size_t N>
void PlayEach(const GameDir& game, const NameCase (&cases)[N]) {
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  for (const NameCase& c : cases) {
    ASSERT_EQ(game.CompileScript("&初期設定&\n" + c.command + "\nSTW(500)\n%\n").exitCode, 0)
        << c.command;
    RunResult r = game.RunVok("--stop-at 3000");
    EXPECT_EQ(r.exitCode, 1) << c.command << "\n" << r.err;
    const bool reported =
        std::find(r.reports.begin(), r.reports.end(), c.report) != r.reports.end();
    EXPECT_EQ(reported, c.reported) << c.command << "\n" << r.err;
  }
}

TEST(DataNames, NamesThatLeaveTheGameAreNotFound) {
  GameDir game;
  // Planted beside the game directory, one level up (short: picture names
  // hold 19 bytes).
  const fs::path outside = game.Path().parent_path() / "o";
  fs::remove_all(outside);
  fs::create_directories(outside / "outside");
  std::vector<uint8_t> grey(64 * 48 * 3, 0x80);
  ASSERT_TRUE(archive::WriteBmpFile((outside / "outside" / "secret.bmp").string(), grey.data(), 64,
                                    48, 64 * 3));
  WriteFileText(outside / "outside" / "Sout.wav", Wav(44100, 2, std::vector<int16_t>(8820, 1200)));
  WriteFileText(game / "wave" / "SE01.wav", Wav(44100, 2, std::vector<int16_t>(8820, 1200)));
  ASSERT_TRUE(archive::WriteBmpFile((game / "inside.bmp").string(), grey.data(), 64, 48, 64 * 3));
  const std::string out = "o";
  const std::string up = "../o/outside/secret";
  const std::string upBack = "..\\o\\outside\\secret";
  const std::string absolute = (outside / "outside" / "secret").string();
  const NameCase cases[] = {
      {"GS(" + up + ")", "ＣＧ文件读取失败 " + up, true},
      {"GSPS(" + upBack + ")", "ＣＧ文件读取失败 " + upBack, true},
      {"DGS(1," + absolute + ")", "ＣＧ文件读取失败 " + absolute, true},
      {"GM(" + up + ",inside,0,64)", "ＣＧ文件读取失败 " + up, true},
      {"PW(1,../../" + out + "/outside/Sout.wav,1,0,100,0)", "PW命令が失敗しました", true},
      {"PW(1,..\\..\\" + out + "\\outside\\Sout.wav,1,0,100,0)", "PW命令が失敗しました", true},
      // Names that stay inside are found.
      {"GS(inside)", "ＣＧ文件读取失败 inside", false},
      {"PW(1,SE01.wav,1,0,100,0)", "PW命令が失敗しました", false},
  };
  PlayEach(game, cases);
}

// Links in the game directory: those that stay inside the data and wave
// directories play as the files they lead to; those that lead out are
// missing files, pictures in and out of LZSS and sounds alike.
TEST(DataNames, LinksThatLeadOutOfTheGameAreNotFound) {
  GameDir game;
  const fs::path outside = game.Path().parent_path() / "l";
  fs::remove_all(outside);
  fs::create_directories(outside);
  fs::create_directories(game / "wave");
  std::vector<uint8_t> grey(64 * 48 * 3, 0x80);
  ASSERT_TRUE(
      archive::WriteBmpFile((outside / "secret.bmp").string(), grey.data(), 64, 48, 64 * 3));
  ASSERT_TRUE(archive::WriteBmpFile((game / "inside.bmp").string(), grey.data(), 64, 48, 64 * 3));
  ASSERT_EQ(
      RunCommand(Quote(VoktoolPath()) + " lzss encode " + Quote((outside / "secret.bmp").string()) +
                     " " + Quote((outside / "packed.gr").string()),
                 game / "lzss.err")
          .exitCode,
      0);
  const std::string sound = Wav(44100, 2, std::vector<int16_t>(8820, 1200));
  WriteFileText(outside / "Sout.wav", sound);
  WriteFileText(outside / "Bout.wav", sound);
  WriteFileText(game / "wave" / "SE01.wav", sound);
  WriteFileText(game / "B01.wav", sound);
  fs::create_symlink(outside, game / "linkdir");
  fs::create_symlink(outside / "secret.bmp", game / "out.bmp");
  fs::create_symlink("../l/packed.gr", game / "packed.gr");
  fs::create_symlink(outside / "Sout.wav", game / "wave" / "Vlink.wav");
  fs::create_symlink("linkdir/Bout.wav", game / "Blink.wav");
  fs::create_symlink("inside.bmp", game / "alias.bmp");
  fs::create_symlink("../B01.wav", game / "wave" / "Valias.wav");
  fs::create_symlink("SE01.wav", game / "wave" / "Vsame.wav");
  const NameCase cases[] = {
      {"GS(linkdir/secret)", "ＣＧ文件读取失败 linkdir/secret", true},
      {"GS(LINKDIR\\SECRET)", "ＣＧ文件读取失败 LINKDIR\\SECRET", true},
      {"GS(out)", "ＣＧ文件读取失败 out", true},
      {"GS(packed)", "ＣＧ文件读取失败 packed", true},
      {"GM(inside,linkdir/secret,0,64)", "ＣＧ文件读取失败 linkdir/secret", true},
      {"PW(1,Vlink.wav,1,0,100,0)", "PW命令が失敗しました", true},
      {"PWB(0,Blink.wav,1,0,100,0,0)", "PWB命令が失敗しました", true},
      // Links that stay inside lead to their files.
      {"GS(alias)", "ＣＧ文件读取失败 alias", false},
      {"PW(1,Valias.wav,1,0,100,0)", "PW命令が失敗しました", false},
      {"PW(1,Vsame.wav,1,0,100,0)", "PW命令が失敗しました", false},
  };
  PlayEach(game, cases);
}

}  // namespace
}  // namespace vok::test

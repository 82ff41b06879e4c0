// Names from the script stay inside the game: a picture or a sound named
// with "..", with either separator, or absolute, is not found, with the
// command's usual missing-file messages, though a file lies there.
#include <algorithm>
#include <vector>

#include "archive/bmp_write.h"
#include "wav_support.h"

namespace vok::test {
namespace {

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
  const struct {
    std::string command;
    std::string report;  // the missing file's message
    bool reported;
  } cases[] = {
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
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  for (const auto& c : cases) {
    ASSERT_EQ(game.CompileScript("&初期設定&\n" + c.command + "\nSTW(500)\n%\n").exitCode, 0)
        << c.command;
    RunResult r = game.RunVok("--stop-at 3000");
    EXPECT_EQ(r.exitCode, 1) << c.command << "\n" << r.err;
    const bool reported =
        std::find(r.reports.begin(), r.reports.end(), c.report) != r.reports.end();
    EXPECT_EQ(reported, c.reported) << c.command << "\n" << r.err;
  }
}

}  // namespace
}  // namespace vok::test

// A FIFO (or any file that is not a regular one) in the place of a game file
// reads as that file missing, with its own message, and never blocks: the
// run ends by itself.
#include "wav_support.h"

namespace vok::test {
namespace {

TEST(SpecialFiles, FifoInPlaceOfAGameFileReadsAsMissing) {
  const struct {
    const char* file;                  // replaced by a FIFO
    int exitCode;                      // of vok
    std::vector<std::string> reports;  // expected among the reports
  } cases[] = {
      {"Save.sav", 0, {"无法读取存档文件", "无法控制存档数据"}},
      {"index.idx", 0, {"无法初始化文件包控制"}},
      {"script.chs", 0, {"无法打开剧本文件\\n请重新安装", "脚本初始化失败"}},
      {"nowload.bmp",
       1,
       {"デコード用のファイルが開けません nowload.gr", "ＣＧ文件读取失败 nowload"}},
      {"wave/SE01.wav", 1, {"PW命令が失敗しました", "剧本结束"}},
      // Then the one in the configuration directory is the game's.
      {"RUMO.INI", 0, {"游戏未安装\\n或文件已损坏\\n请重新安装"}},
  };
  for (const auto& c : cases) {
    GameDir game;
    game.WriteIni("INSTMODE=0\n");
    WriteFileText(game / "config-home" / "vok" / "RUMO.INI",
                  "[INST_DAT]\nTITLE=" + game.Title() + "\nINSTMODE=2\n");
    ASSERT_EQ(game.BuildPack().exitCode, 0);
    ASSERT_EQ(game.CompileScript("PW(1,SE01.wav,1,0,100,0)\nSTW(500)\n%").exitCode, 0);
    WriteFileText(game / "wave" / "SE01.wav", Wav(44100, 2, std::vector<int16_t>(8820, 1200)));
    fs::remove(game / c.file);
    ASSERT_EQ(std::system(("mkfifo " + Quote((game / c.file).string())).c_str()), 0);
    // The outer limit only turns a hang into a failure; a run takes well
    // under a second.
    RunResult r =
        RunCommand(game.Environment() + "timeout -s KILL 60 " + Quote(VokPath()) +
                       " --headless --simulated-time --stop-at 3000 " + Quote(game.Path().string()),
                   game / "run.err");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.file << "\n" << r.err.substr(0, 2000);
    for (const std::string& want : c.reports) {
      EXPECT_NE(std::find(r.reports.begin(), r.reports.end(), want), r.reports.end())
          << c.file << ": " << want << "\n"
          << r.err.substr(0, 2000);
    }
    EXPECT_EQ(fs::status(game / c.file).type(), fs::file_type::fifo) << c.file;
  }
}

}  // namespace
}  // namespace vok::test

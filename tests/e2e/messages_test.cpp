// What a player reads: the English beside every report, the boxes in
// English on request, and a report that repeats itself cut short.
#include "e2e_support.h"

namespace vok::test {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A game whose script reports one mistake again and again.
void MakeRepeatingGame(const GameDir& game) {
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  ASSERT_EQ(game.CompileScript("&初期設定&\nBOGUS(1)\nSTW(10)\nSJ(初期設定)\n%").exitCode, 0);
}

TEST(Messages, EveryReportIsFollowedByItsEnglishAndARepeatedOneIsCut) {
  GameDir game;
  MakeRepeatingGame(game);
  RunResult r = game.RunVok("--stop-at 3000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::vector<std::string> lines = LinesOf(r.err);
  int bogusReports = 0, dropped = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("report: ", 0) == 0) {
      // Every report that the table knows has its English on the next line.
      ASSERT_LT(i + 1, lines.size());
      if (lines[i].find("BOGUS") != std::string::npos) {
        ++bogusReports;
        EXPECT_EQ(lines[i + 1], "  (en) there is an invalid string inside &初期設定&: BOGUS1)");
      }
    }
    if (lines[i].find("more identical reports in a row were not written") != std::string::npos) {
      ++dropped;
      EXPECT_EQ(i + 1, lines.size()) << "said at exit, last";
    }
  }
  EXPECT_EQ(bogusReports, 20) << r.err;
  EXPECT_EQ(dropped, 1) << r.err;
}

// The creation box of a new save file, headless: its line shows what the
// box shows. The option wins over the player's config.
TEST(Messages, BoxesInEnglishFromTheOptionOrThePlayersConfig) {
  struct Case {
    const char* config;  // messages= in vok.ini, or nullptr for no file
    const char* option;
    bool english;
  } cases[] = {
      {nullptr, "", false},
      {nullptr, "--messages en", true},
      {"en", "", true},
      {"en", "--messages own", false},
      {"own", "--messages en", true},
  };
  for (const Case& c : cases) {
    GameDir game;
    MakeRepeatingGame(game);
    if (c.config) {
      WriteFileText(game / "config-home" / "vok" / "vok.ini",
                    std::string("[vok]\nmessages=") + c.config + "\n");
    }
    RunResult r = game.RunVok(std::string(c.option) + " --stop-at 100");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const char* want = c.english ? "message box: create save file: creating the save file\n"
                                 : "message box: 创建存档文件: 正在创建存档文件\n"
                                   "  (en) creating the save file\n";
    EXPECT_NE(r.err.find(want), std::string::npos) << c.option << "\n" << r.err;
    // Reports stay the game's own either way.
    EXPECT_FALSE(r.reports.empty());
    for (const std::string& rep : r.reports)
      EXPECT_EQ(rep.find("invalid string"), std::string::npos);
  }
}

TEST(Messages, AnUnknownLanguageIsAnError) {
  GameDir game;
  MakeRepeatingGame(game);
  RunResult r = game.RunVok("--messages fr --stop-at 100");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--messages needs en or own"), std::string::npos) << r.err;
  WriteFileText(game / "config-home" / "vok" / "vok.ini", "[vok]\nmessages=klingon\n");
  r = game.RunVok("--stop-at 100");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("messages=klingon is not en or own"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vok::test

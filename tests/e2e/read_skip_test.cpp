// Skipping only what was read, in whole runs of vok on the simulated clock:
// a run that reads two pages keeps them in read.dat; a later run holding
// Ctrl runs through them and stops at the first page not yet read, also
// after an edit elsewhere in the script; skip=all runs through everything;
// a damaged read.dat is set aside. The text log marks the pages read for
// the first time in the run, and a page's voice, which a click on its mark
// plays again.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "wav_support.h"

namespace vok::test {
namespace {

// Four pages after a jump past a label that only the edit changes. R1 to
// R4 are set after the click of each page.
std::string Script(const std::string& elsewhere = "", const std::string& page3 = "第三页") {
  return "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\nSJ(本編)\n"
         "&其他&\n" +
         elsewhere +
         "CP(不读)\nCW(2)\n"
         "&本編&\n"
         "CP(第一页)\nCW(2)\nRIC(R1,=,1)\n"
         "CP(第二页)\nCW(2)\nRIC(R2,=,1)\n"
         "CP(" +
         page3 +
         ")\nCW(2)\nRIC(R3,=,1)\n"
         "CP(第四页)\nCW(2)\nRIC(R4,=,1)\n"
         "%\n&Ｈシーントップ&\n";
}

void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(script);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

// lang/en.po from the game's own template, with these originals
// translated.
void WriteTranslation(const GameDir& game,
                      const std::vector<std::pair<std::string, std::string>>& translations) {
  const RunResult pot =
      RunCommand(Quote(VoktoolPath()) + " text extract " + Quote((game / "script.chs").string()) +
                     " -o " + Quote((game / "game.pot").string()),
                 game / "pot.err", game / "pot.out");
  ASSERT_EQ(pot.exitCode, 0) << pot.err;
  std::string po = ReadFileText(game / "game.pot");
  for (const auto& [id, str] : translations) {
    const std::string from = "msgid \"" + id + "\"\nmsgstr \"\"";
    const size_t at = po.find(from);
    ASSERT_NE(at, std::string::npos) << id;
    po.replace(at, from.size(), "msgid \"" + id + "\"\nmsgstr \"" + str + "\"");
  }
  fs::create_directories(game / "lang");
  WriteFileText(game / "lang" / "en.po", po);
}

struct Outcome {
  RunResult run;
  std::vector<uint8_t> shot;  // the picture at the stop time, bottom-up BGR
  Json state;
  int64_t Reg(int n) const { return state["SceneState"]["registers"][n].Int(); }
  // The pixel at (x, y) from the top, as red + 256 green + 65,536 blue.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &shot[(size_t(479 - y) * 640 + size_t(x)) * 3];
    return p[2] + 256u * p[1] + 65536u * p[0];
  }
};

Outcome Play(const GameDir& game, const std::string& events, int stopAt, const std::string& extra) {
  WriteFileText(game / "events.txt", events);
  const fs::path shot = game / "shot.png";
  fs::remove(shot);
  Outcome o;
  o.run = game.RunVok("--events " + Quote((game / "events.txt").string()) + " --dump-state " +
                      Quote((game / "state.json").string()) + " --stop-at " +
                      std::to_string(stopAt) + " --snapshot " + Quote(shot.string()) + " " + extra);
  int w = 0, h = 0;
  if (!formats::ReadPng(shot.string(), o.shot, w, h) || w != 640 || h != 480) o.shot.clear();
  o.state = Json::Parse(ReadFileText(game / "state.json"));
  return o;
}

// Clicks the first page away and stops in the wait of the second: pages 1
// and 2 have been shown to their click waits.
Outcome ReadTwoPages(const GameDir& game, const std::string& extra = "--skip read") {
  return Play(game, "2500 click 10 10\n", 3500, extra);
}

// Ctrl held from the start.
Outcome HoldCtrl(const GameDir& game, const std::string& extra = "--skip read",
                 const std::string& more = "") {
  return Play(game, "1000 ctrl down\n" + more, 6000, extra);
}

// voktool save read on the game's read.dat: exit code and output.
std::pair<int, std::string> ToolSays(const GameDir& game, const std::string& options = "") {
  const RunResult r = RunCommand(
      Quote(VoktoolPath()) + " save read " + Quote((game / "read.dat").string()) + " " + options,
      game / "tool.err", game / "tool.out");
  return {r.exitCode, ReadFileText(game / "tool.out") + r.err};
}

size_t ReadKeys(const GameDir& game) {
  const std::string bytes = ReadFileText(game / "read.dat");
  return bytes.size() < 16 ? 0 : (bytes.size() - 16) / 8;
}

// The read record after a run that reads pages 1 and 2. Each test's game
// has one directory, so the games of a test come one after another.
std::string TwoPagesRead() {
  GameDir game;
  MakeGame(game, Script());
  const Outcome first = ReadTwoPages(game);
  EXPECT_EQ(first.run.exitCode, 1) << first.run.err;
  EXPECT_EQ(first.Reg(1), 1);
  EXPECT_EQ(first.Reg(2), 0);
  return ReadFileText(game / "read.dat");
}

TEST(ReadSkip, CtrlStopsAtTheFirstPageNotYetReadAndAnEditElsewhereKeepsWhatWasRead) {
  std::vector<uint8_t> page3;  // the picture of page 3, reached by clicking
  {
    GameDir clicked;
    MakeGame(clicked, Script());
    const Outcome reference = Play(clicked, "2500 click 10 10\n3500 click 10 10\n", 6000, "");
    ASSERT_EQ(reference.Reg(2), 1);
    ASSERT_EQ(reference.Reg(3), 0);
    ASSERT_FALSE(reference.shot.empty());
    page3 = reference.shot;
  }
  const std::string record = TwoPagesRead();
  ASSERT_EQ(record.size(), 16u + 2 * 8);
  EXPECT_EQ(record.substr(0, 16), std::string("VOK-READ\x01\0\0\0\x02\0\0\0", 16));

  const std::string ctrl = "1000 ctrl down\n";
  // The system menu opened in page 1's wait, and its skip button.
  const std::string menu = "2500 rclick 300 300\n3500 click 500 420\n";
  struct Case {
    const char* name;
    std::string elsewhere;  // statements added in another label
    std::string events;
  } const cases[] = {
      {"Ctrl", "", ctrl},
      {"Ctrl after an edit elsewhere", "RIC(R9,=,9)\nCP(加的)\nRIC(R9,=,8)\n", ctrl},
      {"the system menu's skip", "", menu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, Script(k.elsewhere));
    WriteFileText(game / "read.dat", record);
    const Outcome o = Play(game, k.events, 6000, "--skip read");
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    // Pages 1 and 2 went by; page 3 waits for its click, Ctrl still held.
    EXPECT_EQ(o.Reg(1), 1);
    EXPECT_EQ(o.Reg(2), 1);
    EXPECT_EQ(o.Reg(3), 0);
    EXPECT_TRUE(o.shot == page3);
    EXPECT_EQ(ReadKeys(game), 3u);  // page 3 now too
    const auto [toolExit, toolSaid] = ToolSays(game, "--keys");
    EXPECT_EQ(toolExit, 0);
    EXPECT_NE(toolSaid.find("read.dat: 3 text statements read\n"), std::string::npos) << toolSaid;
    // One line of 16 hexadecimal digits a key.
    EXPECT_EQ(std::count(toolSaid.begin(), toolSaid.end(), '\n'), 4) << toolSaid;
  }
}

// A page shown in a translation counts as read by the script's own text:
// the record is the one the original makes, and Ctrl held in the
// translation stops at the first page not yet read.
TEST(ReadSkip, APageReadInATranslationIsReadInEveryLanguage) {
  const std::string record = TwoPagesRead();
  GameDir game;
  MakeGame(game, Script());
  WriteTranslation(game, {{"第一页", "A page"}, {"第二页", "A page"}, {"第三页", "A page"}});

  const Outcome read = ReadTwoPages(game, "--skip read --lang en");
  ASSERT_EQ(read.run.exitCode, 1) << read.run.err;
  EXPECT_EQ(ReadFileText(game / "read.dat"), record);
  const Outcome skipped = HoldCtrl(game, "--skip read --lang en");
  EXPECT_EQ(skipped.Reg(2), 1) << "pages 1 and 2 were skipped";
  EXPECT_EQ(skipped.Reg(3), 0) << "page 3 waits for its click";
}

// The language key types the page again in the other language; a line
// of CPL typed again is no new text: a page read before still goes by
// when Ctrl is held after the key.
TEST(ReadSkip, ThePageTypedAgainByTheLanguageKeyIsNoNewText) {
  GameDir game;
  MakeGame(game,
           "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\n"
           "CPL(255,255,255,20,200,第一行)\nCW(2)\nRIC(R1,=,1)\n%\n&Ｈシーントップ&\n");
  WriteTranslation(game, {{"第一行", "The first line"}});
  const Outcome read = Play(game, "", 2500, "--skip read");
  ASSERT_EQ(read.run.exitCode, 1) << read.run.err;
  ASSERT_EQ(ReadKeys(game), 1u) << "the line of CPL";
  const Outcome o = Play(game, "1800 key f3\n1900 ctrl down\n", 3500, "--skip read");
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(o.Reg(1), 1) << "the page read went by";
  EXPECT_EQ(ReadKeys(game), 1u);
}

TEST(ReadSkip, TheSystemMenusSkipEndsAtThePageNotYetRead) {
  // Pages 1, 2 and 4 read, and a page 3 whose text has changed since.
  std::string record;
  {
    GameDir old;
    MakeGame(old, Script("", "旧的第三页"));
    const Outcome o =
        Play(old, "2500 click 10 10\n3500 click 10 10\n4500 click 10 10\n", 5500, "--skip read");
    ASSERT_EQ(o.Reg(3), 1);
    record = ReadFileText(old / "read.dat");
    ASSERT_EQ(record.size(), 16u + 4 * 8);
  }
  GameDir game;
  MakeGame(game, Script());
  WriteFileText(game / "read.dat", record);
  // The menu's skip from page 1's wait; page 3 is clicked at 5000.
  const Outcome o = Play(game, "2500 rclick 300 300\n3500 click 500 420\n5000 click 10 10\n", 7000,
                         "--skip read");
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(o.Reg(2), 1);
  EXPECT_EQ(o.Reg(3), 1);
  // Skipping ended at page 3: page 4, read before, waits for its click.
  EXPECT_EQ(o.Reg(4), 0);
}

TEST(ReadSkip, SkipAllAndTheSimulatedClockDefaultRunThroughEverythingAndKeepNothing) {
  struct Case {
    const char* name;
    std::string extra;
    std::string config;
  } const cases[] = {
      {"--skip all", "--skip all", ""},
      {"skip = all", "", "skip = all\n"},
      {"the default", "", ""},
      {"the option over the file", "--skip all", "skip = read\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, Script());
    if (!k.config.empty()) {
      WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + k.config);
    }
    const Outcome o = HoldCtrl(game, k.extra);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    EXPECT_EQ(o.Reg(4), 1);
    EXPECT_FALSE(fs::exists(game / "read.dat"));
    EXPECT_EQ(o.run.err.find("unknown key"), std::string::npos);
  }
}

TEST(ReadSkip, OnTheRealClockReadIsTheDefault) {
  GameDir game;
  MakeGame(game, Script());
  WriteFileText(game / "events.txt", "1000 ctrl down\n");
  // As RunVok, without the simulated clock.
  const RunResult r = RunCommand(game.Environment() + Quote(VokPath()) + " --headless --events " +
                                     Quote((game / "events.txt").string()) + " --dump-state " +
                                     Quote((game / "state.json").string()) + " --stop-at 3000 " +
                                     Quote(game.Path().string()),
                                 game / "run.err");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Json state = Json::Parse(ReadFileText(game / "state.json"));
  EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 0);  // page 1, not read before, waits
  EXPECT_EQ(ReadKeys(game), 1u);
}

TEST(ReadSkip, ASettingFileSaysReadAndABadValueIsSaid) {
  GameDir game;
  MakeGame(game, Script());
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nskip = read\n");
  const Outcome o = HoldCtrl(game, "");
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(o.Reg(1), 0);  // nothing read yet: page 1 waits
  EXPECT_EQ(ReadKeys(game), 1u);

  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nskip = some\n");
  const Outcome bad = HoldCtrl(game, "");
  EXPECT_NE(bad.run.err.find("skip = some is not read or all"), std::string::npos) << bad.run.err;
  EXPECT_EQ(bad.Reg(4), 1);  // the simulated clock's default, all

  const RunResult option = game.RunVok("--skip some");
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_NE(option.err.find("--skip needs read or all"), std::string::npos) << option.err;
}

TEST(ReadSkip, ADamagedRecordIsSetAsideAndNothingCountsAsRead) {
  const std::string sound = TwoPagesRead();
  ASSERT_EQ(sound.size(), 32u);
  std::string unordered = sound;
  std::swap_ranges(unordered.begin() + 16, unordered.begin() + 24, unordered.begin() + 24);
  std::string wrongVersion = sound;
  wrongVersion[8] = 2;
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"not a record", "Save.sav? no"},
      {"cut short", sound.substr(0, 28)},
      {"a key more than counted", sound + std::string(8, 'x')},
      {"keys out of order", unordered},
      {"another version", wrongVersion},
      {"a huge count", sound.substr(0, 12) + std::string("\xff\xff\xff\x7f", 4) + sound.substr(16)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, Script());
    WriteFileText(game / "read.dat", k.bytes);
    const auto [toolExit, toolSaid] = ToolSays(game);
    EXPECT_EQ(toolExit, 1);
    EXPECT_NE(toolSaid.find("read.dat is damaged"), std::string::npos) << toolSaid;
    const Outcome o = HoldCtrl(game);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    EXPECT_EQ(o.Reg(1), 0);  // page 1 waits
    EXPECT_EQ(ReadFileText(game / "read.dat.damaged"), k.bytes);
    EXPECT_EQ(ReadKeys(game), 1u);
    EXPECT_NE(o.run.err.find("read.dat is damaged"), std::string::npos) << o.run.err;
  }
}

TEST(ReadSkip, ALinkInPlaceOfTheRecordIsNeitherFollowedNorReplaced) {
  const std::string record = TwoPagesRead();
  GameDir game;
  MakeGame(game, Script());
  WriteFileText(game / "elsewhere.dat", record);
  fs::create_symlink(game / "elsewhere.dat", game / "read.dat");
  const Outcome o = HoldCtrl(game);
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(o.Reg(1), 0);  // not trusted: page 1 waits
  EXPECT_TRUE(fs::is_symlink(game / "read.dat"));
  EXPECT_EQ(ReadFileText(game / "elsewhere.dat"), record);
  EXPECT_NE(o.run.err.find("symbolic link"), std::string::npos) << o.run.err;
}

// The log's rows: page k's line at y = 16 + 60 (k - 1), gaps between.
int RowY(int page) { return 16 + 60 * (page - 1); }
constexpr uint32_t kGreen = 0x60D060, kAmber = 0x40C0F0;

TEST(ReadSkip, TheTextLogMarksThePagesReadForTheFirstTimeThisRun) {
  GameDir game;
  MakeGame(game, Script());
  ReadTwoPages(game);
  // Ctrl runs to page 3; it is let go, and the log opened.
  const Outcome o = HoldCtrl(game, "--skip read", "3000 ctrl up\n4000 wheel up\n");
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  ASSERT_FALSE(o.shot.empty());
  EXPECT_EQ(o.Reg(3), 0);
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    const bool marked = page == 3;
    for (int y : {RowY(page), RowY(page) + 29}) {
      EXPECT_EQ(o.At(3, y) == kGreen, marked);
    }
  }
  EXPECT_NE(o.At(3, RowY(3) + 30), kGreen);  // the gap after it is no page's
}

TEST(LogVoice, APageThatPlayedAVoiceShowsAMarkThatPlaysItAgain) {
  // Page 1 plays the voice; page 2 waits with the log open over both.
  const std::string script =
      "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\n"
      "PW(2,Vvoice.wav,1,0,100,0)\nCP(有声)\nCW(2)\nCP(无声)\nCW(2)\nRIC(R1,=,1)\n"
      "%\n&Ｈシーントップ&\n";
  struct Case {
    const char* name;
    std::string config;
    bool mark;
  } const cases[] = {
      {"log-voice = on", "log-voice = on\n", true},
      {"the simulated clock's default", "", false},
      {"log-voice = off", "log-voice = off\n", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, script);
    WriteFileText(game / "wave" / "Vvoice.wav", Wav(22050, 1, std::vector<int16_t>(11025, 3000)));
    if (!k.config.empty()) {
      WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + k.config);
    }
    // The voice's mark is clicked at 6000, long after the voice ended.
    const fs::path wav = game / "out.wav";
    const Outcome o = Play(game, "3500 click 300 300\n5000 wheel up\n6000 click 9 25\n", 9000,
                           "--record-audio " + Quote(wav.string()));
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    ASSERT_FALSE(o.shot.empty());
    EXPECT_EQ(o.Reg(1), 0);  // the click on the mark was not the page's
    // The triangle on page 1's row, none on page 2's.
    EXPECT_EQ(o.At(7, RowY(1) + 9) == kAmber, k.mark);
    EXPECT_NE(o.At(7, RowY(2) + 9), kAmber);
    const std::vector<int16_t> out = Samples(ReadFileText(wav));
    // 44,100 stereo frames a second.
    auto heard = [&out](int fromMs, int toMs) {
      const size_t from = std::min(out.size(), size_t(fromMs) * 88200 / 1000);
      const size_t to = std::min(out.size(), size_t(toMs) * 88200 / 1000);
      return std::any_of(out.begin() + std::ptrdiff_t(from), out.begin() + std::ptrdiff_t(to),
                         [](int16_t v) { return v != 0; });
    };
    EXPECT_TRUE(heard(1500, 4000));  // the voice of the page
    EXPECT_FALSE(heard(4500, 6000));
    EXPECT_EQ(heard(6000, 9000), k.mark);
  }
}

}  // namespace
}  // namespace vok::test

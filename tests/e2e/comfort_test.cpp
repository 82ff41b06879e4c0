// The reading comforts in whole runs of vok: the text log opened in a click
// wait and closed again (the window picture comes back byte for byte and
// the wait goes on), its darkened backdrop, colours and scrolling;
// auto-advance and what holds it back; the wheel as a click; and the spoken
// text of the demo's first pages.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"
#include "wav_support.h"

namespace vok::test {
namespace {

const std::string kHead = "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\n";
const std::string kTail = "%\n&Ｈシーントップ&\n";

// The loading picture is a pattern, so that darkening and text both show.
void MakeGame(const GameDir& game, const std::string& body) {
  game.WriteIni("INSTMODE=0\n");
  Picture nowload = Pattern(640, 480, 9);
  nowload.Save(game / "nowload.bmp");
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(kHead + body + kTail);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

struct Shot {
  std::vector<uint8_t> px;  // bottom-up, blue green red
  bool ok = false;
  const uint8_t* At(int x, int y) const { return &px[(size_t(479 - y) * 640 + x) * 3]; }
};
Shot ReadShot(const fs::path& png) {
  Shot s;
  int w = 0, h = 0;
  s.ok = formats::ReadPng(png.string(), s.px, w, h) && w == 640 && h == 480;
  return s;
}

// Runs the game with the events and snapshots at the given times; the
// snapshots come back in the order of `times`, then the state dump.
struct Outcome {
  RunResult run;
  std::vector<Shot> shots;
  Json state;
};
Outcome Play(const GameDir& game, const std::string& events, const std::vector<int>& times,
             int stopAt, const std::string& extra = "") {
  WriteFileText(game / "events.txt", events);
  std::string options = "--events " + Quote((game / "events.txt").string()) + " --dump-state " +
                        Quote((game / "state.json").string()) + " --stop-at " +
                        std::to_string(stopAt) + " " + extra;
  for (int t : times) {
    options += " --snapshot " + std::to_string(t) + "=" +
               Quote((game / ("s" + std::to_string(t) + ".png")).string());
  }
  Outcome o;
  o.run = game.RunVok(options);
  for (int t : times) o.shots.push_back(ReadShot(game / ("s" + std::to_string(t) + ".png")));
  o.state = Json::Parse(ReadFileText(game / "state.json"));
  return o;
}

int64_t Reg(const Outcome& o, int n) { return o.state["SceneState"]["registers"][n].Int(); }

// Pixels in the rectangle whose colour satisfies the test.
template <typename Test>
int Count(const Shot& s, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = s.At(x, y);
      n += test(p[2], p[1], p[0]);
    }
  return n;
}

// Two pages: white text, then a page break and blue text; the second click
// wait is left open for the log. R5 is set after it, R6 after the next.
const std::string kTwoPages =
    "CP(雨停了)\nCW(2)\nCPC(0,0,255,站台上)\nCW(1)\nRIC(R5,=,1)\nCW(1)\nRIC(R6,=,1)\n";

TEST(TextLog, OpensInAClickWaitAndEveryWayOfClosingGivesBackThePictureAndTheWait) {
  // Opened by wheel up, Page Up or L; closed by wheel down (at the end of
  // the log), a right click, Escape or L.
  struct Case {
    const char* open;
    const char* close;
  } const cases[] = {
      {"wheel up", "wheel down"},
      {"key pageup", "rclick 300 300"},
      {"key l", "key escape"},
      {"wheel up", "key l"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.open) + " / " + k.close);
    GameDir game;
    MakeGame(game, kTwoPages);
    // The first page goes at 2500; the log is open from 3000 to 3400; one
    // click at 4000 ends the wait the log left.
    const std::string events = std::string("2500 click 10 10\n3000 ") + k.open + "\n3400 " +
                               k.close + "\n4000 click 10 10\n";
    Outcome o = Play(game, events, {2900, 3200, 3600}, 4500);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    ASSERT_TRUE(o.shots[0].ok && o.shots[1].ok && o.shots[2].ok);
    const Shot &before = o.shots[0], &open = o.shots[1], &after = o.shots[2];
    EXPECT_NE(open.px, before.px);
    EXPECT_EQ(after.px, before.px);
    // The wait went on after the log, and only the click ended it: neither
    // the closing nor the opening was taken as a click, and Escape did not
    // end the game.
    EXPECT_EQ(Reg(o, 5), 1);
    EXPECT_EQ(Reg(o, 6), 0);
  }
}

TEST(TextLog, InputWhileNoClickWaitCanTakeItIsDropped) {
  // The log's input comes during a pause (as on the title screen, no wait
  // that can open the log runs); the click wait after it stays a plain
  // click wait: its picture is the pause's, and the first click ends it.
  for (const char* open : {"wheel up", "key l", "key pageup"}) {
    SCOPED_TRACE(open);
    GameDir game;
    MakeGame(game,
             "CP(雨停了)\nCW(2)\nCPC(0,0,255,站台上)\nSTW(2000)\nCW(1)\nRIC(R5,=,1)\nCW(1)\n");
    const std::string events =
        std::string("2500 click 10 10\n3500 ") + open + "\n6000 click 10 10\n";
    Outcome o = Play(game, events, {4000, 5500}, 6500);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    ASSERT_TRUE(o.shots[0].ok && o.shots[1].ok);
    EXPECT_EQ(o.shots[1].px, o.shots[0].px);
    EXPECT_EQ(Reg(o, 5), 1);
  }
}

TEST(TextLog, ShowsThePagesInTheirColoursOverTheDarkenedPicture) {
  GameDir game;
  MakeGame(game, kTwoPages);
  Outcome o = Play(game, "2500 click 10 10\n3000 wheel up\n", {2900, 3200}, 3500);
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  ASSERT_TRUE(o.shots[0].ok && o.shots[1].ok);
  const Shot &before = o.shots[0], &log = o.shots[1];
  // Below the log's three rows the picture is the one before, each byte
  // darkened to 88/256.
  for (int y = 200; y < 480; y += 7)
    for (int x = 0; x < 600; x += 5)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(log.At(x, y)[c], (before.At(x, y)[c] * 88) >> 8);
  auto white = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
  auto blue = [](int r, int g, int b) { return b > 150 && r < 100 && g < 100; };
  // Row 0 (from line 16): the first page, white; row 1 the gap between the
  // pages; row 2 (from line 76): the second page, blue.
  EXPECT_GT(Count(log, 16, 16, 16 + 3 * 24, 46, white), 20);
  EXPECT_EQ(Count(log, 16, 16, 600, 46, blue), 0);
  EXPECT_GT(Count(log, 16, 76, 16 + 3 * 24, 106, blue), 20);
  EXPECT_EQ(Count(log, 16, 76, 600, 106, white), 0);
  EXPECT_EQ(Count(log, 0, 46, 600, 76, blue) + Count(log, 0, 46, 600, 76, white), 0);
}

TEST(TextLog, ScrollsByKeysWheelAndDraggingAndOpensAtItsEnd) {
  // Thirty pages, each with its number, passed with Ctrl held; a hit map
  // wait (which Ctrl does not end) until Ctrl is up; the log is opened on
  // the last page's click wait.
  std::string body;
  for (int k = 0; k < 30; ++k) body += "RIC(R7,+,1)\nCP(第R7页)\nCW(2)\n";
  body += "MI(hit,R9)\nCP(最后)\nCW(1)\nRIC(R5,=,1)\n";
  GameDir game;
  MakeGame(game, body);
  Picture().Save(game / "hit.bmp");
  // 59 rows (30 pages and 29 gaps, then the last page: 61), 14 visible.
  const std::string events =
      "1600 ctrl down\n2500 ctrl up\n2800 click 10 10\n"
      "3000 wheel up\n"                                       // opens at the end
      "3100 key home\n"                                       // the first rows
      "3200 key end\n"                                        // the end again
      "3300 key up\n3310 key up\n3320 key up\n"               // three rows up
      "3400 key end\n3410 down 300 200\n3420 move 300 290\n"  // dragged three rows down
      "3500 up 300 290\n3510 key pagedown\n"                  // the end
      "3600 wheel up\n3610 wheel down\n"                      // three up and back
      "3700 key pageup\n3710 key pagedown\n"                  // a screen up and back
      "3800 wheel down\n";                                    // past the end: closed
  Outcome o =
      Play(game, events, {2900, 3050, 3150, 3250, 3350, 3450, 3550, 3650, 3750, 3900}, 4000);
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  for (const Shot& s : o.shots) ASSERT_TRUE(s.ok);
  const Shot &before = o.shots[0], &end = o.shots[1], &home = o.shots[2], &endAgain = o.shots[3],
             &threeUp = o.shots[4], &dragged = o.shots[5], &back = o.shots[6],
             &wheeled = o.shots[7], &paged = o.shots[8], &closed = o.shots[9];
  EXPECT_NE(end.px, before.px);
  EXPECT_NE(home.px, end.px);
  EXPECT_EQ(endAgain.px, end.px);
  EXPECT_NE(threeUp.px, end.px);
  EXPECT_EQ(dragged.px, threeUp.px);
  EXPECT_EQ(back.px, end.px);
  EXPECT_EQ(wheeled.px, end.px);
  EXPECT_EQ(paged.px, end.px);
  EXPECT_EQ(closed.px, before.px);
  EXPECT_EQ(Reg(o, 5), 0);  // still waiting: nothing was taken as a click
}

// Auto-advance: timer 1 measures each click wait. Page 1 has 10
// characters (1,500 ms), page 2 has 40 (2,400 ms), page 3 waits for a
// 3-second voice; then a choice, which auto-advance never answers.
std::string AutoScript() {
  return "CP(一二三四五六七八九十)\nTS(1)\nCW(2)\nTG(1,R10)\n"
         "CP(一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十)\n"
         "TS(1)\nCW(2)\nTG(1,R11)\n"
         "PW(0,Vvoice.wav,1,0,100,0)\nCP(声)\nTS(1)\nCW(2)\nTG(1,R12)\n"
         "SEGS(0,100,100,0,0,50,20,128,100,100)\nSEP(1,好,,,,R13)\nRIC(R14,=,1)\n";
}

TEST(AutoAdvance, EndsClickWaitsAfterTextByItsLengthAndTheVoiceButNotChoices) {
  struct Case {
    const char* name;
    std::string events;
    std::string config;
    bool on;
  } const cases[] = {
      {"key A", "1000 key a\n", "", true},
      {"config", "", "auto-advance = on\n", true},
      {"A twice", "1000 key a\n1100 key a\n", "", false},
      {"off", "", "", false},
      {"another key", "1000 key q\n", "auto-advance-key = q\n", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, AutoScript());
    WriteFileText(game / "wave" / "Vvoice.wav", Wav(22050, 1, std::vector<int16_t>(66150, 1000)));
    if (!k.config.empty())
      WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + k.config);
    Outcome o = Play(game, k.events, {}, 16000);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    if (!k.on) {
      EXPECT_EQ(Reg(o, 10), 0);
      continue;
    }
    EXPECT_NEAR(Reg(o, 10), 1500, 3);
    EXPECT_NEAR(Reg(o, 11), 60 * 40, 3);
    // The voice plays for 3 s from the PW, which itself waits 812 ms.
    EXPECT_GT(Reg(o, 12), 1800);
    EXPECT_LT(Reg(o, 12), 3500);
    EXPECT_EQ(Reg(o, 14), 0);  // the choice still waits for the player
  }
}

TEST(AutoAdvance, CtrlStillSkipsAndTheLogPausesTheCount) {
  GameDir game;
  MakeGame(game, "CP(一二三)\nTS(1)\nCW(1)\nTG(1,R10)\nCP(四)\nTS(1)\nCW(1)\nTG(1,R11)\n");
  // The first wait: the log is open from 3000 to 3700, so the wait lasts
  // 1,500 ms plus those 700. The second: Ctrl ends it at once.
  Outcome o = Play(game, "1000 key a\n3000 wheel up\n3700 key escape\n5500 ctrl down\n", {}, 7000);
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_NEAR(Reg(o, 10), 2200, 5);
  EXPECT_LT(Reg(o, 11), 1500);
}

TEST(Wheel, WheelDownIsAClickInClickWaitsUnlessSwitchedOff) {
  struct Case {
    std::string config;
    int expected;
  } const cases[] = {{"", 1}, {"wheel-advance = off\n", 0}, {"wheel-advance = yes\n", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.config);
    GameDir game;
    MakeGame(game, "CP(雨)\nCW(1)\nRIC(R5,=,1)\nMW()\nRIC(R6,=,1)\n");
    if (!k.config.empty())
      WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + k.config);
    Outcome o = Play(game, "2500 wheel down\n3000 wheel down\n", {}, 3500);
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    EXPECT_EQ(Reg(o, 5), k.expected);  // CW
    EXPECT_EQ(Reg(o, 6), k.expected);  // MW
  }
}

TEST(Events, ComfortEventsAreCheckedLikeTheOthers) {
  GameDir game;
  MakeGame(game, "CW(1)\n");
  for (const char* bad :
       {"100 wheel sideways\n", "100 key pagedn\n", "100 key ab\n", "100 focus sideways\n"}) {
    SCOPED_TRACE(bad);
    WriteFileText(game / "events.txt", bad);
    RunResult r =
        game.RunVok("--events " + Quote((game / "events.txt").string()) + " --stop-at 100");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("events.txt:1"), std::string::npos) << r.err;
  }
}

// The spoken text of the demo: the first pages of its story, each page's
// text since the last click wait one line, register displays as digits.
TEST(Speech, TheDemosFirstPagesAreSpokenInOrder) {
  GameDir game;
  RunResult b = BuildDemo(game);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::string events = "1700 ctrl down\n";
  for (int t = 2000; t < 9000; t += 250) events += std::to_string(t) + " click 320 190\n";
  const fs::path spoken = game / "spoken.txt";
  Outcome o = Play(game, events, {}, 9000, "--speak-log " + Quote(spoken.string()));
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  const std::string text = ReadFileText(spoken);
  std::vector<std::string> lines;
  for (size_t p = 0, e; (e = text.find('\n', p)) != std::string::npos; p = e + 1) {
    lines.push_back(text.substr(p, e - p));
  }
  ASSERT_GE(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0],
            "第一章　雨后的车站 雨停了。站台上只剩下我一个人。 远处传来列车的汽笛声， "
            "可是时刻表上的那一班早已开走。");
  EXPECT_EQ(lines[1], "车票上印着：第１２０５号。");
  EXPECT_EQ(lines[2], "「……你也在等车吗？」 回头一看，一个撑着伞的女孩站在灯下。");
  EXPECT_EQ(lines[3], "「下一班车，要等３０分钟呢。」");
  EXPECT_EQ(lines[4],
            "候车室里很暖和。长椅上有５５个座位， 可是只有我们两个人。 钱包里的余额：０元。");
}

TEST(Speech, ChoicesAreReadWhenShownAndASpeakLogThatCannotBeWrittenIsAnError) {
  GameDir game;
  MakeGame(game,
           "CP(往哪里走)\nSEGS(0,100,100,0,0,50,20,128,100,100)\n"
           "SEGS(1,100,200,0,0,50,20,128,100,200)\nSEP(2,上山,回家,,,R13)\n");
  const fs::path spoken = game / "spoken.txt";
  Outcome o = Play(game, "", {}, 3000, "--speak-log " + Quote(spoken.string()));
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(ReadFileText(spoken), "往哪里走 上山 回家\n");
  RunResult r = game.RunVok("--stop-at 100 --speak-log " + Quote((game / "no" / "dir").string()));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("speech log"), std::string::npos) << r.err;
}

// --- the window away: focus and minimising ----------------------------------

// "LEAVE|BACK": the window leaves at `from` and comes back a second later.
std::string AwayEvents(const std::string& away, int from) {
  const size_t bar = away.find('|');
  return std::to_string(from) + " " + away.substr(0, bar) + "\n" + std::to_string(from + 1000) +
         " " + away.substr(bar + 1) + "\n";
}

// The milliseconds that the game's clock counted in a click wait that the
// click at 5000 ends, while the window was away from 3000 to 4000.
TEST(Focus, PauseHoldsTheGamesClockWhileTheWindowIsAwayAndTheOthersDoNot) {
  struct Case {
    const char* name;
    std::string config;
    std::string away;  // the two events, at 3000 and 4000
    int held;          // the milliseconds left out
  } const cases[] = {
      {"default, unfocused", "", "focus out|focus in", 0},
      {"default, minimised", "", "minimise|restore", 0},
      {"pause, unfocused", "unfocused = pause\n", "focus out|focus in", 1000},
      {"pause, minimised", "unfocused = Pause\n", "minimise|restore", 1000},
      {"mute", "unfocused = mute\n", "focus out|focus in", 0},
      {"play", "unfocused = play\n", "minimise|restore", 0},
  };
  auto waited = [](const std::string& config, const std::string& events) {
    GameDir game;
    MakeGame(game, "CP(雨)\nTS(1)\nCW(1)\nTG(1,R10)\nCW(1)\n");
    if (!config.empty()) WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + config);
    Outcome o = Play(game, events + "5000 click 10 10\n", {}, 5500);
    EXPECT_EQ(o.run.exitCode, 1) << o.run.err;
    EXPECT_EQ(o.run.err.find("unfocused"), std::string::npos) << o.run.err;
    return Reg(o, 10);
  };
  const int64_t plain = waited("", "");
  ASSERT_GT(plain, 2500);  // the wait began before 2500
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(waited(k.config, AwayEvents(k.away, 3000)), plain - k.held);
  }
}

TEST(Focus, AValueNotUnderstoodIsSaidAndTheDefaultKept) {
  GameDir game;
  MakeGame(game, "CP(雨)\nTS(1)\nCW(1)\nTG(1,R10)\nCW(1)\n");
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nunfocused = sleep\n");
  Outcome o = Play(game, "3000 minimise\n4000 restore\n5000 click 10 10\n", {}, 5500);
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_NE(o.run.err.find("unfocused = sleep is not mute, pause or play"), std::string::npos)
      << o.run.err;
  EXPECT_EQ(o.run.err.find("unknown key"), std::string::npos) << o.run.err;
  EXPECT_GT(Reg(o, 10), 2500);  // minimised: muted, never paused
}

// Looping music heard through the recording: the blocks played while the
// window was away are silence when the mix is muted, and the game's state
// at the end is that of a run that never lost the window.
TEST(Focus, AMutedMixIsRecordedAsSilenceAndLeavesTheGameAsItWas) {
  struct Case {
    const char* name;
    std::string config;
    std::string away;
    bool silent;
  } const cases[] = {
      {"default, unfocused", "", "focus out|focus in", false},
      {"default, minimised", "", "minimise|restore", true},
      {"mute, unfocused", "unfocused = mute\n", "focus out|focus in", true},
      {"play, minimised", "unfocused = play\n", "minimise|restore", false},
      {"off, minimised", "unfocused = off\n", "minimise|restore", false},
      {"pause, unfocused", "unfocused = pause\n", "focus out|focus in", true},
  };
  struct Heard {
    std::vector<bool> silentBlocks;  // each 200 ms block after the music began
    std::string state;
  };
  auto play = [](const std::string& config, const std::string& events) {
    GameDir game;
    MakeGame(game, "PWB(2,B02.wav,1,0,100,2,0)\nCW(1)\n");
    WriteFileText(game / "B02.wav", Wav(22050, 1, std::vector<int16_t>(22050, 5000)));
    if (!config.empty()) WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + config);
    const fs::path wav = game / "out.wav";
    Outcome o = Play(game, events, {}, 7000, "--record-audio " + Quote(wav.string()));
    EXPECT_EQ(o.run.exitCode, 1) << o.run.err;
    const std::vector<int16_t> out = Samples(ReadFileText(wav));
    Heard h;
    for (size_t b = FirstNonZero(out) / kBlockSamples; (b + 1) * kBlockSamples <= out.size(); ++b) {
      const auto from = out.begin() + static_cast<std::ptrdiff_t>(b * kBlockSamples);
      h.silentBlocks.push_back(
          std::all_of(from, from + kBlockSamples, [](int16_t v) { return v == 0; }));
    }
    h.state = ReadFileText(game / "state.json");
    return h;
  };
  const Heard plain = play("", "");
  ASSERT_GT(plain.silentBlocks.size(), 15u);
  ASSERT_EQ(std::count(plain.silentBlocks.begin() + 1, plain.silentBlocks.end(), true), 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Heard h = play(k.config, AwayEvents(k.away, 4000));
    ASSERT_EQ(h.silentBlocks.size(), plain.silentBlocks.size());
    // One second away: five blocks of silence in a row, the music on both sides.
    const auto first = std::find(h.silentBlocks.begin() + 1, h.silentBlocks.end(), true);
    const auto silent = std::count(h.silentBlocks.begin() + 1, h.silentBlocks.end(), true);
    if (!k.silent) {
      EXPECT_EQ(silent, 0);
      EXPECT_EQ(h.state, plain.state);
      continue;
    }
    EXPECT_EQ(silent, 5);
    ASSERT_LE(first + 5, h.silentBlocks.end());
    EXPECT_TRUE(std::all_of(first, first + 5, [](bool b) { return b; }));
    EXPECT_NE(first + 5, h.silentBlocks.end());
    // The music went on under the silence: the channels end as they would have.
    if (k.config.find("pause") == std::string::npos) {
      EXPECT_EQ(h.state, plain.state);
    }
  }
}

// --- copying text ----------------------------------------------------------

// Two pages: two lines, then one; R5 is set once the second page's wait ends.
const std::string kCopyPages =
    "CP(雨停了。)\nCPL(255,255,255,20,60,站台上只剩下我。)\nCW(2)\nCP(远处A\\传来汽笛声)\nCW(2)"
    "\nRIC(R5,=,1)\n"
    "CW(1)\n";

// What a run copied: the clipboard log's lines.
std::vector<std::string> Copies(const fs::path& log) {
  std::vector<std::string> lines;
  const std::string text = ReadFileText(log);
  for (size_t p = 0, e; (e = text.find('\n', p)) != std::string::npos; p = e + 1) {
    lines.push_back(text.substr(p, e - p));
  }
  return lines;
}

TEST(Clipboard, CtrlCCopiesThePageAndEachPageCopiesEveryPageAsItWaits) {
  const std::string ctrlC = "ctrl down\n{} key c\n{} ctrl up\n";
  auto at = [&](int ms) {
    std::string e = ctrlC, t = std::to_string(ms);
    for (size_t p; (p = e.find("{}")) != std::string::npos;) e.replace(p, 2, t);
    return t + " " + e;
  };
  const std::string page1 = "雨停了。\\n站台上只剩下我。";
  const std::string page2 = "远处A\\\\传来汽笛声";
  struct Case {
    const char* name;
    std::string config;
    std::string events;
    std::vector<std::string> copied;
  } const cases[] = {
      {"Ctrl+C on each page", "", at(2500) + "3000 click 10 10\n" + at(4500), {page1, page2}},
      {"C alone", "", "2500 key c\n3000 click 10 10\n", {}},
      {"off", "clipboard = off\n", at(2500) + "3000 click 10 10\n", {}},
      {"each page", "clipboard = each-page\n", "3000 click 10 10\n", {page1, page2}},
      {"each page and Ctrl+C", "clipboard = each-page\n", at(2500), {page1, page1, page2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameDir game;
    MakeGame(game, kCopyPages);
    if (!k.config.empty())
      WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\n" + k.config);
    const fs::path log = game / "copied.txt";
    Outcome o = Play(game, k.events + "5000 click 10 10\n", {}, 5500,
                     "--clipboard-log " + Quote(log.string()));
    ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
    EXPECT_EQ(Copies(log), k.copied);
    EXPECT_EQ(o.run.err.find("clipboard"), std::string::npos) << o.run.err;
    // Ctrl+C is no click: the second page waited for its own.
    EXPECT_EQ(Reg(o, 5), k.events.find("3000 click") == std::string::npos ? 0 : 1);
  }
}

TEST(Clipboard, CopyingLeavesThePictureAndTheStateAsTheyWere) {
  auto run = [](const std::string& events, const std::string& extra) {
    GameDir game;
    MakeGame(game, kCopyPages);
    WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nclipboard = each-page\n");
    Outcome o = Play(game, events, {2600, 3600}, 4000, extra);
    EXPECT_EQ(o.run.exitCode, 1) << o.run.err;
    return std::make_pair(o, ReadFileText(game / "state.json"));
  };
  const auto plain = run("3000 click 10 10\n", "");
  const auto copied = run("2500 ctrl down\n2500 key c\n2500 ctrl up\n3000 click 10 10\n",
                          "--clipboard-log copied.txt");
  ASSERT_TRUE(plain.first.shots[0].ok && plain.first.shots[1].ok);
  EXPECT_EQ(copied.first.shots[0].px, plain.first.shots[0].px);
  EXPECT_EQ(copied.first.shots[1].px, plain.first.shots[1].px);
  EXPECT_EQ(copied.second, plain.second);
}

TEST(Clipboard, CtrlCOverTheTextLogCopiesTheLinesItShows) {
  GameDir game;
  MakeGame(game, kCopyPages);
  const fs::path log = game / "copied.txt";
  // The log opens in the second page's wait, with both pages in view; then
  // Ctrl+C outside it again copies the page.
  Outcome o = Play(game,
                   "3000 click 10 10\n4000 wheel up\n4200 ctrl down\n4200 key c\n4200 ctrl up\n"
                   "4400 key escape\n4600 ctrl down\n4600 key c\n4600 ctrl up\n",
                   {4300}, 5000, "--clipboard-log " + Quote(log.string()));
  ASSERT_EQ(o.run.exitCode, 1) << o.run.err;
  EXPECT_EQ(Copies(log), (std::vector<std::string>{
                             "雨停了。\\n站台上只剩下我。\\n\\n远处A\\\\传来汽笛声",
                             "远处A\\\\传来汽笛声",
                         }));
  EXPECT_EQ(Reg(o, 5), 0);  // the log and the copies ended no wait
}

TEST(Clipboard, AClipboardLogThatCannotBeWrittenIsAnError) {
  GameDir game;
  MakeGame(game, "CW(1)\n");
  RunResult r =
      game.RunVok("--stop-at 100 --clipboard-log " + Quote((game / "no" / "dir").string()));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("clipboard log"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vok::test

// Translations shown at run time: a game's lang/LL.po chosen by --lang,
// vok.ini's lang= or the environment; the translated page, the choice's
// captions, the text log and the speech log; the game's own text when no
// translation is chosen.
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

// Statements counted from the label mark: 你好 is the 4th, SEP the 8th, 到家了
// the 1st after &家&.
const std::string kScript =
    "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\n"
    "CP(你好)\n"
    "CW(2)\n"
    "SEGS(0,100,100,0,0,50,20,128,100,100)\n"
    "SEGS(1,100,200,0,0,50,20,128,100,200)\n"
    "SEP(2,上山,回家,,,R13)\n"
    "RICJ(R13,=,1,家)\n"
    "CP(山上)\nCW(2)\nSTW(100000)\n%\n"
    "&家&\nCP(到家了)\nCW(2)\nSTW(100000)\n%\n"
    "&Ｈシーントップ&\n";

const std::string kEnglish =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: "
    "en\\n\"\n\n"
    "msgctxt \"初期設定/4\"\nmsgid \"你好\"\nmsgstr \"Hello\"\n\n"
    "msgctxt \"初期設定/8:0\"\nmsgid \"上山\"\nmsgstr \"Hill\"\n\n"
    "msgctxt \"初期設定/8:1\"\nmsgid \"回家\"\nmsgstr \"Home\"\n\n"
    "msgctxt \"家/1\"\nmsgid \"到家了\"\nmsgstr \"At home\"\n";

void MakeGame(const GameDir& game, bool withLang) {
  game.WriteIni("INSTMODE=0\n");
  Pattern(640, 480, 9).Save(game / "nowload.bmp");
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(kScript);
  ASSERT_EQ(c.exitCode, 0) << c.err;
  if (withLang) {
    fs::create_directories(game / "lang");
    WriteFileText(game / "lang" / "en.po", kEnglish);
    WriteFileText(
        game / "lang" / "vok-screens.en.po",
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"message\"\nmsgid \"正在创建存档文件\"\nmsgstr \"Making the save file\"\n");
  }
}

// The lines of a file.
std::vector<std::string> Lines(const fs::path& p) {
  const std::string text = ReadFileText(p);
  std::vector<std::string> lines;
  for (size_t at = 0, e; (e = text.find('\n', at)) != std::string::npos; at = e + 1) {
    lines.push_back(text.substr(at, e - at));
  }
  return lines;
}

struct Outcome {
  RunResult result;
  std::vector<std::string> spoken, copied;
  int64_t chosen = -1;
  std::string shot;  // the picture at 2900 ms, the first page typed
};

// Plays the first page, clicks on, takes the second button, and reads on.
Outcome Play(const GameDir& game, const std::string& options, const std::string& environment = "",
             const std::string& config = "", const std::string& keys = "") {
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nclipboard = each-page\n" + config);
  WriteFileText(game / "events.txt",
                keys + "3000 click 10 10\n4000 move 120 210\n4100 click 120 210\n");
  const fs::path shot = game / "shot.png";
  Outcome r;
  r.result = RunCommand(
      game.Environment() + environment + Quote(VokPath()) + " --headless --simulated-time" +
          " --events " + Quote((game / "events.txt").string()) + " --speak-log " +
          Quote((game / "spoken.txt").string()) + " --clipboard-log " +
          Quote((game / "copied.txt").string()) + " --snapshot 2900=" + Quote(shot.string()) +
          " --dump-state " + Quote((game / "state.json").string()) + " --stop-at 6500 " + options +
          " " + Quote(game.Path().string()),
      game / "run.err");
  r.spoken = Lines(game / "spoken.txt");
  r.copied = Lines(game / "copied.txt");
  r.shot = ReadFileText(shot);
  r.chosen = Json::Parse(ReadFileText(game / "state.json"))["SceneState"]["registers"][13].Int();
  return r;
}

TEST(Translation, TheChosenLanguageIsShownSpokenAndKeptInTheLog) {
  GameDir game;
  MakeGame(game, true);
  const Outcome r = Play(game, "--lang en");
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  EXPECT_EQ(r.chosen, 1) << "the second button's branch";
  // The built-in screens' own texts come from vok-screens.en.po.
  EXPECT_NE(r.result.err.find(": Making the save file\n"), std::string::npos) << r.result.err;
  // The translated captions are read out with the page before them; the
  // untranslated 山上 is not met on this branch.
  EXPECT_EQ(r.spoken, (std::vector<std::string>{"Hello", "Hill Home", "At home"}));
  // Each page copied from the text log as it ends.
  EXPECT_EQ(r.copied, (std::vector<std::string>{"Hello", "At home"}));
}

TEST(Translation, WithoutAChosenLanguageTheGameIsAsItWas) {
  GameDir plain;
  MakeGame(plain, false);
  const Outcome original = Play(plain, "");
  ASSERT_EQ(original.result.exitCode, 1) << original.result.err;
  EXPECT_EQ(original.spoken, (std::vector<std::string>{"你好", "上山 回家", "到家了"}));
  ASSERT_FALSE(original.shot.empty());

  GameDir game;
  MakeGame(game, true);
  // The environment's first shipped language is the default; "none" and
  // a language the game lacks in the environment leave the game's own text.
  struct Case {
    const char* name;
    std::string options, environment, config;
    bool english;
  } const cases[] = {
      {"--lang none", "--lang none", "LANGUAGE=en ", "", false},
      {"lang=none", "", "LANGUAGE=en ", "lang = none\n", false},
      {"no shipped language", "", "LANGUAGE=fr:de LC_ALL= LC_MESSAGES= LANG=C ", "", false},
      {"LANGUAGE", "", "LANGUAGE=fr:en_GB ", "", true},
      {"LANG", "", "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8 ", "", true},
      {"lang=en", "", "LANGUAGE=fr ", "lang = en\n", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Outcome r = Play(game, k.options, k.environment, k.config);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(r.chosen, 1);
    EXPECT_EQ(r.spoken.empty() ? "" : r.spoken[0], k.english ? "Hello" : "你好");
    EXPECT_EQ(r.shot == original.shot, !k.english) << "the first page's picture";
  }
}

// F3 in a click wait types the page again in the next language: the
// picture is that of a run begun in it, and the log and speech follow.
TEST(Translation, TheLanguageKeyTypesThePageAgain) {
  GameDir game;
  MakeGame(game, true);
  const Outcome english = Play(game, "--lang en");
  const Outcome original = Play(game, "--lang none");
  ASSERT_FALSE(english.shot.empty());
  ASSERT_NE(english.shot, original.shot);
  const std::string clear = "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C ";
  struct Case {
    const char* name;
    std::string keys;
    const Outcome& looksLike;
    std::vector<std::string> spoken, copied;
  } const cases[] = {
      {"once",
       "2800 key f3\n",
       english,
       {"你好", "Hello", "Hill Home", "At home"},
       {"你好", "At home"}},  // each page is copied as its wait begins
      {"twice",
       "2700 key f3\n2800 key f3\n",
       original,
       {"你好", "Hello", "你好", "上山 回家", "到家了"},
       {"你好", "到家了"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Outcome r = Play(game, "", clear, "", k.keys);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_TRUE(r.shot == k.looksLike.shot) << "the page typed again";
    EXPECT_EQ(r.chosen, 1);
    EXPECT_EQ(r.spoken, k.spoken);
    EXPECT_EQ(r.copied, k.copied);
  }
}

// A typeset translation keeps CPC's colour, shows a register display's
// value, breaks its line at a line break of the msgstr, and leaves the
// cursor after its last glyph, where the next text goes on.
TEST(Translation, TypesetTextKeepsColourRegistersAndLineBreaks) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  Picture(640, 480).Save(game / "nowload.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(
      "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\nRIC(R12,=,42)\n"
      "CPC(255,0,0,得分R12)\nCP(第二行)\nCW(2)\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  WriteFileText(game / "lang" / "en.po",
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                "msgctxt \"初期設定/5\"\nmsgid \"得分R12\"\nmsgstr \"Score R12\\nRight\"\n");
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nclipboard = each-page\n");
  const fs::path shot = game / "shot.png";
  RunResult r =
      game.RunVok("--lang en --snapshot 3500=" + Quote(shot.string()) + " --clipboard-log " +
                  Quote((game / "copied.txt").string()) + " --dump-state " +
                  Quote((game / "state.json").string()) + " --stop-at 3600");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  // "Right" is a word, not a register display; the untranslated CP goes on
  // after it on the same line.
  EXPECT_EQ(ReadFileText(game / "copied.txt"), "Score 42\\nRight第二行\n");
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(shot.string(), px, w, h) && w == 640 && h == 480);
  // CPC's ink, as the game's own CPC(255,0,0) shows it (its colour's low
  // byte lands on green), on the first two lines (30 pixels high each) and
  // none below them; white only on the second, after "Right".
  auto count = [&](int top, int bottom, bool ink) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(479 - y) * 640 + x) * 3];  // b, g, r
        n += ink ? (p[1] > 128 && p[2] < 64 && p[0] < 64) : (p[2] > 128 && p[1] > 128);
      }
    }
    return n;
  };
  EXPECT_GT(count(100, 130, true), 20);
  EXPECT_GT(count(130, 160, true), 20);
  EXPECT_EQ(count(160, 480, true), 0);
  EXPECT_EQ(count(100, 130, false), 0);
  EXPECT_GT(count(130, 160, false), 20);
  const Json state = Json::Parse(ReadFileText(game / "state.json"));
  EXPECT_EQ(state["SceneState"]["cursorY"].Int(), 130);
  EXPECT_GT(state["SceneState"]["cursorX"].Int(), 20 + 4 * 24) << "after 第二行, after Right";
}

// The demo's English translation: every page fits its text area, and the
// story plays in English from its first page on, register displays and
// the choices included.
TEST(Translation, TheDemoPlaysInEnglish) {
  GameDir game;
  RunResult b = BuildDemo(game);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  RunResult check =
      RunCommand(Quote(VoktoolPath()) + " text check " + Quote(game.Path().string()) + " --lang en",
                 game / "check.err", game / "check.out");
  EXPECT_EQ(check.exitCode, 0) << check.err << ReadFileText(game / "check.out");
  std::string events = "1700 ctrl down\n";
  for (int t = 2000; t < 30000; t += 250) events += std::to_string(t) + " click 320 190\n";
  WriteFileText(game / "events.txt", events);
  const fs::path spoken = game / "spoken.txt";
  RunResult r =
      game.RunVok("--lang en --stop-at 30000 --events " + Quote((game / "events.txt").string()) +
                  " --speak-log " + Quote(spoken.string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  for (const std::string& report : r.reports) {
    EXPECT_EQ(report.find("無効な文字列"), std::string::npos) << report;
    EXPECT_EQ(report.find("レジスタ"), std::string::npos) << report;
  }
  const std::vector<std::string> lines = Lines(spoken);
  ASSERT_GE(lines.size(), 6u) << ReadFileText(spoken);
  EXPECT_EQ(lines[0],
            "Chapter 1: The station after the rain The rain stopped. I'm alone on the platform. "
            "From far away comes the whistle of a train, but the one on the timetable left long "
            "ago.");
  EXPECT_EQ(lines[1], "The ticket is printed: No. 1205.");
  EXPECT_EQ(lines[2],
            "\"...Are you waiting for the train too?\" I turn around: a girl with an umbrella is "
            "standing under the lamp.");
  EXPECT_EQ(lines[3], "\"The next train is 30 minutes away.\"");
  EXPECT_EQ(lines[4],
            "The waiting room is warm. The benches have 55 seats, but there are only the two of "
            "us. Left in my wallet: 0 yuan.");
  const std::string all = ReadFileText(spoken);
  EXPECT_NE(all.find("To the garden Up the hill The sunset Home"), std::string::npos) << all;
}

// Auto-advance lets a page stand by the characters shown: 40 clusters of
// a translation (2,400 ms) where the original has 2 (the least, 1,500 ms).
TEST(Translation, AutoAdvanceCountsTheCharactersShown) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  Picture(640, 480).Save(game / "nowload.bmp");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(
      "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\nSTW(1500)\n"
      "CP(你好)\nTS(1)\nCW(2)\nTG(1,R10)\nSTW(100000)\n%\n&Ｈシーントップ&\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  WriteFileText(game / "lang" / "en.po",
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                "msgctxt \"初期設定/4\"\nmsgid \"你好\"\n"
                "msgstr \"Good evening to you, and welcome home!!!\"\n");
  WriteFileText(game.ConfigHome() / "vok" / "vok.ini", "[vok]\nauto-advance = on\n");
  for (const auto& [lang, ms] : {std::pair<const char*, int>{"none", 1500}, {"en", 2400}}) {
    SCOPED_TRACE(lang);
    const fs::path dump = game / "state.json";
    RunResult r = game.RunVok(std::string("--lang ") + lang + " --stop-at 8000 --dump-state " +
                              Quote(dump.string()));
    ASSERT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NEAR(Json::Parse(ReadFileText(dump))["SceneState"]["registers"][10].Int(), ms, 3);
  }
}

TEST(Translation, ALanguageTheGameDoesNotShipIsAnError) {
  GameDir game;
  MakeGame(game, true);
  RunResult r = game.RunVok("--lang fr --stop-at 100");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("lang/fr.po"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vok::test

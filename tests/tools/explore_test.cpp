// voktool explore on games made here: every route through two nested
// choices and how each ends (back at the title, at the end of the script,
// in a loop, at the minigame), the coverage listing and lcov file of what
// ran, the labels and pages never reached, a report with the choices that
// lead to it, the route limit, and the clicks an MC polls for and the
// regions of an MI hit map as branch points.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "kit_support.h"

namespace vok::test {
namespace {

using nlohmann::json;

// Two nested choices, four routes: 东 > 山 loads a picture the game lacks
// and goes back to the title; 东 > 海 runs to the end of the script; 西 > 左
// jumps back to the second choice with its register as it was (a loop);
// 西 > 右 starts the minigame. &孤& is jumped to by nothing.
const std::string kStory =
    "&初期設定&\n"
    "ZTIT()\n"
    "SEP(2,东,西,,,R1)\n"
    "RICJ(R1,=,1,西)\n"
    "SEP(2,山,海,,,R2)\n"
    "RICJ(R2,=,1,海)\n"
    "GS(nopic)\n"
    "SJ(初期設定)\n"
    "&海&\n"
    "CP(海边)\n"
    "%\n"
    "&西&\n"
    "SEP(2,左,右,,,R3)\n"
    "RICJ(R3,=,0,西)\n"
    "ZOTH(R4,R5,R6)\n"
    "&孤&\n"
    "CP(没人来过)\n"
    "%\n"
    "&Ｈシーントップ&\n"
    "%\n";

void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\nEXEFILE=.\n");
  ASSERT_EQ(game.CompileScript(script).exitCode, 0);
  ASSERT_EQ(game.BuildPack().exitCode, 0);
}

struct Explored {
  ToolRun run;
  fs::path out;
  // result.json as read after the run.
  json Result() const { return json::parse(ReadFileText(out / "result.json"), nullptr, false); }
};

Explored Explore(const GameDir& game, const std::string& options = "") {
  Explored e;
  e.out = game / "explore-out";
  e.run = RunTool("explore " + Quote(game.Path().string()) + " -o " + Quote(e.out.string()) + " " +
                  options);
  return e;
}

// Each route's choices joined with " > ", and how it ends.
std::map<std::string, std::string> Routes(const json& result) {
  std::map<std::string, std::string> out;
  for (const json& r : result["routes"]) {
    std::string path;
    for (const json& step : r["choices"])
      path += (path.empty() ? "" : " > ") + step.get<std::string>();
    out[path] = r["end"].get<std::string>();
  }
  return out;
}

// The listing's count column by line number.
std::map<int, std::string> ListingCounts(const std::string& listing) {
  std::map<int, std::string> out;
  std::istringstream in(listing);
  const std::regex row(R"(^ *([^:]+):\s*(\d+):)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row) && std::stoi(m[2]) > 0) out[std::stoi(m[2])] = m[1];
  }
  return out;
}

TEST(Explore, EveryRouteOfTwoNestedChoicesAndHowEachEnds) {
  GameDir game;
  MakeGame(game, kStory);
  // The same routes whatever the number of jobs.
  for (const char* jobs : {"--jobs 1", "--jobs 4"}) {
    SCOPED_TRACE(jobs);
    const Explored e = Explore(game, jobs);
    ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
    const json result = e.Result();
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(Routes(result), (std::map<std::string, std::string>{
                                  {"SEP 东 > SEP 山", "title"},
                                  {"SEP 东 > SEP 海", "script end"},
                                  {"SEP 西 > SEP 左", "loop"},
                                  {"SEP 西 > SEP 右", "minigame"},
                              }));
    EXPECT_NE(e.run.out.find("routes: 4 ("), std::string::npos) << e.run.out;
    EXPECT_NE(e.run.out.find("routes that do not go back to the title: 3\n"), std::string::npos)
        << e.run.out;
  }
}

TEST(Explore, CoverageMarksWhatNoRouteRan) {
  GameDir game;
  MakeGame(game, kStory);
  const Explored e = Explore(game);
  ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
  const json result = e.Result();
  const std::map<int, std::string> counts = ListingCounts(ReadFileText(e.out / "coverage.txt"));
  // Line: what the listing says. A count is of the runs over the explored
  // routes: the first lines run again on the route back to the title, the
  // statements after a choice once for each answer, those of the loop once
  // more. Label marks and the end marks '%' are no statements.
  const std::map<int, std::string> expected = {
      {1, "-"},  {2, "2"},  {3, "1"},      {4, "2"},  {5, "1"},  {6, "2"},  {7, "1"},
      {8, "1"},  {9, "-"},  {10, "1"},     {11, "-"}, {12, "-"}, {13, "2"}, {14, "2"},
      {15, "1"}, {16, "-"}, {17, "#####"}, {18, "-"}, {19, "-"}, {20, "-"},
  };
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(ReadFileText(e.out / "unreached.txt"), "孤\nＨシーントップ\n");
  // The story graph takes the list as it stands: every name is a label.
  const ToolRun graph = RunTool("graph " + Quote(game.Path().string()) + " --unreached " +
                                Quote((e.out / "unreached.txt").string()) + " -o " +
                                Quote((game / "story.dot").string()));
  EXPECT_EQ(graph.exitCode, 0) << graph.err;
  EXPECT_EQ(graph.err, "");
  ASSERT_EQ(result["unreached"]["pages"].size(), 1u);
  EXPECT_EQ(result["unreached"]["pages"][0]["text"], "没人来过");
  EXPECT_EQ(result["unreached"]["pages"][0]["line"], 17);

  // The lcov tracefile: one record for the script's source, a DA line for
  // each statement line with the listing's count, and LF and LH to match.
  const std::string info = ReadFileText(e.out / "coverage.info");
  std::istringstream in(info);
  std::vector<std::string> records;
  std::map<int, long long> da;
  int lf = -1, lh = -1, hit = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("SF:", 0) == 0) records.push_back(line.substr(3));
    if (line.rfind("DA:", 0) == 0) {
      const size_t comma = line.find(',');
      const long long n = std::stoll(line.substr(comma + 1));
      da[std::stoi(line.substr(3, comma - 3))] = n;
      if (n > 0) ++hit;
    }
    if (line.rfind("LF:", 0) == 0) lf = std::stoi(line.substr(3));
    if (line.rfind("LH:", 0) == 0) lh = std::stoi(line.substr(3));
  }
  ASSERT_EQ(records.size(), 1u) << info;
  EXPECT_TRUE(fs::exists(records[0])) << records[0];
  EXPECT_EQ(info.substr(info.size() - 14), "end_of_record\n");
  EXPECT_EQ(lf, static_cast<int>(da.size()));
  EXPECT_EQ(lh, hit);
  // lcov's own genhtml reads it, and counts the lines as the file does.
  const RunResult html = RunCommand("genhtml -q " + Quote((e.out / "coverage.info").string()) +
                                        " -o " + Quote((e.out / "html").string()),
                                    e.out / "genhtml.err", e.out / "genhtml.out");
  EXPECT_EQ(html.exitCode, 0) << html.err;
  EXPECT_TRUE(fs::is_regular_file(e.out / "html" / "index.html"));
  RunResult summary = RunCommand("lcov --summary " + Quote((e.out / "coverage.info").string()),
                                 e.out / "lcov.err", e.out / "lcov.out");
  EXPECT_NE((ReadFileText(e.out / "lcov.out") + summary.err)
                .find("(" + std::to_string(lh) + " of " + std::to_string(lf) + " lines)"),
            std::string::npos)
      << ReadFileText(e.out / "lcov.out") << summary.err;
  for (const auto& [line, count] : expected) {
    if (count == "-") {
      EXPECT_EQ(da.count(line), 0u) << line;
    } else {
      EXPECT_EQ(da[line], count == "#####" ? 0 : std::stoll(count)) << line;
    }
  }
}

TEST(Explore, ReportsComeWithTheChoicesThatLeadThere) {
  GameDir game;
  MakeGame(game, kStory);
  const Explored e = Explore(game);
  ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
  const json result = e.Result();
  std::set<std::string> nopic;
  for (const json& r : result["reports"]) {
    if (r["text"].get<std::string>().find("nopic") != std::string::npos) {
      nopic.insert(r["choices"].get<std::string>());
    }
  }
  EXPECT_EQ(nopic, std::set<std::string>{"SEP 东 > SEP 山"}) << result["reports"].dump(1);
  EXPECT_NE(e.run.out.find("after SEP 东 > SEP 山"), std::string::npos) << e.run.out;
  // The report page shows a thumbnail at each choice of a route.
  const std::string html = ReadFileText(e.out / "report.html");
  const std::regex img("<img src=\"(thumbs/[0-9]+\\.png)\"");
  int shown = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator();
       ++it) {
    EXPECT_TRUE(fs::is_regular_file(e.out / (*it)[1].str())) << (*it)[1];
    ++shown;
  }
  EXPECT_EQ(shown, 8);  // two choices on each of the four routes
}

TEST(Explore, TheRouteLimitIsHonouredAndSaid) {
  GameDir game;
  MakeGame(game, kStory);
  const Explored e = Explore(game, "--max-routes 3");
  ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
  const json result = e.Result();
  EXPECT_EQ(result["routes"].size(), 3u);
  EXPECT_EQ(result["limit"], "--max-routes 3");
  EXPECT_NE(e.run.out.find("limit hit: --max-routes 3"), std::string::npos) << e.run.out;
}

// A poll of two rectangles in a loop, then a hit map of two regions: each
// rectangle is a route, a poll gone round without a click none; each region
// of the map is one.
TEST(Explore, PolledRectanglesAndHitMapRegionsAreBranchPoints) {
  GameDir game;
  std::vector<uint8_t> map(640 * 480 * 3, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 320; x < 640; ++x) map[(static_cast<size_t>(y) * 640 + x) * 3] = 5;  // blue 5
  }
  fs::create_directories(game / "pictures");
  ASSERT_TRUE(archive::WriteBmpFile((game / "pictures" / "hits.bmp").string(), map.data(), 640, 480,
                                    640 * 3));
  MakeGame(game,
           "&初期設定&\n"
           "ZTIT()\n"
           "&等&\n"
           "MC(10,10,100,100,甲)\n"
           "MC(200,10,100,100,乙)\n"
           "STW(50)\n"
           "SJ(等)\n"
           "&甲&\n"
           "MI(hits,R7)\n"
           "RICJ(R7,=,5,右)\n"
           "SJ(初期設定)\n"
           "&右&\n"
           "SJ(初期設定)\n"
           "&乙&\n"
           "%\n"
           "&Ｈシーントップ&\n"
           "%\n");
  const Explored e = Explore(game);
  ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
  const json result = e.Result();
  EXPECT_EQ(Routes(result),
            (std::map<std::string, std::string>{
                {"MC click in 10,10-110,110 to 甲 > MI region 0", "title"},
                {"MC click in 10,10-110,110 to 甲 > MI region 5", "title"},
                {"MC no click in 10,10-110,110 > MC click in 200,10-300,110 to 乙", "script end"},
            }));
  EXPECT_EQ(result["idle"], 1);
  EXPECT_EQ(ReadFileText(e.out / "unreached.txt"), "Ｈシーントップ\n");
}

// How a route ends where the explorer cannot go on: one route each.
TEST(Explore, EachEndIsNamed) {
  struct Case {
    const char* statements;  // after the start label
    const char* route;       // the route's choices
    const char* end;         // the route's end in result.json
    const char* why;         // a part of what the summary says
  };
  const Case cases[] = {
      {"ZTIT()\nEFM(1,0,0,0,0,0,0,0,0,0)\n", "", "screen", "the item screen (EFM)"},
      {"ZTIT()\nEMOV(R1)\n", "", "screen", "the map screen (EMOV)"},
      {"ZTIT()\nZHSS()\n", "", "screen", "the scene replay (ZHSS)"},
      {"ZTIT()\nZOTH(R1,R2,R3)\n", "", "minigame", "the minigame (ZOTH)"},
      {"ZTIT()\nSEP(0,,,,,R1)\n", "", "no buttons", "a choice of no buttons (SEP)"},
      {"ZTIT()\nCP(完)\n%\n", "", "script end", "the end of the script"},
      {"ZTIT()\nSJ(初期設定)\n", "", "title", "back at the title screen"},
      // A title met after a choice is the end, not the start of the game.
      {"SEP(1,一,,,,R1)\nZTIT()\n", "SEP 一", "title", "back at the title screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    GameDir game;
    MakeGame(game, std::string("&初期設定&\n") + c.statements + "%\n&Ｈシーントップ&\n%\n");
    const Explored e = Explore(game);
    ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
    const json result = e.Result();
    EXPECT_EQ(Routes(result), (std::map<std::string, std::string>{{c.route, c.end}}));
    EXPECT_NE(e.run.out.find(c.why), std::string::npos) << e.run.out;
  }
}

// With --lang: each translated page that overflows, said to be on a route
// explored (甲, typed on the way to the end) or on none (乙, under a label
// nothing jumps to).
TEST(Explore, TranslatedPagesThatOverflowAreListedWithWhetherARouteShowsThem) {
  GameDir game;
  MakeGame(game,
           "&初期設定&\n"
           "ZTIT()\n"
           "CS(24,30,1,18,4)\n"
           "CPS(40,300)\n"
           "CP(一二三\n四五六\n七八九)\n"
           "CW(2)\n"
           "CP(甲)\n"
           "CW(2)\n"
           "%\n"
           "&孤&\n"
           "CP(乙)\n"
           "CW(2)\n"
           "%\n"
           "&Ｈシーントップ&\n"
           "%\n");
  const ToolRun pot = RunTool("text extract " + Quote((game / "script.chs").string()) + " -o " +
                              Quote((game / "game.pot").string()));
  ASSERT_EQ(pot.exitCode, 0) << pot.err;
  std::string po = ReadFileText(game / "game.pot");
  for (const char* id : {"甲", "乙"}) {
    ASSERT_TRUE(ReplaceOnce(po, std::string("msgid \"") + id + "\"\nmsgstr \"\"",
                            std::string("msgid \"") + id + "\"\nmsgstr \"1\\n2\\n3\\n4\""))
        << id;
  }
  fs::create_directories(game / "lang");
  WriteFileText(game / "lang" / "en.po", po);

  const Explored e = Explore(game, "--lang en");
  ASSERT_EQ(e.run.exitCode, 0) << e.run.err << e.run.out;
  EXPECT_NE(e.run.out.find("translated pages that overflow (lang/en.po): 2\n"), std::string::npos)
      << e.run.out;
  const json overflows = e.Result()["overflows"];
  ASSERT_EQ(overflows.size(), 2u) << e.Result().dump();
  std::map<bool, std::string> byReach;
  for (const json& o : overflows) byReach[o["reached"].get<bool>()] = o["message"];
  EXPECT_NE(byReach[true].find("page overflows by 1 lines"), std::string::npos);
  EXPECT_NE(byReach[false].find("page overflows by 1 lines"), std::string::npos);
  EXPECT_LT(po.find("\"甲\""), po.find("\"乙\""));
  // 甲's entry comes first in the PO, so its PO line is the smaller one.
  auto lineOf = [](const std::string& m) { return std::stoi(m.substr(m.find(':') + 1)); };
  EXPECT_LT(lineOf(byReach[true]), lineOf(byReach[false]));
  EXPECT_TRUE(fs::exists(e.out / "en-overflow.png"));
  EXPECT_NE(e.run.out.find("(on no route explored)"), std::string::npos) << e.run.out;

  // Without a translation of that name the run says so and fails.
  const Explored missing = Explore(game, "--lang de");
  EXPECT_EQ(missing.run.exitCode, 1);
  EXPECT_EQ(RunTool("explore " + Quote(game.Path().string()) + " --lang ../x").exitCode, 2);
}

TEST(Explore, BadArgumentsAndNoGame) {
  GameDir game;
  EXPECT_EQ(RunTool("explore").exitCode, 2);
  EXPECT_EQ(RunTool("explore " + Quote(game.Path().string()) + " --jobs 0").exitCode, 2);
  EXPECT_EQ(RunTool("explore " + Quote(game.Path().string()) + " --max-routes x").exitCode, 2);
  // A vok that cannot be run: the route is a failed one, and the run fails.
  MakeGame(game, "&初期設定&\nCP(一)\n%\n");
  const Explored e = Explore(game, "--vok /no/such/vok");
  EXPECT_EQ(e.run.exitCode, 1);
  EXPECT_NE(e.run.out.find("1 failed"), std::string::npos) << e.run.out;
  fs::remove(game / "RUMO.INI");
  const ToolRun none = RunTool("explore " + Quote(game.Path().string()));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no RUMO.INI"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace vok::test

// voktool graph on games made here: the DOT output holds each label, jump,
// call and choice with its caption, the SVG is well-formed and names the
// labels, and an unreached list colours what it names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kit_support.h"
#include "resources/builtin.h"
#include "script/script_file.h"

namespace vok::test {
namespace {

// A DOT file as Graphviz writes it: node statements and edge statements
// with their attributes, quoted values shown as Graphviz shows them.
struct Dot {
  std::map<std::string, std::map<std::string, std::string>> nodes;  // id -> attributes
  struct Edge {
    std::string from, to;
    std::map<std::string, std::string> attrs;
  };
  std::vector<Edge> edges;

  std::string Label(const std::string& id) const {
    auto n = nodes.find(id);
    if (n == nodes.end()) return "?" + id;
    auto l = n->second.find("label");
    return l == n->second.end() ? id : l->second;
  }
};

Dot ParseDot(std::string text) {
  // Graphviz breaks long quoted strings with a backslash and a line break.
  for (size_t at; (at = text.find("\\\n")) != std::string::npos;) text.erase(at, 2);
  std::vector<std::string> tokens;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      std::string value;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const char next = text[++i];
          value += next == 'n' ? '\n' : next;  // \\ and \" as themselves
        } else {
          value += text[i];
        }
      }
      ++i;
      tokens.push_back("\x01" + value);  // marked as quoted
    } else if (text.compare(i, 2, "->") == 0) {
      tokens.emplace_back("->");
      i += 2;
    } else if (std::strchr("[]{};,=", c)) {
      tokens.emplace_back(1, c);
      ++i;
    } else {
      const size_t end = text.find_first_of(" \t\n[]{};,=\"", i);
      tokens.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  auto plain = [](const std::string& t) { return t[0] == '\x01' ? t.substr(1) : t; };
  Dot dot;
  // Skip "digraph NAME {".
  size_t i = 0;
  while (i < tokens.size() && tokens[i] != "{") ++i;
  for (++i; i < tokens.size() && tokens[i] != "}";) {
    std::vector<std::string> head;
    std::map<std::string, std::string> attrs;
    for (; i < tokens.size() && tokens[i] != ";" && tokens[i] != "}" && tokens[i] != "["; ++i) {
      head.push_back(plain(tokens[i]));
    }
    if (i < tokens.size() && tokens[i] == "[") {
      for (++i; i + 2 < tokens.size() && tokens[i] != "]";) {
        attrs[plain(tokens[i])] = plain(tokens[i + 2]);
        i += 3;
        if (tokens[i] == ",") ++i;
      }
      ++i;
    }
    if (i < tokens.size() && tokens[i] == ";") ++i;
    if (head.size() == 3 && head[1] == "->") {
      dot.edges.push_back({head[0], head[2], attrs});
    } else if (head.size() == 1 && head[0] != "graph" && head[0] != "node" && head[0] != "edge") {
      dot.nodes[head[0]] = attrs;
    }
  }
  return dot;
}

// An edge by its ends' labels, its caption and its line style.
using Seen = std::tuple<std::string, std::string, std::string, std::string>;

std::multiset<Seen> EdgesOf(const Dot& dot) {
  std::multiset<Seen> out;
  for (const auto& e : dot.edges) {
    auto get = [&](const char* k) {
      auto a = e.attrs.find(k);
      return a == e.attrs.end() ? std::string() : a->second;
    };
    out.insert({dot.Label(e.from), dot.Label(e.to), get("label"), get("style")});
  }
  return out;
}

std::set<std::string> NodeLabels(const Dot& dot) {
  std::set<std::string> out;
  for (const auto& [id, attrs] : dot.nodes) out.insert(dot.Label(id));
  return out;
}

// A story with a choice, a condition, a click, a title call, a jump to a
// label that is not marked, code that no jump reaches and a scene replay.
const char* const kStory =
    "&初期設定&\n"
    "SEGS(0,100,100,0,0,200,40,128,110,110)\n"
    "SEGS(1,100,200,0,0,200,40,128,110,210)\n"
    "SEP(2,海へ行く,山へ行く,,,R5)\n"
    "RICJ(R5,=,0,海)\n"
    "RICJ(R5,=,1,山)\n"
    "SJ(山)\n"
    "&海&\n"
    "RICJ(R1,<=,3,山)\n"  // read by its first byte: <
    "MC(100,200,50,30,初期設定)\n"
    "RICJ(R1,~,3,山)\n"   // no such comparison: it never jumps
    "SJ(どこにもない)\n"  // not marked: the story goes on
    "ZTIT()\n"
    "&山&\n"
    "SEP(2,はい,いいえ,,,R7)\n"
    "RIC(R7,+,1)\n"  // the register no longer holds the choice
    "RICJ(R7,=,1,海)\n"
    "SJ(Ｈシーントップ)\n"
    "SJ(海)\n"  // after a jump: never runs
    "&Ｈシーントップ&\n"
    "SEP(9,一,二,三,四,R8)\n"  // four buttons at most: button 6 is none
    "RICJ(R8,=,3,山)\n"
    "RICJ(R8,=,6,海)\n"
    "ZHSS()\n"
    "%\n"
    "&a\\b<\"名&\n";

void MakeStory(const GameDir& game) {
  game.WriteIni("INSTMODE=0\nEXEFILE=.\n");
  ASSERT_EQ(game.CompileScript(kStory).exitCode, 0);
}

// `voktool graph` on the game into its file NAME (.dot or .svg), with more
// options; the file's text, or "" when the run fails.
std::string Draw(const GameDir& game, const std::string& name, ToolRun& r,
                 const std::string& options = "") {
  const std::string out = (game / name).string();
  r = RunTool("graph " + Quote(game.Path().string()) + options + " -o " + Quote(out));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.exitCode == 0 ? ReadFileText(out) : "";
}

TEST(Graph, DotHoldsEveryJumpCallAndChoiceWithItsCaption) {
  GameDir game;
  MakeStory(game);
  ToolRun r;
  const Dot dot = ParseDot(Draw(game, "story.dot", r));
  EXPECT_EQ(NodeLabels(dot),
            (std::set<std::string>{"start", "初期設定", "海", "山", "Ｈシーントップ",
                                   "どこにもない\n(not marked)", "title screen", "scene replay",
                                   "end of script", "a\\b<\"名"}));
  const std::multiset<Seen> expected = {
      {"start", "初期設定", "", "dashed"},
      {"初期設定", "海", "海へ行く", "bold"},
      {"初期設定", "山", "山へ行く", "bold"},
      {"初期設定", "山", "", "solid"},
      {"海", "山", "R1 < 3", "solid"},
      {"海", "初期設定", "click in 100,200 50x30", "solid"},
      {"海", "どこにもない\n(not marked)", "", "solid"},
      {"海", "title screen", "", "dotted"},
      {"title screen", "Ｈシーントップ", "extras: scene replay", "dotted"},
      {"海", "山", "", "dashed"},
      {"山", "海", "R7 = 1", "solid"},
      {"山", "Ｈシーントップ", "", "solid"},
      {"Ｈシーントップ", "山", "四", "bold"},
      {"Ｈシーントップ", "海", "R8 = 6", "solid"},
      {"Ｈシーントップ", "scene replay", "", "dotted"},
      {"scene replay", "初期設定", "back", "dotted"},
      {"Ｈシーントップ", "end of script", "", "dashed"},
  };
  EXPECT_EQ(EdgesOf(dot), expected);
}

std::string NodeTooltip(const Dot& dot, const std::string& label) {
  for (const auto& [id, attrs] : dot.nodes) {
    if (dot.Label(id) != label) continue;
    auto t = attrs.find("tooltip");
    return t == attrs.end() ? "" : t->second;
  }
  return "?";
}

TEST(Graph, NodesAndEdgesSayWhereTheyAreInTheSource) {
  GameDir game;
  MakeStory(game);
  ToolRun r;
  const Dot dot = ParseDot(Draw(game, "story.dot", r));
  EXPECT_EQ(NodeTooltip(dot, "海"), "line 8");
  EXPECT_EQ(NodeTooltip(dot, "どこにもない\n(not marked)"), "first named at line 12");
  for (const auto& e : dot.edges) {
    if (dot.Label(e.from) == "海" && dot.Label(e.to) == "山" && e.attrs.count("label")) {
      EXPECT_EQ(e.attrs.at("tooltip"), "line 9");
    }
  }

  // A game that voktool build joined from chapters: the chapter file and its line.
  const fs::path built = game / "built";
  ASSERT_EQ(RunTool("new " + Quote(built.string())).exitCode, 0);
  const fs::path chapter = built / "source" / "script" / "50-more.txt";
  WriteFileText(chapter, "; more\n&追加&\nSJ(初期設定)\n");
  ASSERT_EQ(RunTool("build " + Quote(built.string())).exitCode, 0);
  const std::string out = (built / "story.dot").string();
  ASSERT_EQ(RunTool("graph " + Quote(built.string()) + " -o " + Quote(out)).exitCode, 0);
  const Dot chapters = ParseDot(ReadFileText(out));
  EXPECT_EQ(NodeTooltip(chapters, "追加"), chapter.string() + ":2");
  int fromMore = 0;
  for (const auto& e : chapters.edges) {
    if (chapters.Label(e.from) != "追加") continue;
    ++fromMore;
    EXPECT_EQ(chapters.Label(e.to), "初期設定");
    EXPECT_EQ(e.attrs.at("tooltip"), chapter.string() + ":3");
  }
  EXPECT_EQ(fromMore, 1);
}

// The text of every <text> element, entities decoded.
std::set<std::string> SvgTexts(const std::string& svg) {
  // Graphviz writes these characters of a text as entities (&amp; last).
  static const std::pair<std::string, std::string> kEntities[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                                  {"&quot;", "\""}, {"&#45;", "-"},
                                                                  {"&#39;", "'"},   {"&amp;", "&"}};
  std::set<std::string> out;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const size_t begin = svg.find('>', at) + 1;
    std::string t = svg.substr(begin, svg.find("</text>", begin) - begin);
    for (const auto& [entity, c] : kEntities) {
      for (size_t e; (e = t.find(entity)) != std::string::npos;) t.replace(e, entity.size(), c);
    }
    out.insert(t);
  }
  return out;
}

TEST(Graph, SvgIsWellFormedAndNamesTheLabels) {
  GameDir game;
  MakeStory(game);
  ToolRun r;
  const std::string svg = Draw(game, "story.svg", r);
  const std::string out = (game / "story.svg").string();
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  RunResult lint = RunCommand("xmllint --noout " + Quote(out), game / "lint.err");
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  const std::set<std::string> texts = SvgTexts(svg);
  for (const char* name :
       {"初期設定", "海", "山", "Ｈシーントップ", "a\\b<\"名", "海へ行く", "山へ行く", "R1 < 3"}) {
    EXPECT_TRUE(texts.count(name)) << name;
  }
}

TEST(Graph, AnUnreachedListColoursTheLabelsItNames) {
  GameDir game;
  MakeStory(game);
  // CR LF line ends and a blank line, as an editor may leave them.
  WriteFileText(game / "unreached.txt", "海\r\n\r\nない\r\na\\b<\"名\n");
  ToolRun r;
  const Dot dot = ParseDot(
      Draw(game, "story.dot", r, " --unreached " + Quote((game / "unreached.txt").string())));
  EXPECT_NE(r.err.find("unreached.txt:3: the script marks no label ない"), std::string::npos)
      << r.err;
  std::set<std::string> filled;
  for (const auto& [id, attrs] : dot.nodes) {
    auto style = attrs.find("style");
    if (style != attrs.end() && style->second.find("filled") != std::string::npos) {
      filled.insert(dot.Label(id));
    }
  }
  EXPECT_EQ(filled, (std::set<std::string>{"海", "a\\b<\"名"}));
}

TEST(Graph, BadArgumentsAndMissingFilesAreRefused) {
  GameDir game;
  MakeStory(game);
  const std::string dir = Quote(game.Path().string());
  const std::string dot = " -o " + Quote((game / "x.dot").string());
  const struct {
    std::string args;
    int exitCode;
  } cases[] = {
      {"graph", 2},
      {"graph " + dir + " -o " + Quote((game / "x.png").string()), 2},
      {"graph " + dir + dot + " --colour", 2},
      {"graph " + Quote((game / "nothing").string()) + dot, 1},
      {"graph " + dir + dot + " --unreached " + Quote((game / "none.txt").string()), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(c.args).exitCode, c.exitCode) << c.args;
  }
  EXPECT_FALSE(std::filesystem::exists(game / "x.dot"));
  EXPECT_FALSE(std::filesystem::exists(game / "x.png"));
}

// A damaged label table whose record fills all 132 name bytes: the program
// never matches such a record, so the jump to that name goes nowhere.
TEST(Graph, ARecordWithoutItsNulIsNoLabel) {
  GameDir game;
  game.WriteIni("INSTMODE=0\nEXEFILE=.\n");
  const std::string name(132, 'A');
  script::LabelRecord record{};
  std::memcpy(record.name, name.data(), sizeof record.name);
  record.position = 0;
  std::string file;
  ASSERT_TRUE(script::BuildScriptFile({record}, "SJ(" + name + ")\r\n%",
                                      resources::kDefaultScriptKey, file));
  WriteFileText(game / "script.chs", file);
  ToolRun r;
  EXPECT_EQ(EdgesOf(ParseDot(Draw(game, "story.dot", r))),
            (std::multiset<Seen>{{"start", name + "\n(not marked)", "", "solid"},
                                 {"start", "end of script", "", "dashed"}}));
}

TEST(Graph, TheDemoGameDraws) {
  GameDir game;
  ASSERT_EQ(RunTool("demo build " + Quote(game.Path().string())).exitCode, 0);
  ToolRun r;
  const std::set<std::string> texts = SvgTexts(Draw(game, "story.svg", r));
  EXPECT_EQ(RunCommand("xmllint --noout " + Quote((game / "story.svg").string()), game / "lint.err")
                .exitCode,
            0);
  EXPECT_TRUE(texts.count("初期設定"));
  EXPECT_TRUE(texts.count("Ｈシーントップ"));
}

}  // namespace
}  // namespace vok::test

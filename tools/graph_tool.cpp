// voktool graph GAME_DIR: the story graph of a game (labels, jumps, calls
// of the built-in screens and choices with their captions), laid out and
// written by Graphviz's library as SVG, or written as DOT for other tools.
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/text.h"
#include "game_build.h"
#include "graph_story.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "printable.h"
#include "resources/builtin.h"
#include "screens/scene_replay.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using formats::CodePage;

// Graph prints this to standard error when ParseOptions returns false, and exits with 2. A wrong
// output extension gets its own message first, and the usage still follows it.
constexpr const char* kUsage =
    "usage: voktool graph GAME_DIR [-o FILE.svg|FILE.dot] [--unreached FILE] [--key KEY]\n";

// ParseOptions fills this from the arguments. ReadGameScript takes it by non-const reference
// because it completes `key` from RUMO.INI when the command line gave none.
struct Options {
  std::string game;
  std::string output = "story.svg";
  std::string unreached;
  std::string key;
  // Follows from the extension of `output`, not from an option of its own. It decides whether
  // WriteGraph creates a Graphviz context at all.
  bool svg = true;
};

// Only `text` is folded to lower case, in the by-value copy, so `tail` has to be passed in lower
// case: "Story.SVG" ends with ".svg", but nothing ends with ".SVG". The length test comes first
// because the subtraction would wrap around for a text shorter than the tail.
bool EndsWith(std::string text, const std::string& tail) {
  // The parameter is unsigned char because tolower is undefined for negative values, which the
  // bytes of a UTF-8 file name are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option takes the next argument whatever it looks like, even one with a leading dash, and
    // a repeated option keeps its last value. An option at the very end has no value, fails this
    // test and is then refused below for its dash.
    if ((a == "-o" || a == "--unreached" || a == "--key") && i + 1 < args.size()) {
      (a == "-o" ? o.output : a == "--key" ? o.key : o.unreached) = args[++i];
    } else if (o.game.empty() && !a.empty() && a[0] != '-') {
      o.game = a;
    } else {
      // Reached by an unknown option, a second directory or an empty argument.
      return false;
    }
  }
  if (o.game.empty()) return false;
  // An output named .dot or .gv switches the layout off; .svg keeps the default. Any other ending
  // is refused here, before the game is read.
  if (EndsWith(o.output, ".dot") || EndsWith(o.output, ".gv")) {
    o.svg = false;
  } else if (!EndsWith(o.output, ".svg")) {
    std::fprintf(stderr, "voktool graph: %s: the output is FILE.svg or FILE.dot\n",
                 Printable(o.output).c_str());
    return false;
  }
  return true;
}

struct GameScript {
  std::vector<script::LabelRecord> records;
  std::string text;  // descrambled
  // The chapter files of a script that voktool build made; empty for
  // another, whose lines are its own.
  std::vector<script::SourcePart> parts;
};

// The game's script as the program finds it: RUMO.INI in GAME_DIR, the data
// where its EXEFILE says, scrambled with its SCRIPTKEY. Returns an exit code.
int ReadGameScript(Options& o, GameScript& script) {
  const fs::path game(o.game);
  // An empty result means that no such file exists; the path that comes back is the one the
  // settings are read from.
  const std::string ini = platform::ResolveExisting((game / "RUMO.INI").string());
  if (ini.empty()) {
    std::fprintf(stderr, "voktool graph: %s: no RUMO.INI, so no game here\n",
                 Printable(o.game).c_str());
    return 1;
  }
  // EXEFILE may be written with backslashes, which a POSIX path takes for ordinary characters of a
  // name, so they become slashes before any path is built. With RUMO.INI in `game` and EXEFILE
  // `data\cd`, the script is looked for at game/data/cd/script.chs.
  std::string exeFile = platform::GetProfileString(ini, "INST_DAT", "EXEFILE");
  std::replace(exeFile.begin(), exeFile.end(), '\\', '/');
  const fs::path iniDir = fs::path(ini).parent_path();
  const fs::path dataDir = exeFile.empty()                   ? iniDir
                           : fs::path(exeFile).is_absolute() ? fs::path(exeFile)
                                                             : iniDir / exeFile;
  // The order matters: a --key from the command line wins, then SCRIPTKEY, then the built-in key.
  // Each step runs only while the key is still empty, so an empty --key counts as none given.
  if (o.key.empty()) o.key = platform::GetProfileString(ini, "INST_DAT", "SCRIPTKEY");
  if (o.key.empty()) o.key = resources::kDefaultScriptKey;
  // The normalising works on the text of the path alone and drops parts such as "./" from it. The
  // messages below show this path, not the one ResolveExisting finds.
  const std::string scriptPath = (dataDir / "script.chs").lexically_normal().string();
  std::string file;
  if (!platform::ReadWholeFile(platform::ResolveExisting(scriptPath), file)) {
    std::fprintf(stderr, "voktool graph: cannot read %s\n", Printable(scriptPath).c_str());
    return 1;
  }
  // Failure here is about the file's length. A key that does not fit is suspected only later, when
  // Graph finds that the text does not decode.
  if (!script::ParseScriptFile(file, o.key, script.records, script.text)) {
    std::fprintf(stderr, "voktool graph: %s is shorter than a label table\n",
                 Printable(scriptPath).c_str());
    return 1;
  }
  // The map is matched against the bytes of script.chs as read, before descrambling. With no map,
  // or one for another script.chs, `parts` stays empty and the run goes on; places are then given
  // as plain line numbers.
  if (auto parts = ReadSourceMap(dataDir, file)) script.parts = std::move(*parts);
  return 0;
}

// The labels of the unreached list: one name a line, as the script marks
// it (blank lines are skipped). A name the graph lacks is reported.
int MarkUnreached(const Options& o, StoryGraph& graph) {
  std::string list;
  if (!platform::ReadWholeFile(o.unreached, list)) {
    std::fprintf(stderr, "voktool graph: cannot read %s\n", Printable(o.unreached).c_str());
    return 1;
  }
  std::istringstream lines(list);
  // Blank lines count too, so the number in a message is the line an editor shows.
  int number = 0;
  for (std::string name; std::getline(lines, name);) {
    ++number;
    // getline cuts at the line feed only; a list with CR LF ends would otherwise match no label.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty()) continue;
    bool found = false;
    for (StoryNode& n : graph.nodes) {
      // Names are compared byte for byte with the UTF-8 names of the graph. The kind is tested
      // too, so a list entry "start" does not colour the start node, nor does the name of a
      // missing label colour its red one.
      if (n.kind != StoryNode::Kind::Label || n.name != name) continue;
      n.unreached = found = true;
    }
    // Only a warning: the other names are still marked, the graph is drawn and the exit code stays
    // 0.
    if (!found) {
      std::fprintf(stderr, "voktool graph: %s:%d: the script marks no label %s\n",
                   Printable(o.unreached).c_str(), number, Printable(name).c_str());
    }
  }
  return 0;
}

// Graphviz reads backslash sequences (\n, \N, \l, ...) in a label; a name
// is shown as it is written.
std::string LabelText(const std::string& text) {
  // Each backslash is doubled. A label written `A\N` becomes `A\\N`, which Graphviz draws as
  // `A\N`; left alone, its `\N` would be replaced by the node's internal name. Going byte by byte
  // is right for UTF-8, where the bytes of a multi-byte character are never a backslash.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The library's functions take char* for names and values they only read.
char* C(const std::string& s) { return const_cast<char*>(s.c_str()); }

// agsafeset declares the attribute with an empty default if the graph does not know it yet, then
// sets it on this object. That is why attributes such as `color` need no agattr call beforehand.
// The pointer is void* so that nodes and edges can both be passed.
void Set(void* object, const char* name, const std::string& value) {
  agsafeset(object, C(name), C(value), C(""));
}

// The three strings are literals, so a look can be copied and returned freely.
struct NodeLook {
  const char* shape;
  const char* style;
  const char* color;
};

// The help text describes some of these looks (a missing label is red and dashed), so a change
// here has to be carried over there.
NodeLook LookOf(const StoryNode& n) {
  switch (n.kind) {
    case StoryNode::Kind::Start: return {"oval", "bold", "black"};
    case StoryNode::Kind::Label: return {"box", "rounded", "black"};
    case StoryNode::Kind::Missing: return {"box", "dashed", "red"};
    case StoryNode::Kind::Screen: return {"component", "solid", "black"};
    case StoryNode::Kind::End: return {"doubleoctagon", "solid", "black"};
  }
  // Reached only by a value outside the enum. The switch has no default, which lets a compiler
  // warn when a new kind is left out.
  return {"box", "solid", "black"};
}

struct EdgeLook {
  const char* style;
  const char* color;
};

// Chosen over the node version by its argument type. A call of a screen and the screen's own jump
// share one look, so the way through a screen reads as one dotted path.
EdgeLook LookOf(StoryEdge::Kind kind) {
  switch (kind) {
    case StoryEdge::Kind::Jump: return {"solid", "black"};
    case StoryEdge::Kind::Condition: return {"solid", "darkorange3"};
    case StoryEdge::Kind::Choice: return {"bold", "blue"};
    case StoryEdge::Kind::Click: return {"solid", "darkgreen"};
    case StoryEdge::Kind::FallThrough: return {"dashed", "gray40"};
    case StoryEdge::Kind::Call:
    case StoryEdge::Kind::ScreenJump: return {"dotted", "purple"};
  }
  return {"solid", "black"};
}

// Lets a unique_ptr close the graph on every return path of WriteGraph, the failures included.
struct GraphCloser {
  void operator()(Agraph_t* g) const { agclose(g); }
};
struct ContextCloser {
  void operator()(GVC_t* gvc) const { gvFreeContext(gvc); }
};

// agwrite's output into a string.
int PutString(void* chan, const char* text) {
  // `chan` is the pointer given to agwrite, handed through untouched, so that call must pass the
  // address of a std::string.
  static_cast<std::string*>(chan)->append(text);
  return 0;
}
// The string already holds everything, so there is nothing to flush.
int Flush(void*) { return 0; }
// The first entry is the reader, left null because this tool only writes graphs and never parses
// one.
Agiodisc_t gStringOut = {nullptr, PutString, Flush};
// Memory and ids stay with the library's defaults; only the output is replaced. Graphs refer to
// these objects by pointer, so they have static lifetime.
Agdisc_t gDiscipline = {&AgMemDisc, &AgIdDisc, &gStringOut};

std::unique_ptr<Agraph_t, GraphCloser> ToGraphviz(const StoryGraph& graph) {
  // Agdirected and not the strict kind, which would merge parallel edges: two labels can be joined
  // by both a choice and a condition, or by two choices with different captions.
  std::unique_ptr<Agraph_t, GraphCloser> g(agopen(C("story"), Agdirected, &gDiscipline));
  agattr(g.get(), AGRAPH, C("rankdir"), C("TB"));
  agattr(g.get(), AGNODE, C("fontname"), C("sans-serif"));
  agattr(g.get(), AGEDGE, C("fontname"), C("sans-serif"));
  agattr(g.get(), AGEDGE, C("fontsize"), C("11"));
  // Kept in the order of graph.nodes, because the edges name their ends by index.
  std::vector<Agnode_t*> nodes;
  for (size_t i = 0; i < graph.nodes.size(); ++i) {
    const StoryNode& n = graph.nodes[i];
    // The internal name is the index (n0, n1, ...), not the label. Nodes of different kinds may
    // carry the same text, and agnode would return the existing node for a name it has already
    // seen.
    Agnode_t* node = agnode(g.get(), C("n" + std::to_string(i)), 1);
    const NodeLook look = LookOf(n);
    std::string label = LabelText(n.name);
    // Added after LabelText on purpose: this backslash sequence is meant for Graphviz, which
    // breaks the line there. Escaped with the rest, it would show as a backslash and an n.
    if (n.kind == StoryNode::Kind::Missing) label += "\\n(not marked)";
    Set(node, "label", label);
    Set(node, "shape", look.shape);
    Set(node, "color", look.color);
    // The fill is added to the kind's own style, so an unreached label gets "rounded,filled" and
    // keeps its round corners. Without "filled" the fillcolor set below would not show.
    Set(node, "style", n.unreached ? std::string(look.style) + ",filled" : look.style);
    // The SVG shows the tooltip over the node: where it is, and whether it is reached.
    if (n.unreached) Set(node, "fillcolor", "#f4cccc");
    // A missing label has no mark, so its line is that of the first jump to it, and the tooltip
    // says so.
    const std::string where = n.kind == StoryNode::Kind::Missing && !n.place.empty()
                                  ? "first named at " + n.place
                                  : n.place;
    // An unreached node at FILE:12 gives "FILE:12 (unreached)", and one without a place just
    // "unreached". A reached node without a place, such as the start, gets no tooltip.
    const std::string tip =
        n.unreached ? where.empty() ? "unreached" : where + " (unreached)" : where;
    if (!tip.empty()) Set(node, "tooltip", LabelText(tip));
    nodes.push_back(node);
  }
  for (const StoryEdge& e : graph.edges) {
    // The null name makes an anonymous edge, and the 1 creates it, so each call adds a new edge
    // even between the same two nodes.
    Agedge_t* edge = agedge(g.get(), nodes[e.from], nodes[e.to], nullptr, 1);
    const EdgeLook look = LookOf(e.kind);
    Set(edge, "style", look.style);
    Set(edge, "color", look.color);
    if (!e.caption.empty()) Set(edge, "label", LabelText(e.caption));
    if (!e.place.empty()) Set(edge, "tooltip", LabelText(e.place));
  }
  return g;
}

// Writes the graph as DOT, or laid out as SVG. Returns an exit code.
int WriteGraph(const Options& o, const StoryGraph& graph) {
  // Only the layout needs a context (whose plugin list the library keeps);
  // it outlives the graph, as the library wants.
  std::unique_ptr<GVC_t, ContextCloser> gvc(o.svg ? gvContext() : nullptr);
  auto g = ToGraphviz(graph);
  std::string bytes;
  if (!o.svg) {
    // The string's address travels through agwrite to PutString, by way of the discipline the
    // graph was opened with.
    if (agwrite(g.get(), &bytes) != 0) {
      std::fprintf(stderr, "voktool graph: the graph cannot be written as DOT\n");
      return 1;
    }
  } else {
    // Layout attaches its positions to the graph itself; the rendering below reads them from
    // there.
    if (!gvc || gvLayout(gvc.get(), g.get(), "dot") != 0) {
      std::fprintf(stderr, "voktool graph: Graphviz cannot lay the graph out\n");
      return 1;
    }
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(gvc.get(), g.get(), "svg", &data, &length);
    // The buffer belongs to Graphviz, so the bytes are copied out before it is freed. The length
    // is used because the result is treated as data, not as a terminated string.
    if (rendered == 0 && data != nullptr) bytes.assign(data, length);
    gvFreeRenderData(data);
    // The layout is released while the graph and the context both still exist; the closers run
    // only at the return.
    gvFreeLayout(gvc.get(), g.get());
    // Tested after the two frees, so a failed rendering releases its buffer and layout as well. An
    // empty result counts as a failure.
    if (rendered != 0 || bytes.empty()) {
      std::fprintf(stderr, "voktool graph: Graphviz cannot draw the graph as SVG\n");
      return 1;
    }
  }
  // Reached only with the complete bytes in memory, so a failed layout or rendering never gets as
  // far as the output file.
  return WriteOutputFile(o.output, bytes) ? 0 : 1;
}

// The labels the built-in screens send the story to: the title's extras
// and the scene replay's buttons.
std::vector<ScreenJump> BuiltInScreenJumps() {
  // The label is spelled in UTF-8 because BuildStoryGraph looks it up among the UTF-8 targets. A
  // script without that label simply gets no such edge.
  std::vector<ScreenJump> jumps = {{"ZTIT", "extras: scene replay", "Ｈシーントップ"}};
  // The replay's regions are numbered in tens: region 30 is captioned "scene 3" and region 120
  // "back". A region without a label is skipped.
  for (int region = 10; region <= 120; region += 10) {
    const char* label = screens::ReplayLabelOfRegion(region);
    if (label == nullptr) continue;
    const std::string caption = region == 120 ? "back" : "scene " + std::to_string(region / 10);
    // The screen's label is in code page 932, as in the label table, and is converted like the
    // targets so that the two compare equal.
    jumps.push_back({"ZHSS", caption, formats::ToUtf8(CodePage::Cp932, label)});
  }
  return jumps;
}

int Graph(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, o)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  GameScript game;
  if (int rc = ReadGameScript(o, game); rc != 0) return rc;
  const script::DecompileResult source = script::DecompileScript(game.text, game.records);
  if (!source.Ok()) {
    // Only the first error is shown, since a wrong key tends to spoil the text throughout.
    std::fprintf(stderr, "voktool graph: the script does not decode: %s (is the key right?)\n",
                 Printable(source.errors[0].text).c_str());
    return 1;
  }
  // Taken from the label table and not from the marks in the text, because a jump finds its target
  // in the table. Records that yield no name are passed over.
  std::set<std::string> targets;
  for (const auto& r : game.records) {
    if (const auto name = script::LabelNameOf(r)) {
      targets.insert(formats::ToUtf8(CodePage::Cp932, *name));
    }
  }
  StoryGraph graph =
      BuildStoryGraph(script::ListStatements(source.source), targets, BuiltInScreenJumps());
  // The decompiled text has the lines of the source it was compiled from.
  auto place = [&](int line) -> std::string {
    if (line <= 0) return "";
    const script::SourcePlace p = script::LocateInParts(game.parts, line, 1);
    return p.file.empty() ? "line " + std::to_string(line) : p.file + ":" + std::to_string(p.line);
  };
  // BuildStoryGraph knows only lines and leaves the places empty. They have to be filled in before
  // WriteGraph, which makes the tooltips from them.
  for (StoryNode& n : graph.nodes) n.place = place(n.line);
  for (StoryEdge& e : graph.edges) e.place = place(e.line);
  if (!o.unreached.empty()) {
    if (int rc = MarkUnreached(o, graph); rc != 0) return rc;
  }
  return WriteGraph(o, graph);
}

// The graph entry of kHelp in tools/help.cpp has the same text, so a change to an option, a
// default or an exit code concerns both. The default name story.svg comes from Options::output.
constexpr const char* kGraphHelp =
    "Draws the story graph of a game: a node for each label the script marks, and an\n"
    "edge for each way from one to another: a jump (SJ), a comparison (RICJ, captioned\n"
    "with its condition), a choice (RICJ on the register an SEP stored its choice in,\n"
    "captioned with the choice's text), a click (MC), the statements running on into the\n"
    "next label (dashed), and a call of a built-in screen (dotted), with the labels the\n"
    "title and the scene replay send the story to. A jump to a label the script does not\n"
    "mark ends in a red dashed node; statements after an unconditional jump draw nothing.\n"
    "Graphviz lays the graph out. Each label and arrow has the place it comes from as\n"
    "its tooltip (FILE:LINE in the chapter file for a game that 'voktool build' made).\n"
    "\n"
    "  -o FILE          FILE.svg: the graph drawn as SVG; FILE.dot (or FILE.gv): the\n"
    "                   graph as DOT, not laid out, for Graphviz's own tools (default\n"
    "                   story.svg)\n"
    "  --unreached FILE the labels to colour as never reached, one name a line as the\n"
    "                   script marks it (for example the list of a run that explored\n"
    "                   every route); a name the script does not mark is reported\n"
    "  --key KEY        the script key (default: RUMO.INI's SCRIPTKEY, else the built-in one)\n"
    "\n"
    "Exit codes: 0 drawn, 1 no game, a script that does not decode or a file error, 2 bad\n"
    "arguments.\n";
// Nothing refers to this object by name; it is here for what its constructor does when the program
// starts. The empty second string is the verb, as for the other one-word commands in kHelp.
const ToolRegistrar kGraph({"graph", "",
                            "graph GAME_DIR [-o FILE.svg|FILE.dot] [--unreached FILE] [--key KEY]",
                            Graph, kGraphHelp});

}  // namespace
}  // namespace vok::tool

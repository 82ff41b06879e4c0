// voktool explore GAME_DIR: plays the game through every combination of
// its choices (the buttons of SEP, the clicks an MC polls for, the regions
// of an MI hit map), unseen on the virtual clock, and says what the routes
// reached and what they did not.
//
// Each stretch of a route is a run of vok of its own (the runtime keeps its
// state in one process), on all cores: it replays the answers given so far
// from the start of the story, fast-forwarded, and stops at the next branch
// point with the state's hash, the statements it ran, the reports raised
// and a thumbnail of the choice. Replaying from the start is exact where a
// saved state would not be (the save record does not hold everything a
// story depends on), and a run of the demo's story takes a few tens of
// milliseconds. The routes are explored a level of branch points at a time
// and the results taken in the order of the routes, so that what a run
// finds does not depend on the number of jobs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game_build.h"
#include "game_check.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "printable.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "text_check.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kUsage =
    "usage: voktool explore GAME_DIR [-o DIR] [--jobs N] [--max-routes N] [--max-minutes M]\n"
    "                       [--key KEY] [--vok PATH] [--lang LL]\n";

struct Options {
  std::string game;
  std::string out;  // default GAME_DIR/explore
  unsigned jobs = 0;
  long long maxRoutes = 0;   // 0: no limit
  long long maxMinutes = 0;  // 0: no limit
  std::string key;
  std::string vok;
  std::string lang;  // --lang: the translation whose overflowing pages to list
};

bool ParseCount(const std::string& text, long long& out) {
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  out = std::stoll(text);
  return out >= 1;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "-o" || a == "--jobs" || a == "--max-routes" || a == "--max-minutes" ||
                        a == "--key" || a == "--vok" || a == "--lang";
    if (valued && i + 1 < args.size()) {
      const std::string& v = args[++i];
      long long n = 0;
      if (a == "-o") {
        o.out = v;
      } else if (a == "--key") {
        o.key = v;
      } else if (a == "--vok") {
        o.vok = v;
      } else if (a == "--lang") {
        if (!LanguageCode(v)) {
          std::fprintf(stderr, "voktool explore: --lang needs a language code such as en\n");
          return false;
        }
        o.lang = v;
      } else if (!ParseCount(v, n)) {
        std::fprintf(stderr, "voktool explore: %s needs a whole number from 1\n", a.c_str());
        return false;
      } else if (a == "--jobs") {
        o.jobs = static_cast<unsigned>(std::min(n, 1024LL));
      } else if (a == "--max-routes") {
        o.maxRoutes = n;
      } else {
        o.maxMinutes = n;
      }
    } else if (o.game.empty() && !a.empty() && a[0] != '-') {
      o.game = a;
    } else {
      return false;
    }
  }
  if (o.game.empty()) return false;
  if (o.out.empty()) o.out = (fs::path(o.game) / "explore").string();
  if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
  return true;
}

// The vok to run: the one given, else the one installed beside voktool or
// built beside it in the build tree.
std::string FindVok(const Options& o) {
  if (!o.vok.empty()) return o.vok;
  const std::string dir = platform::ExecutableDir();
  for (const char* candidate : {"/vok", "/../src/vok"}) {
    std::error_code ec;
    const fs::path p = fs::path(dir + candidate).lexically_normal();
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

// The game's script: its text (descrambled), the decompiled source (which
// has the text's lines) and the chapters it was joined from.
struct GameScript {
  std::string text;
  std::vector<script::LabelRecord> records;
  std::string source;
  std::vector<script::SourcePart> parts;
  fs::path dataDir;
};

int ReadScript(const Options& o, GameScript& g) {
  const std::string ini = platform::ResolveExisting((fs::path(o.game) / "RUMO.INI").string());
  if (ini.empty()) {
    std::fprintf(stderr, "voktool explore: %s: no RUMO.INI, so no game here\n",
                 Printable(o.game).c_str());
    return 1;
  }
  const GameFiles files = LocateGameFiles(ini, o.key);
  g.dataDir = files.dataDir;
  const std::string scriptPath = (files.dataDir / "script.chs").string();
  std::string file;
  if (!platform::ReadWholeFile(platform::ResolveExisting(scriptPath), file) ||
      !script::ParseScriptFile(file, files.key, g.records, g.text)) {
    std::fprintf(stderr, "voktool explore: cannot read the script %s\n",
                 Printable(scriptPath).c_str());
    return 1;
  }
  script::DecompileResult d = script::DecompileScript(g.text, g.records);
  if (!d.Ok()) {
    std::fprintf(stderr, "voktool explore: the script does not decode: %s (is the key right?)\n",
                 Printable(d.errors[0].text).c_str());
    return 1;
  }
  g.source = std::move(d.source);
  if (auto parts = ReadSourceMap(files.dataDir, file)) g.parts = std::move(*parts);
  return 0;
}

// One stretch of a route: the answers that lead to it and what its run found.
struct Node {
  std::vector<int> route;
  std::vector<std::string> steps;  // what each answer was ("SEP 上山", ...)
  int parent = -1;
  std::unique_ptr<json> result;  // the run's result; null when the run failed
  std::string failed;            // why
  std::string end;               // how the route ends here ("" while it branches on)
  std::string kind;              // the same in a word, for the counts
  std::string thumb;             // the thumbnail of the branch point, relative to the output
  int line = 0;                  // the line of the statement it stopped at
};

std::string JoinAnswers(const std::vector<int>& route) {
  std::string s;
  for (size_t k = 0; k < route.size(); ++k) s += (k ? "," : "") + std::to_string(route[k]);
  return s;
}

std::string Steps(const std::vector<std::string>& steps) {
  if (steps.empty()) return "(no choice)";
  std::string s;
  for (const std::string& step : steps) s += (s.empty() ? "" : " > ") + step;
  return s;
}

// Runs the stretch of node `id`; its result is read into the node.
void RunStretch(const std::string& vok, const Options& o, const fs::path& work, int id,
                Node& node) {
  const fs::path dir = work / std::to_string(id);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "save", ec);
  const std::string result = (dir / "result.json").string();
  const std::string thumb = (fs::path(o.out) / "thumbs" / (std::to_string(id) + ".png")).string();
  const int rc = platform::RunProcess({vok, "--explore-worker", result, "--explore-route",
                                       JoinAnswers(node.route), "--explore-thumb", thumb,
                                       "--save-dir", (dir / "save").string(), o.game});
  std::string text;
  if (rc != 0 || !platform::ReadWholeFile(result, text)) {
    node.failed = "vok ended with " + std::to_string(rc);
    std::string err;
    if (platform::ReadWholeFile(result + ".err", err) && !err.empty()) {
      const size_t cut = err.find_last_of('\n', err.size() - 2);
      node.failed += ": " + err.substr(cut == std::string::npos ? 0 : cut + 1);
      while (!node.failed.empty() && node.failed.back() == '\n') node.failed.pop_back();
    }
  } else {
    auto result = std::make_unique<json>(json::parse(text, nullptr, false));
    if (result->is_object()) {
      node.result = std::move(result);
    } else {
      node.failed = "vok wrote a result that is not JSON";
    }
  }
  fs::remove_all(dir, ec);
  if (fs::exists(thumb, ec)) node.thumb = "thumbs/" + std::to_string(id) + ".png";
}

// Runs the nodes in parallel, `jobs` at a time; those not started by the
// deadline are left without a result and counted in `cut`.
void RunLevel(const std::string& vok, const Options& o, const fs::path& work,
              std::vector<Node>& nodes, const std::vector<int>& level,
              std::chrono::steady_clock::time_point deadline, bool timed,
              std::vector<char>& started) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (;;) {
      const size_t k = next.fetch_add(1);
      if (k >= level.size()) return;
      if (timed && std::chrono::steady_clock::now() >= deadline) continue;
      started[k] = 1;
      RunStretch(vok, o, work, level[k], nodes[static_cast<size_t>(level[k])]);
    }
  };
  std::vector<std::thread> threads;
  const size_t n = std::min<size_t>(o.jobs, level.size());
  for (size_t t = 0; t < n; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
}

// The line (from 1) of each offset of the script text.
struct Lines {
  std::vector<size_t> starts;
  explicit Lines(const std::string& text) {
    starts.push_back(0);
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '\n') starts.push_back(k + 1);
    }
  }
  int Of(long long offset) const {
    if (offset < 0) return 0;
    return static_cast<int>(
        std::upper_bound(starts.begin(), starts.end(), static_cast<size_t>(offset)) -
        starts.begin());
  }
};

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

struct Report {
  std::string text;
  std::string steps;
  int line = 0;  // where the stretch that raised it stopped
};

struct Exploration {
  std::vector<Node> nodes;
  std::vector<int> routes;  // the nodes where routes end, in route order
  std::map<long long, long long> statements;
  std::set<std::string> labels;  // UTF-8
  std::vector<Report> reports;
  long long idle = 0;  // polls gone round without a click: no route
  long long cut = 0;   // branches left unexplored at a limit
  std::string limit;   // which limit was hit
};

// A route ends at a loop when its state was met before on the same route;
// the loop is only a poll gone round without a click when every answer
// since then was "no click".
std::string LoopEnd(const Exploration& x, const Node& node, const std::string& hash) {
  bool idle = true;
  for (int p = node.parent; p >= 0; p = x.nodes[static_cast<size_t>(p)].parent) {
    const Node& a = x.nodes[static_cast<size_t>(p)];
    const std::string command = a.result->value("command", "");
    const int answer = node.route[a.route.size()];
    if (command != "MC" || answer != 0) idle = false;
    if (a.result->value("hash", "") == hash) return idle ? "idle" : "loop";
  }
  return "";
}

std::string Describe(const json& r) {
  const std::string end = r.value("end", "");
  const std::string command = r.value("command", "");
  if (end == "title") return "back at the title screen";
  if (end == "minigame") return "at the minigame (" + command + ")";
  if (end == "screen") {
    const std::string which = command == "EFM"    ? "the item screen"
                              : command == "EMOV" ? "the map screen"
                                                  : "the scene replay";
    return "at " + which + " (" + command + "), which the explorer cannot drive";
  }
  if (end == "script end") return "at the end of the script, not back at the title";
  if (end == "thread end") return "the script thread ended, not back at the title";
  if (end == "limit") return "still running after the virtual time limit, not back at the title";
  return end;
}

// The places (line, from 1) of the script's statements and message pages.
struct Statics {
  std::set<int> statementLines;
  std::vector<std::pair<int, std::string>> pages;   // line, text
  std::vector<std::pair<int, std::string>> labels;  // line of the mark, name
};

Statics ReadStatics(const std::string& source) {
  Statics st;
  for (const script::SourceStatement& s : script::ListStatements(source)) {
    if (s.kind == script::SourceStatement::Kind::LabelMark) st.labels.emplace_back(s.line, s.name);
    if (s.kind != script::SourceStatement::Kind::Command) continue;
    st.statementLines.insert(s.line);
    for (size_t k = 0; k < s.args.size(); ++k) {
      if (script::IsMessageTextArgument(s.name, static_cast<int>(k + 1))) {
        st.pages.emplace_back(s.line, s.args[k]);
        break;
      }
    }
  }
  return st;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

// The chapter file and line of a line of the joined script, the file
// absolute; the listing's own script.txt for a script without chapters.
std::pair<std::string, int> ChapterLine(const Options& o, const GameScript& g, int line,
                                        const std::string& listing) {
  const script::SourcePlace p = script::LocateInParts(g.parts, line, 1);
  if (p.file.empty()) return {listing, line};
  const fs::path file(p.file);
  const fs::path full = file.is_absolute() ? file : fs::path(o.game) / file;
  std::error_code ec;
  const fs::path abs = fs::absolute(full, ec).lexically_normal();
  return {ec ? full.string() : abs.string(), p.line};
}

std::string Place(const GameScript& g, int line) {
  const script::SourcePlace p = script::LocateInParts(g.parts, line, 1);
  return p.file.empty() ? "line " + std::to_string(line) : p.file + ":" + std::to_string(p.line);
}

int WriteResults(const Options& o, const GameScript& g, const Lines& lines, const Exploration& x,
                 double seconds) {
  const fs::path out(o.out);
  const Statics st = ReadStatics(g.source);
  std::map<int, long long> lineCounts;  // the most any statement of the line ran
  std::set<int> statementLines = st.statementLines;
  for (const auto& [offset, count] : x.statements) {
    const int line = lines.Of(offset);
    statementLines.insert(line);
    lineCounts[line] = std::max(lineCounts[line], count);
  }
  auto countOf = [&](int line) {
    auto c = lineCounts.find(line);
    return c == lineCounts.end() ? 0LL : c->second;
  };

  // The listing, as gcov writes one.
  const std::vector<std::string> text = SplitLines(g.source);
  std::string listing = "        -:    0:Source:script.txt\n        -:    0:Routes:" +
                        std::to_string(x.routes.size()) + "\n";
  for (size_t k = 0; k < text.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    char head[32];
    const long long n = countOf(line);
    const std::string count = !statementLines.count(line) ? "-"
                              : n == 0                    ? "#####"
                                                          : std::to_string(n);
    std::snprintf(head, sizeof head, "%9s:%5d:", count.c_str(), line);
    listing += head + text[k] + "\n";
  }
  std::error_code ec;
  const std::string scriptCopy = fs::absolute(out / "script.txt", ec).lexically_normal().string();
  if (!WriteOutputFile((out / "script.txt").string(), g.source) ||
      !WriteOutputFile((out / "coverage.txt").string(), listing)) {
    return 1;
  }

  // The lcov tracefile: a record for each source file.
  std::map<std::string, std::vector<std::pair<int, long long>>> byFile;
  for (int line : statementLines) {
    const auto [file, at] = ChapterLine(o, g, line, scriptCopy);
    byFile[file].emplace_back(at, countOf(line));
  }
  std::string info = "TN:explore\n";
  for (const auto& [file, entries] : byFile) {
    info += "SF:" + file + "\n";
    long long hit = 0;
    for (const auto& [line, count] : entries) {
      info += "DA:" + std::to_string(line) + "," + std::to_string(count) + "\n";
      if (count > 0) ++hit;
    }
    info += "LF:" + std::to_string(entries.size()) + "\nLH:" + std::to_string(hit) +
            "\nend_of_record\n";
  }
  if (!WriteOutputFile((out / "coverage.info").string(), info)) return 1;

  // What no route reached.
  std::vector<std::pair<int, std::string>> unreachedLabels;
  std::set<std::string> listed;
  for (const auto& [line, name] : st.labels) {
    if (!x.labels.count(name) && listed.insert(name).second) {
      unreachedLabels.emplace_back(line, name);
    }
  }
  std::vector<std::pair<int, std::string>> unreachedPages;
  for (const auto& page : st.pages) {
    if (countOf(page.first) == 0) unreachedPages.push_back(page);
  }
  std::string unreached;
  for (const auto& label : unreachedLabels) unreached += label.second + "\n";
  if (!WriteOutputFile((out / "unreached.txt").string(), unreached)) return 1;

  // The routes, with the choices that lead to each end.
  std::map<std::string, long long> kinds;
  json routes = json::array();
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Routes</title>\n"
      "<style>body{font-family:sans-serif}li{margin:1em 0}figure{display:inline-block;"
      "margin:0 .5em;text-align:center}img{border:1px solid #888}</style></head><body>\n"
      "<h1>Routes: " +
      std::to_string(x.routes.size()) + "</h1>\n<ol>\n";
  long long failed = 0;
  for (int id : x.routes) {
    const Node& node = x.nodes[static_cast<size_t>(id)];
    kinds[node.kind] += 1;
    if (node.kind == "failed") ++failed;
    std::vector<int> chain;  // the nodes where each choice was made
    for (int p = node.parent; p >= 0; p = x.nodes[static_cast<size_t>(p)].parent) {
      chain.push_back(p);
    }
    std::reverse(chain.begin(), chain.end());
    html += "<li>";
    for (size_t k = 0; k < chain.size(); ++k) {
      const Node& at = x.nodes[static_cast<size_t>(chain[k])];
      html += "<figure>";
      if (!at.thumb.empty()) html += "<img src=\"" + HtmlEscape(at.thumb) + "\" alt=\"\"><br>";
      html += "<figcaption>" + HtmlEscape(node.steps[k]) + "</figcaption></figure>";
    }
    html += "<p>" + HtmlEscape(node.end) + (node.line ? " (" + Place(g, node.line) + ")" : "") +
            "</p></li>\n";
    routes.push_back({{"choices", node.steps},
                      {"answers", node.route},
                      {"end", node.kind},
                      {"why", node.end},
                      {"line", node.line}});
  }
  html += "</ol>\n";
  if (!x.reports.empty()) {
    html += "<h2>Reports</h2>\n<ul>\n";
    for (const Report& r : x.reports) {
      html += "<li>" + HtmlEscape(r.text) + " &mdash; after " + HtmlEscape(r.steps) + "</li>\n";
    }
    html += "</ul>\n";
  }
  html += "</body></html>\n";
  if (!WriteOutputFile((out / "report.html").string(), html)) return 1;

  // With --lang: the translated pages that run past their text area, and
  // whether a route explored shows them.
  std::vector<TextCheckFinding> overflows;
  bool checked = true;
  if (!o.lang.empty()) {
    const TextCheckRequest check{o.game, o.lang, "", (out / (o.lang + "-overflow.png")).string(),
                                 o.key};
    checked = CheckTranslatedText(check, false, overflows) == 0 || !overflows.empty();
  }
  json overflowsJson = json::array();
  for (const TextCheckFinding& f : overflows) {
    overflowsJson.push_back(
        {{"message", f.message}, {"line", f.sourceLine}, {"reached", countOf(f.sourceLine) > 0}});
  }

  json result = {{"routes", routes}, {"idle", x.idle}, {"cut", x.cut}, {"limit", x.limit}};
  if (!o.lang.empty()) result["overflows"] = overflowsJson;
  result["ends"] = kinds;
  json labelsJson = json::array(), pagesJson = json::array(), reportsJson = json::array();
  for (const auto& [line, name] : unreachedLabels) {
    labelsJson.push_back({{"name", name}, {"line", line}});
  }
  for (const auto& [line, page] : unreachedPages) {
    pagesJson.push_back({{"text", page}, {"line", line}});
  }
  for (const Report& r : x.reports) {
    reportsJson.push_back({{"text", r.text}, {"choices", r.steps}, {"line", r.line}});
  }
  result["unreached"] = {{"labels", labelsJson}, {"pages", pagesJson}};
  result["reports"] = reportsJson;
  if (!WriteOutputFile((out / "result.json").string(), result.dump(2) + "\n")) return 1;

  // The summary.
  std::string ends;
  for (const auto& [kind, n] : kinds)
    ends += (ends.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
  std::printf("routes: %zu (%s) in %.2f s, %.1f routes/s\n", x.routes.size(), ends.c_str(), seconds,
              seconds > 0 ? static_cast<double>(x.routes.size()) / seconds : 0.0);
  const long long titled = kinds.count("title") ? kinds.at("title") : 0;
  std::printf("routes that do not go back to the title: %lld\n",
              static_cast<long long>(x.routes.size()) - titled);
  if (x.idle > 0) {
    std::printf("polls gone round without a click (not routes): %lld\n", x.idle);
  }
  for (int id : x.routes) {
    const Node& node = x.nodes[static_cast<size_t>(id)];
    std::printf("route %s: %s\n", Printable(Steps(node.steps)).c_str(),
                Printable(node.end + (node.line ? " (" + Place(g, node.line) + ")" : "")).c_str());
  }
  std::printf("labels never reached: %zu\n", unreachedLabels.size());
  for (const auto& [line, name] : unreachedLabels) {
    std::printf("  %s (%s)\n", Printable(name).c_str(), Place(g, line).c_str());
  }
  std::printf("pages never reached: %zu\n", unreachedPages.size());
  for (const auto& [line, page] : unreachedPages) {
    std::printf("  %s: %s\n", Place(g, line).c_str(), Printable(page).c_str());
  }
  std::printf("reports: %zu\n", x.reports.size());
  for (const Report& r : x.reports) {
    std::printf("  %s\n    after %s\n", Printable(r.text).c_str(), Printable(r.steps).c_str());
  }
  if (!o.lang.empty() && checked) {
    std::printf("translated pages that overflow (lang/%s.po): %zu\n", o.lang.c_str(),
                overflows.size());
    for (const TextCheckFinding& f : overflows) {
      std::printf("  %s (%s)\n", Printable(f.message).c_str(),
                  countOf(f.sourceLine) > 0 ? "on a route explored" : "on no route explored");
    }
  }
  if (!x.limit.empty()) {
    std::printf("limit hit: %s; %lld branches left unexplored\n", x.limit.c_str(), x.cut);
  }
  std::printf(
      "written: %s (coverage.txt, coverage.info, unreached.txt, result.json, report.html)\n",
      Printable(o.out).c_str());
  std::fflush(stdout);
  return failed > 0 || !checked ? 1 : 0;
}

int Explore(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, o)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  GameScript g;
  if (int rc = ReadScript(o, g); rc != 0) return rc;
  const std::string vok = FindVok(o);
  if (vok.empty()) {
    std::fprintf(stderr, "voktool explore: no vok beside voktool; name it with --vok\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(fs::path(o.out) / "thumbs", ec);
  const fs::path work = fs::path(o.out) / "work";
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "voktool explore: cannot make %s\n", Printable(o.out).c_str());
    return 1;
  }
  for (const auto& entry : fs::directory_iterator(fs::path(o.out) / "thumbs", ec)) {
    fs::remove(entry.path(), ec);
  }
  const Lines lines(g.text);
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::minutes(o.maxMinutes);

  Exploration x;
  x.nodes.push_back({});
  std::set<std::string> seen;
  std::vector<int> level = {0};
  bool full = false;  // the route limit is reached
  while (!level.empty()) {
    std::vector<char> ran(level.size(), 0);
    RunLevel(vok, o, work, x.nodes, level, deadline, o.maxMinutes > 0, ran);
    std::vector<int> next;
    for (size_t k = 0; k < level.size(); ++k) {
      const int id = level[k];
      if (!ran[k] || full) {
        x.cut += 1;
        if (!ran[k]) x.limit = "--max-minutes " + std::to_string(o.maxMinutes);
        continue;
      }
      Node& node = x.nodes[static_cast<size_t>(id)];
      if (!node.result) {
        node.end = "failed: " + node.failed;
        node.kind = "failed";
        x.routes.push_back(id);
      } else {
        const json& r = *node.result;
        node.line = lines.Of(r.value("position", 0LL));
        const json& st = r["statements"];
        for (size_t s = 0; s + 1 < st.size(); s += 2) {
          x.statements[st[s].get<long long>()] += st[s + 1].get<long long>();
        }
        for (const auto& label : r["labels"]) x.labels.insert(label.get<std::string>());
        for (const auto& text : r["reports"]) {
          x.reports.push_back({text.get<std::string>(), Steps(node.steps), node.line});
        }
        const std::string hash = r.value("hash", "");
        if (r.value("end", "") != "branch") {
          node.end = Describe(r);
          node.kind = r.value("end", "");
        } else if (r["answers"].empty()) {
          node.end = "at a choice of no buttons (" + r.value("command", "") + ")";
          node.kind = "no buttons";
        } else if (const std::string loop = LoopEnd(x, node, hash); !loop.empty()) {
          if (loop == "idle") {
            x.idle += 1;
            continue;
          }
          node.end = "in a loop: the state at line " + std::to_string(node.line) +
                     " was met before on this route";
          node.kind = "loop";
        } else if (!seen.insert(hash).second) {
          node.end = "joins another route: the state at line " + std::to_string(node.line) +
                     " was met there";
          node.kind = "joins";
        } else {
          // Copies: the children's places grow the vector under `node`.
          const json answers = r["answers"];
          const json texts = r["texts"];
          const std::string command = r.value("command", "");
          const std::vector<int> route = node.route;
          const std::vector<std::string> steps = node.steps;
          for (size_t a = 0; a < answers.size(); ++a) {
            Node child;
            child.route = route;
            child.route.push_back(answers[a].get<int>());
            child.steps = steps;
            child.steps.push_back(command + " " +
                                  (a < texts.size() ? texts[a].get<std::string>() : ""));
            child.parent = id;
            x.nodes.push_back(std::move(child));
            next.push_back(static_cast<int>(x.nodes.size() - 1));
          }
          continue;
        }
        x.routes.push_back(id);
      }
      if (o.maxRoutes > 0 && static_cast<long long>(x.routes.size()) >= o.maxRoutes) {
        full = true;
        x.limit = "--max-routes " + std::to_string(o.maxRoutes);
      }
    }
    if (full) {
      x.cut += static_cast<long long>(next.size());
      next.clear();
    }
    level = std::move(next);
  }
  fs::remove_all(work, ec);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return WriteResults(o, g, lines, x, seconds);
}

constexpr const char* kExploreHelp =
    "Plays the game unseen, fast-forwarded on the virtual clock, through every\n"
    "combination of its choices: each button of SEP, a click inside an MC rectangle or\n"
    "none, a click on each region of an MI hit map. A route ends back at the title\n"
    "screen, at a built-in screen it cannot drive (item screen, map screen, scene\n"
    "replay), at the minigame, at the end of the script, in a loop (a state met before\n"
    "on the route), joining another route, or at ten virtual minutes without a choice.\n"
    "Each stretch between two choices is a run of vok of its own, replaying the choices\n"
    "before it from the start; the output is the same whatever the number of jobs.\n"
    "\n"
    "  -o DIR           where the results go (default GAME_DIR/explore): coverage.txt (the\n"
    "                   script with each statement's count, ##### where none ran),\n"
    "                   coverage.info (lcov), unreached.txt (for voktool graph\n"
    "                   --unreached), result.json, report.html with a thumbnail at each\n"
    "                   choice\n"
    "  --jobs N         runs of vok at once (default: one per core)\n"
    "  --max-routes N   stop once N routes have ended\n"
    "  --max-minutes M  start no run after M minutes\n"
    "  --key KEY        the script key (default: RUMO.INI's SCRIPTKEY, else the built-in one)\n"
    "  --vok PATH       the vok to run (default: the one beside voktool)\n"
    "  --lang LL        also list the translated pages of lang/LL.po that overflow their\n"
    "                   text area (as voktool text check finds them; the contact sheet\n"
    "                   goes to DIR/LL-overflow.png), each said to be on a route explored\n"
    "                   or on none\n"
    "\n"
    "The summary on standard output: the routes and how each ends, routes per second,\n"
    "the labels and pages never reached, the reports with the choices that lead there,\n"
    "the limit hit.\n"
    "Exit codes: 0 explored, 1 no game, a script that does not decode, a failed run of\n"
    "vok or a write error, 2 bad arguments.\n";
const ToolRegistrar kExplore({"explore", "",
                              "explore GAME_DIR [-o DIR] [--jobs N] [--max-routes N] "
                              "[--max-minutes M] [--key KEY] [--vok PATH] [--lang LL]",
                              Explore, kExploreHelp});

}  // namespace
}  // namespace vok::tool

#include "graph_story.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <tuple>

namespace vok::tool {
namespace {

using script::SourceStatement;

// The built-in screens that commands call, by command.
struct ScreenCall {
  const char* command;
  const char* name;
};
constexpr ScreenCall kScreenCalls[] = {
    {"ZTIT", "title screen"}, {"ZHSS", "scene replay"}, {"ZOTH", "minigame"},
    {"EFM", "item screen"},   {"EMOV", "map screen"},
};

// A number as the interpreter reads one (leading blanks, a sign, digits),
// saturated instead of overflowing.
long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

bool IsRegister(const std::string& arg) { return !arg.empty() && arg[0] == 'R'; }

// The register a command names in `arg`: R12 is 12; a constant is read
// whole, as the conversion of the register commands does.
long long RegisterOf(const std::string& arg) {
  return IsRegister(arg) ? Number(arg.substr(1)) : Number(arg);
}

// The choice an SEP left in a register, until the register changes or the
// label ends.
struct PendingChoice {
  bool set = false;
  long long reg = 0;
  long long count = 0;
  std::array<std::string, 4> texts;
};

class Builder {
 public:
  Builder(const std::set<std::string>& targets, const std::vector<ScreenJump>& screenJumps)
      : targets_(targets), screenJumps_(screenJumps) {
    graph_.nodes.push_back({StoryNode::Kind::Start, "start", 0, "", false});
  }

  void Add(const SourceStatement& st) {
    switch (st.kind) {
      case SourceStatement::Kind::Comment: return;
      case SourceStatement::Kind::LabelMark: return Mark(st);
      case SourceStatement::Kind::EndMark:
        if (live_) Edge(StoryEdge::Kind::FallThrough, current_, EndNode(st.line), "", st.line);
        live_ = false;
        return;
      case SourceStatement::Kind::Command:
        // An unknown command only skips its line; after an unconditional
        // jump nothing runs until the next label.
        if (st.known && live_) Command(st);
        return;
    }
  }

  StoryGraph Take() { return std::move(graph_); }

 private:
  void Mark(const SourceStatement& st) {
    // An empty mark gets no record: the statements after it stay where they were.
    if (st.name.empty()) return;
    const int node = LabelNode(st.name, st.line);
    if (live_ && node != current_) Edge(StoryEdge::Kind::FallThrough, current_, node, "", st.line);
    current_ = node;
    live_ = true;
    choice_ = {};
  }

  void Command(const SourceStatement& st) {
    auto arg = [&](size_t k) -> const std::string& {
      static const std::string kNone;
      return k < st.args.size() ? st.args[k] : kNone;
    };
    const std::string& c = st.name;
    if (c == "SJ") {
      // A jump to a missing label goes on with the next statement.
      if (JumpTo(StoryEdge::Kind::Jump, arg(0), "", st.line)) live_ = false;
    } else if (c == "RICJ" && st.args.size() >= 4) {
      const std::string& op = arg(1);
      if (op.empty() || std::string_view("=!<>").find(op[0]) == std::string_view::npos) return;
      const std::string& value = arg(2);
      if (choice_.set && op[0] == '=' && !IsRegister(value) && RegisterOf(arg(0)) == choice_.reg &&
          Number(value) >= 0 && Number(value) < choice_.count) {
        JumpTo(StoryEdge::Kind::Choice, arg(3), choice_.texts[Number(value)], st.line);
      } else {
        // The operator is read by its first byte: <= compares as <.
        JumpTo(StoryEdge::Kind::Condition, arg(3), arg(0) + " " + op[0] + " " + value, st.line);
      }
    } else if (c == "MC" && st.args.size() >= 5) {
      JumpTo(StoryEdge::Kind::Click, arg(4),
             "click in " + arg(0) + "," + arg(1) + " " + arg(2) + "x" + arg(3), st.line);
    } else if (c == "SEP" && st.args.size() >= 6) {
      choice_ = {};
      if (!IsRegister(arg(5))) return;  // the choice is stored nowhere
      choice_.set = true;
      choice_.reg = RegisterOf(arg(5));
      // The interpreter shows at most four buttons.
      choice_.count = std::min(Number(arg(0)), 4LL);
      for (size_t k = 0; k < 4; ++k) choice_.texts[k] = arg(1 + k);
    } else if (c == "RIC" && choice_.set && RegisterOf(arg(0)) == choice_.reg) {
      choice_ = {};
    } else if (c == "ZHSR") {
      // Only at the end of a replayed scene; otherwise the story goes on.
      JumpTo(StoryEdge::Kind::Jump, "Ｈシーントップ", "after a replay", st.line);
    } else {
      for (const ScreenCall& s : kScreenCalls) {
        if (c == s.command)
          Edge(StoryEdge::Kind::Call, current_, ScreenNode(s, st.line), "", st.line);
      }
    }
  }

  // An edge to the label `name`, or to a node of its own when the label
  // table lacks it. True when the label is there.
  bool JumpTo(StoryEdge::Kind kind, const std::string& name, const std::string& caption, int line) {
    const bool found = targets_.count(name) > 0;
    const int to =
        found ? LabelNode(name, 0) : Keyed(missing_, name, StoryNode::Kind::Missing, line);
    Edge(kind, current_, to, caption, line);
    return found;
  }

  int LabelNode(const std::string& name, int line) {
    const int node = Keyed(labels_, name, StoryNode::Kind::Label, line);
    // A jump may name a label before its mark comes.
    if (graph_.nodes[node].line == 0) graph_.nodes[node].line = line;
    return node;
  }

  int ScreenNode(const ScreenCall& s, int line) {
    const bool first = screens_.count(s.command) == 0;
    const int node = Keyed(screens_, s.command, StoryNode::Kind::Screen, line);
    graph_.nodes[node].name = s.name;
    if (first) {
      for (const ScreenJump& j : screenJumps_) {
        if (j.command != s.command || !targets_.count(j.label)) continue;
        Edge(StoryEdge::Kind::ScreenJump, node, LabelNode(j.label, 0), j.caption, 0);
      }
    }
    return node;
  }

  int EndNode(int line) {
    if (end_ < 0) {
      end_ = static_cast<int>(graph_.nodes.size());
      graph_.nodes.push_back({StoryNode::Kind::End, "end of script", line, "", false});
    }
    return end_;
  }

  int Keyed(std::map<std::string, int>& index, const std::string& key, StoryNode::Kind kind,
            int line) {
    auto [at, added] = index.emplace(key, static_cast<int>(graph_.nodes.size()));
    if (added) graph_.nodes.push_back({kind, key, line, "", false});
    return at->second;
  }

  void Edge(StoryEdge::Kind kind, int from, int to, const std::string& caption, int line) {
    if (!drawn_.emplace(from, to, kind, caption).second) return;
    graph_.edges.push_back({kind, from, to, caption, line, ""});
  }

  const std::set<std::string>& targets_;
  const std::vector<ScreenJump>& screenJumps_;
  StoryGraph graph_;
  std::map<std::string, int> labels_, missing_, screens_;
  std::set<std::tuple<int, int, StoryEdge::Kind, std::string>> drawn_;
  int end_ = -1;
  int current_ = 0;
  bool live_ = true;
  PendingChoice choice_;
};

}  // namespace

StoryGraph BuildStoryGraph(const std::vector<SourceStatement>& statements,
                           const std::set<std::string>& targets,
                           const std::vector<ScreenJump>& screenJumps) {
  Builder b(targets, screenJumps);
  for (const SourceStatement& st : statements) b.Add(st);
  return b.Take();
}

}  // namespace vok::tool

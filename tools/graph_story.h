// The story graph of a script, for "voktool graph": which label leads to
// which, read from the statements as the interpreter carries them out.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "script/script_compiler.h"

namespace vok::tool {

struct StoryNode {
  enum class Kind {
    Start,    // the text before the first label mark: where the script thread begins
    Label,    // a label mark, and the statements up to the next one
    Missing,  // a label that something jumps to and the label table lacks
    Screen,   // a built-in screen that a command calls
    End,      // the end mark '%'
  };
  Kind kind = Kind::Label;
  std::string name;   // UTF-8: the label's name, or what the node stands for
  int line = 0;       // of the mark or the first call, in the script's source; 0 for none
  std::string place;  // where the maker finds that line ("FILE:LINE"); "" for none
  bool unreached = false;
};

struct StoryEdge {
  enum class Kind {
    Jump,         // SJ, ZHSR
    Condition,    // RICJ on a comparison
    Choice,       // RICJ on the register an SEP stores its choice in
    Click,        // MC
    FallThrough,  // the statements run on into the next label mark
    Call,         // a built-in screen called from here
    ScreenJump,   // a built-in screen that sends the story to a label
  };
  Kind kind = Kind::Jump;
  int from = 0;  // node indices
  int to = 0;
  std::string caption;  // UTF-8; "" for none
  int line = 0;         // of the statement; 0 for a screen's own jump
  std::string place;    // as StoryNode::place
};

struct StoryGraph {
  std::vector<StoryNode> nodes;  // node 0 is the start
  std::vector<StoryEdge> edges;
};

// A label that a built-in screen sends the story to: the screen called by
// `command` jumps to `label` (UTF-8) when the player picks `caption`.
struct ScreenJump {
  std::string command;
  std::string caption;
  std::string label;
};

// The graph of the statements of a script's source. `targets` are the
// names of the label table (UTF-8): a jump finds only those, and one that
// finds none goes on with the next statement, as the interpreter's does.
// A screen's jumps are drawn to the labels among `targets` only (to no
// other, the screen leaves the story where it was). Edges with the same
// ends, kind and caption are drawn once.
StoryGraph BuildStoryGraph(const std::vector<script::SourceStatement>& statements,
                           const std::set<std::string>& targets,
                           const std::vector<ScreenJump>& screenJumps = {});

}  // namespace vok::tool

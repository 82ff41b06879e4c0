// The resources layer's mutable state in one struct: the game's settings,
// the item table and the opponent's comment lines. Settings(), Items() and
// the comment lines' accessor return references into it; one assignment
// (ResetResourcesLayer) puts all of it back to where a fresh run begins.
#pragma once
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "resources/items.h"

namespace vok::resources {

// The comment lines as stored; `loaded` false until the built-in lines are
// filled in, which the first use does.
struct CommentTable {
  char lines[kCommentLineCount][kCommentLineBytes];
  bool loaded = false;
};

struct ResourcesLayerState {
  GameSettings settings;
  ItemTable items = DefaultItemTable();
  CommentTable comments;
};
ResourcesLayerState& ResourcesLayer();

void ResetResourcesLayer();

}  // namespace vok::resources

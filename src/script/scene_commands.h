// The scene commands: GS (background), GM (character layers), GPL, GF, GT
// (darkening), GE (the eight transitions), GWS and GWP (the message-window
// frame) and GSPS (the parts sheet). They build the background and work
// canvases, bring the work canvas on screen, and record in the scene record
// everything that a restored game needs to rebuild the same picture.
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

void RegisterSceneCommands(CommandHandler* table);

// The cell dissolve: sixteen (column, line) positions inside a 4x4 cell;
// step s (0-7) copies positions 2s and 2s + 1 of every cell.
struct CellPosition {
  int x, y;
};
inline constexpr CellPosition kDissolveOrder[16] = {
    {0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
    {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2},
};

// Names are kept in 20-byte fields: at most 19 bytes and a NUL.
inline constexpr int kSceneNameBytes = 19;

}  // namespace vok::script

// RestoreScene: a saved slot back into a running story. The record is
// copied into the live SceneState, everything it names is rebuilt (parts
// sheet, background, character layers, window frame, tint, message fonts,
// text cursor), its looping sounds restart, the picture comes in with the
// transition of TransitionStyle and a checkpoint is taken.
#pragma once

#include "graphics/canvas.h"

namespace vok::save {

// The order of the 4x4 cell dissolve: position p of a cell is (column,
// line) kCellDissolveOrder[p], line 0 at the top. Step f (0 to 7) copies
// positions 2f and 2f + 1, so after the eighth step every pixel is copied.
inline constexpr int kCellDissolveOrder[16][2] = {
    {0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
    {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2},
};
// One step f (0 to 7) of the cell dissolve: in every 4x4 cell of the
// 640x480 picture, the pixels at positions 2f and 2f + 1 go from src to
// dst. A step outside 0 to 7 copies nothing.
void CellDissolveStep(graphics::Canvas& dst, const graphics::Canvas& src, int step);

// Restores slot n (1 to 10; 0 means the resume slot, 11) as the running
// scene. The slot's inUse is not looked at. 1 when the scene has been
// rebuilt and shown; 0 when the program began closing during the
// transition (the live record and slot 0 then hold the restored state, but
// the picture is not finished and no checkpoint is taken), and 0 without
// doing anything for a number outside the slot area.
int RestoreScene(int n);

}  // namespace vok::save

// What the built-in screens share: the backup blocks that keep the
// caller's canvases while a screen runs, region maps whose blue byte names
// the region under the cursor, hover highlights through the map, the
// paced waits of their loops, the 4x4 cell dissolve, and RevealBackground,
// the transition that brings a page onto the display.
//
// Everything here runs on the script thread.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/transitions.h"
#include "platform/hot_spots.h"

namespace vok::screens {

inline constexpr int kNoRegion = 255;
inline constexpr size_t kCanvasBytes = 921600;

// The pixels of up to four canvases, taken from the platform's heap for
// the time a screen runs.
struct CanvasBackups {
  uint8_t* blocks[4] = {};
  int count = 0;
};
// Allocates `count` blocks of 921,600 bytes (count 1 to 4). On failure
// reports "无法创建内存", frees what was had and returns 0.
int AllocateBackups(CanvasBackups& backups, int count);
// Copies the pixels of a 640x480 canvas into block k, or block k back.
void SaveCanvas(CanvasBackups& backups, int k, const graphics::Canvas& canvas);
void RestoreCanvas(const CanvasBackups& backups, int k, graphics::Canvas& canvas);
void FreeBackups(CanvasBackups& backups);

// Copies the rectangle (x, y, w, h) of ScreenCanvas to the same place of
// the window.
void PresentRect(int x, int y, int w, int h);

// Takes any latched left and right press.
void DropPresses();

// Polls SkipActive and sleeps 1 ms at a time until more than `ms`
// milliseconds have passed since `start` (a TickCount reading). 0 as soon
// as QuitRequested is 1 after a sleep, else 1. Fast-forward does not
// shorten it.
int WaitSince(uint32_t start, uint32_t ms);
// The end of one pass of a screen's loop: ScreenCanvas to the window, a
// SkipActive poll and a 1 ms sleep. 0 when QuitRequested is 1.
int EndPass();
// EndPass for a pass that left ScreenCanvas as the pass before left it,
// with nothing drawn on the window since: the copy to the window is passed
// over (it would give the same bytes), the poll and the sleep are not.
int EndQuietPass();

// Step s (0 to 7) of the cell dissolve (graphics/transitions.h).
using graphics::CellDissolveStep;
// The eight steps from what ScreenCanvas shows towards src, each followed by
// ScreenCanvas to the window and lasting more than stepMs. 0 when the
// program is closing (the dissolve stops where it is), else 1.
int CellDissolve(const graphics::Canvas& src, uint32_t stepMs);

// Brings BackgroundCanvas onto the display over WorkCanvas as
// TransitionStyle says (0: 16 cross-fade steps of more than 20 ms, 1: the
// cell dissolve with steps of more than 50 ms, else a cut) and leaves
// BackgroundCanvas, WorkCanvas and ScreenCanvas holding the same picture.
// 0 when QuitRequested became 1 during it (without the final copies).
int RevealBackground();

// The region under the cursor in a region map: the blue byte of the map at
// the cursor, 0 when the cursor is outside the picture.
int RegionUnderCursor(const graphics::Canvas& map);
// The regions of a region map as the screen's hot spots, those for which
// `choosable` (when given) holds.
std::vector<platform::HotSpot> MapSpots(const graphics::Canvas& map,
                                        const std::function<bool(int region)>& choosable = {});
// Lights region r on ScreenCanvas with the pixels of the lit picture.
void HighlightRegion(const graphics::Canvas& lit, const graphics::Canvas& map, int r);

// A button given by its edges, as core::CursorIn takes them, as one of the
// screen's hot spots for a game controller.
inline platform::HotSpot SpotBetween(int x1, int y1, int x2, int y2) {
  return {x1, y1, x2 - x1, y2 - y1};
}

// Entering a screen that keeps the caller's canvases: the two blocks hold
// BackgroundCanvas and TransitionCanvas; WorkCanvas := ScreenCanvas. 0
// (reported, no canvas touched) when the memory cannot be had.
int EnterScreen(CanvasBackups& backups);
// Leaving it: the two canvases back, ScreenCanvas to the window, blocks
// freed; then, unless the program is closing (`closing` 1), the caller's
// background is revealed. Latched presses are dropped. 0 when the program
// closed during the reveal, else 1.
int LeaveScreen(CanvasBackups& backups, int closing);

}  // namespace vok::screens

// The save browser that F2 opens in a click wait or a choice: the ten
// slots, the quick save and the automatic saves, each with the picture,
// date, chapter and last line of its thumbnail (script/save_thumbs.h),
// drawn in the window's overlay over a darkened copy of the picture (the
// game's canvases and its own picture are never touched). A click on a
// save asks the quick load's yes/no question and loads it as the load page
// (a slot) or F9 (a one-slot file) would; Escape or a right click closes
// it. The game's own save and load pages are unchanged.
#pragma once

namespace vok::screens {

// A ScreenResult: GoOn when closed (or when the window shows something else
// over the game), Replaced when a save was loaded, Closing when the program
// is closing.
int SaveBrowserScreen();

// Where the browser draws save k (0 to 13: slots 1 to 10, the quick save,
// the three automatic saves): the cell's top-left corner and size.
struct BrowserCell {
  int x, y, w, h;
};
BrowserCell BrowserCellOf(int k);
inline constexpr int kBrowserEntries = 14;

}  // namespace vok::screens

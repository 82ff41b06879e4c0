// The map screen: five pages of places to go, lit under the cursor, with
// the story's characters as animated figures at their places, two counters
// in the top right corner and arrows to page through the map.
#pragma once
#include "script/screen_result.h"

namespace vok::screens {

// A ScreenResult: GoOn after a place has been chosen (its value is then in
// register `registerNumber`; nothing is stored for a number outside
// 0..1000), Closing when the program is closing or the map page is outside
// 1 to 5.
int MapScreen(int registerNumber);

struct MapRect {
  int x, y, w, h;
};
// The place of region `region` on page `page`: its rectangles (up to four,
// `count` of them) and the value it writes. The arrows (regions 1 and 255)
// have their rectangle and value -1. False for a region the page does not
// have.
bool MapPlace(int page, int region, MapRect (&rects)[4], int& count, int& value);

}  // namespace vok::screens

// The text log's screen: the pages already read, in the message face, over
// a darkened copy of the window's picture. It is drawn in the window's
// overlay (neither a canvas nor the window's own picture is touched), so
// closing it gives back exactly the picture it covered, and the click wait
// that opened it goes on.
#pragma once
#include "script/screen_result.h"

namespace vok::screens {

// Shows the log scrolled to its end and runs it: wheel, Up/Down, Page
// Up/Down, Home/End and dragging scroll it; wheel down at the end, a right
// click, Escape or L close it. A ScreenResult: GoOn when closed (or when
// there is nothing to show), Closing when the program is closing.
int TextLogScreen();

}  // namespace vok::screens

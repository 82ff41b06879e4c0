// The CG gallery: a top page with one button per heroine and a back
// button, a page of eleven thumbnails per heroine (each hidden until the
// first variant of its event picture has been seen), and the event viewer
// that shows the seen variants of one picture at full screen, a to d.
//
// Both screens run on the script thread and keep the caller's background
// and transition canvases in two backup blocks while they run. They only
// read the CG flags.
#pragma once
#include "script/screen_result.h"

namespace vok::screens {

// The character index of top-page button `region` (10 to 50), or -1.
int GalleryCharacterOfRegion(int region);
// The three-letter code of character index c (0 to 4), or null.
const char* GalleryCharacterCode(int c);

// A ScreenResult: GoOn after the back button, Closing when the program is
// closing or memory for the screen cannot be allocated (the caller then
// ends).
int CgGallery();

// Shows the seen variants of event picture `eventNumber` one after another,
// starting with variant a; a left press goes on to the next seen variant,
// a right press ends at once. ScreenResult::GoOn on a normal end, Closing
// when the program is closing or memory cannot be allocated.
int EventViewer(int eventNumber);

}  // namespace vok::screens

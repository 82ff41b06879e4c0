/*
 * Runs the map page by page on the shared canvases. EnterPage fades to the page, then leaves the
 * plain page with its counters in the work canvas, the lit page in the background canvas and the
 * region map in the transition canvas. Each pass of MapScreen copies the plain page to the screen
 * canvas, lays the lit rectangles of the region under the cursor over it, adds the figures and
 * shows the result. The page number lives in the store, so an arrow changes it there and enters
 * again; a place writes its value to the caller's register and ends the loop.
 */
#include "screens/map_screen.h"

#include <cstdio>
#include <vector>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "screens/framework.h"
#include "screens/sheet_layout.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;
using script::ScreenResult;

// The four rectangles join into one path: 96 + 32 = 128 is where the second begins, 128 + 288 =
// 416 the third, and 416 + 96 = 512 the fourth.
constexpr MapRect kRing[4] = {
    {96, 192, 32, 192}, {128, 352, 288, 32}, {416, 288, 96, 96}, {512, 96, 32, 288}};

struct Place {
  int page, region, count;
  MapRect rects[4];
  int value;
};

// Region 128 is the ring on pages 1 to 4 but writes another value on each (22, 6, 8, 10), so page
// and region are needed together to find a place.
constexpr Place kPlaces[] = {
    {1, 10, 1, {{250, 0, 196, 96}}, 0},
    {1,
     20,
     4,
     {{130, 129, 64, 61}, {194, 129, 56, 158}, {250, 96, 196, 33}, {250, 129, 196, 158}},
     1},
    {1, 30, 1, {{194, 288, 318, 64}}, 2},
    {1, 40, 1, {{544, 352, 64, 96}}, 3},
    {1, 50, 1, {{32, 352, 64, 96}}, 12},
    {1, 60, 1, {{448, 192, 64, 96}}, 13},
    {1, 70, 1, {{128, 192, 64, 96}}, 14},
    {1, 80, 1, {{35, 0, 211, 125}}, 15},
    {1, 90, 1, {{544, 96, 64, 160}}, 16},
    {1, 128, 4, {kRing[0], kRing[1], kRing[2], kRing[3]}, 22},
    {1, 230, 1, {{128, 384, 64, 64}}, 22},
    {2, 100, 1, {{448, 128, 64, 96}}, 4},
    {2, 110, 1, {{128, 384, 96, 64}}, 5},
    {2, 128, 4, {kRing[0], kRing[1], kRing[2], kRing[3]}, 6},
    {2, 132, 1, {{544, 128, 64, 96}}, 17},
    {2, 140, 1, {{128, 288, 96, 64}}, 18},
    {3, 128, 4, {kRing[0], kRing[1], kRing[2], kRing[3]}, 8},
    {3, 150, 1, {{544, 256, 64, 96}}, 7},
    {3, 170, 1, {{448, 128, 64, 96}}, 19},
    {3, 180, 1, {{128, 288, 96, 64}}, 20},
    {4, 128, 4, {kRing[0], kRing[1], kRing[2], kRing[3]}, 10},
    {4, 180, 1, {{128, 288, 96, 64}}, 21},
    {4, 190, 1, {{320, 384, 96, 64}}, 9},
    {5, 220, 1, {{29, 189, 582, 262}}, 11},
};

struct Location {
  int x, y;
};
// Indexed by the location word of a slot. The numbers match the place values 0 to 11: location 3,
// at (576, 351), stands on page 1's region 40, whose value is 3.
constexpr Location kLocations[12] = {{386, 0},   {365, 111}, {205, 229}, {576, 351},
                                     {448, 42},  {156, 324}, {368, 240}, {544, 174},
                                     {368, 240}, {325, 323}, {368, 240}, {364, 298}};

constexpr int kFigureW = 64, kFigureH = 120, kFrames = 10, kSlots = 7;
constexpr uint32_t kFrameMs = 100;

state::SceneState& Live() { return state::Store().live; }
int32_t& MapPageWord() { return Live().mapWord; }
int32_t& Shown(int slot) { return Live().mapTables[0][slot]; }
// From here on the plain name means this function; the struct above can then be named only as
// `struct Location`.
int32_t Location(int slot) { return Live().mapTables[1][slot]; }
int32_t PageOf(int slot) { return Live().mapTables[2][slot]; }

// A counter of two digits; a value outside 0..99 shows as 0 or 99.
void DrawCounter(Canvas& dst, int tensX, int unitsX, int32_t value) {
  // The tens digit is left out when it is 0: 7 draws one digit at unitsX, 42 draws 4 at tensX and
  // 2 at unitsX, and 120 shows as 99.
  const int v = value < 0 ? 0 : value > 99 ? 99 : value;
  auto digit = [&](int x, int d) {
    const sheet::SheetPiece& p = sheet::kDigits[d];
    graphics::CopySheetRect(dst, x, 25, p.width, p.height, ProgramCanvases().sheet, p.sheetX,
                            p.sheetY);
  };
  if (v / 10 != 0) digit(tensX, v / 10);
  digit(unitsX, v % 10);
}

void DrawCounters(Canvas& dst) {
  DrawCounter(dst, 507, 520, Live().registers[12]);
  DrawCounter(dst, 553, 566, Live().registers[4]);
}

void PageName(char (&out)[16], int page, char kind) {
  std::snprintf(out, sizeof out, "map_%02d%c", page, kind);
}

// 0 when the program is closing.
int Tick() {
  core::SkipActive();
  platform::SleepMs(1);
  return core::QuitRequested() == 1 ? 0 : 1;
}

// The page's transition from WorkCanvas to BackgroundCanvas at this
// screen's own pace. 0 when the program is closing.
int PageTransition() {
  graphics::Canvases& c = ProgramCanvases();
  const state::SystemData& sd = state::Store().systemData;
  // Style 0 fades in 16 steps (alpha 16 to 256), style 1 dissolves in 8 steps of 20 ms. With
  // another style nothing is drawn here, and EnterPage's copies show the page at once.
  if (sd.TransitionStyle == 0) {
    for (int alpha = 16; alpha <= 256; alpha += 16) {
      graphics::CrossFadeRows(sd.MmxEnabled == 1 ? 1 : 0, c.screen, c.background, c.work, 0,
                              graphics::kCanvasHeight, alpha);
      graphics::Present(graphics::kWindowDC, c.screen);
      if (!Tick()) return 0;
    }
  } else if (sd.TransitionStyle == 1) {
    for (int s = 0; s < 8; ++s) {
      const uint32_t start = platform::TickCount();
      CellDissolveStep(c.screen, c.background, s);
      graphics::Present(graphics::kWindowDC, c.screen);
      if (!WaitSince(start, 20)) return 0;
    }
    if (!Tick()) return 0;
  }
  return 1;
}

struct Figures {
  int frame[kSlots];
  uint32_t changed[kSlots];
};

// Page entry: 0 when the page is outside 1..5 or the program is closing.
int EnterPage(Figures& figures) {
  graphics::Canvases& c = ProgramCanvases();
  const int page = MapPageWord();
  if (page < 1 || page > 5) return 0;
  char name[16];
  PageName(name, page, 'a');
  archive::LoadImageToCanvas(name, c.background);
  DrawCounters(c.background);
  if (!PageTransition()) return 0;
  graphics::Present(c.work, c.background);
  graphics::Present(c.screen, c.work);
  graphics::Present(graphics::kWindowDC, c.screen);

  // These loads must follow the transition, which still needs the plain page in the background
  // canvas. The plain page is then loaded into the work canvas, so that each pass can start from a
  // picture without lit places or figures.
  PageName(name, page, 'c');
  archive::LoadImageToCanvas(name, c.transition);
  PageName(name, page, 'b');
  archive::LoadImageToCanvas(name, c.background);
  PageName(name, page, 'a');
  archive::LoadImageToCanvas(name, c.work);
  DrawCounters(c.work);

  const uint32_t now = platform::TickCount();
  for (int s = 0; s < kSlots; ++s) {
    figures.frame[s] = 0;
    figures.changed[s] = now;
  }
  // Of the first five slots, two shown at the same location would cover each other, so the later
  // one is hidden. The 0 goes into the store and outlasts this page.
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      if (Shown(i) == 1 && Shown(j) == 1 && Location(i) == Location(j)) Shown(j) = 0;
  DropPresses();
  return 1;
}

void DrawFigures(Figures& figures) {
  graphics::Canvases& c = ProgramCanvases();
  const int mode = state::Store().systemData.MapMode;
  const uint32_t now = platform::TickCount();
  for (int s = 0; s < kSlots; ++s) {
    if (Shown(s) != 1 || PageOf(s) != MapPageWord()) continue;
    if (now - figures.changed[s] > kFrameMs) {
      ++figures.frame[s];
      figures.changed[s] = now;
    }
    const int32_t where = Location(s);
    if (where < 0 || where >= 12) continue;  // no such place to stand
    const Canvas* sheet = &c.overlay;
    int rowY = 120;
    // In mode 1 each slot has its own row: slots 0 to 3 in the mask canvas, 4 to 6 in the overlay
    // canvas, so slot 5 reads from row 1 * 120 = 120. In other modes all slots share the overlay's
    // row at 120.
    if (mode == 1) {
      sheet = s < 4 ? &c.mask : &c.overlay;
      rowY = (s < 4 ? s : s - 4) * kFigureH;
    }
    graphics::CopyRectKeyed(c.screen, kLocations[where].x, kLocations[where].y, kFigureW, kFigureH,
                            *sheet, kFigureW * (figures.frame[s] % kFrames), rowY);
  }
}

// The places and arrows of the page shown, for a controller: the first
// rectangle of each, where the page's region map has that place under its
// middle.
std::vector<platform::HotSpot> PageSpots() {
  std::vector<platform::HotSpot> out;
  const int page = MapPageWord();
  std::vector<int> regions = {1, 255};
  for (const Place& p : kPlaces) {
    if (p.page == page) regions.push_back(p.region);
  }
  for (int region : regions) {
    MapRect rects[4];
    int count = 0, value = 0;
    if (!MapPlace(page, region, rects, count, value) || count < 1) continue;
    const platform::HotSpot spot{rects[0].x, rects[0].y, rects[0].w, rects[0].h};
    // Reads the region map in the transition canvas, so EnterPage must have loaded the page first.
    // A rectangle whose middle belongs to another region gives no spot.
    if (graphics::GetMaskValue(platform::HotSpotCentreX(spot), platform::HotSpotCentreY(spot),
                               ProgramCanvases().transition) == region) {
      out.push_back(spot);
    }
  }
  return out;
}

}  // namespace

bool MapPlace(int page, int region, MapRect (&rects)[4], int& count, int& value) {
  // The back arrow exists on pages 2 to 5 and the forward arrow on 1 to 4. When the answer is
  // false, the outputs keep what the caller put in them.
  if (region == 1 && page >= 2 && page <= 5) {
    rects[0] = page == 5 ? MapRect{509, 376, 38, 69} : MapRect{96, 384, 32, 64};
    count = 1;
    value = -1;
    return true;
  }
  if (region == 255 && page >= 1 && page <= 4) {
    rects[0] = {512, 384, 32, 64};
    count = 1;
    value = -1;
    return true;
  }
  for (const Place& p : kPlaces) {
    if (p.page != page || p.region != region) continue;
    for (int k = 0; k < p.count; ++k) rects[k] = p.rects[k];
    count = p.count;
    value = p.value;
    return true;
  }
  return false;
}

int MapScreen(int registerNumber) {
  graphics::Canvases& c = ProgramCanvases();
  archive::LoadImageToCanvas("chip_01", c.mask);
  archive::LoadImageToCanvas("chip_02", c.overlay);
  // The first transition starts from whatever the screen canvas showed before the map opened.
  graphics::Present(c.work, c.screen);

  Figures figures{};
  int result = EnterPage(figures) ? -1 : ScreenResult::Closing;
  platform::HotSpotScope spots(PageSpots());
  while (result < 0) {
    graphics::Present(c.screen, c.work);
    core::Point cursor;
    core::GetCursorClient(cursor);
    const int region = graphics::GetMaskValue(cursor.x, cursor.y, c.transition);
    MapRect rects[4];
    int count = 0, value = 0;
    const bool known = region != 0 && MapPlace(MapPageWord(), region, rects, count, value);
    bool chosen = false;
    if (known) {
      for (int k = 0; k < count; ++k)
        graphics::CopyRect(c.screen, rects[k].x, rects[k].y, rects[k].w, rects[k].h, c.background,
                           rects[k].x, rects[k].y);
      chosen = core::LeftPressed() != 0;
    } else if (region == 1 || region == 255) {
      // An arrow the page does not offer: following it leaves the map.
      chosen = core::LeftPressed() != 0;
    } else {
      core::LeftPressed();
    }
    if (chosen) {
      if (region == 1 || region == 255) {
        // Written to the store before EnterPage reads it. Going forward from page 5 gives 6, which
        // EnterPage refuses, so the screen ends with Closing.
        MapPageWord() += region == 1 ? -1 : 1;
        // The transition starts from the old page with its arrow lit but without figures, as those
        // are drawn later in the pass.
        graphics::Present(c.work, c.screen);
        if (!EnterPage(figures)) result = ScreenResult::Closing;
        spots.Replace(PageSpots());
        continue;
      }
      if (state::RegisterInRange(registerNumber)) Live().registers[registerNumber] = value;
      result = ScreenResult::GoOn;
      break;
    }
    DrawFigures(figures);
    graphics::Present(graphics::kWindowDC, c.screen);
    if (!Tick()) result = ScreenResult::Closing;
  }

  // After a choice the screen canvas holds the page with the chosen place lit and no figures; this
  // shows it.
  graphics::Present(graphics::kWindowDC, c.screen);
  DropPresses();
  return result;
}

}  // namespace vok::screens

#include "screens/title_screen.h"

#include <cstring>
#include <vector>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/map_regions.h"
#include "graphics/primitives.h"
#include "platform/window.h"
#include "screens/cg_gallery.h"
#include "screens/framework.h"
#include "screens/layer_state.h"
#include "screens/music_room.h"
#include "screens/save_pages.h"
#include "screens/scene_replay.h"
#include "screens/settings_screen.h"
#include "script/explore.h"
#include "script/interpreter.h"
#include "script/scene_restore.h"
#include "script/warp.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::ProgramCanvases;

// The label "Ｈシーントップ" in code page 932: where the script keeps its
// scene-replay call.
constexpr char kReplayLabel[] = "\x82\x67\x83\x56\x81\x5B\x83\x93\x83\x67\x83\x62\x83\x76";

struct PagePictures {
  const char* page;
  const char* lit;
  const char* map;
};
constexpr PagePictures kMainPage{"title_01", "title_02", "title_06"};
constexpr PagePictures kExtrasPage{"title_03", "title_04", "title_05"};

// Main page regions.
constexpr int kNewGame = 10, kLoad = 20, kExtras = 30, kExit = 40, kContinue = 50;
// Extras page regions.
constexpr int kGallery = 10, kReplay = 20, kMusic = 30, kBack = 40;

constexpr int kGoOn = -1;     // the pass goes on to its end
constexpr int kChanged = -2;  // the page changed: the pass ends at once

enum class Page { Start, Main, Extras };

int ResumeSlotInUse() { return state::Store().slots[state::kResumeSlot].inUse == 1; }

// The title's buttons for a controller, while the title runs.
platform::HotSpotScope*& TitleSpots() { return ScreensLayer().titleSpots; }

void LoadPictures(const PagePictures& p) {
  graphics::Canvases& c = ProgramCanvases();
  archive::LoadImageToCanvas(p.page, c.background);
  archive::LoadImageToCanvas(p.lit, c.transition);
  archive::LoadImageToCanvas(p.map, c.overlay);
  if (!TitleSpots()) return;
  std::vector<graphics::MapRegion> regions = graphics::MapRegions(c.overlay);
  if (&p == &kMainPage && !ResumeSlotInUse()) {
    std::erase_if(regions, [](const graphics::MapRegion& r) { return r.value == kContinue; });
  }
  TitleSpots()->Replace(graphics::SpotsOf(regions));
}

// The choice under the cursor (kNoRegion: none).
int ChoiceUnderCursor(bool mainPage) {
  int r = RegionUnderCursor(ProgramCanvases().overlay);
  if (mainPage && r == kContinue && !ResumeSlotInUse()) r = kNoRegion;
  return r;
}

QuietPass& Quiet() { return ScreensLayer().titleQuiet; }

int EnterExtras();

// The action of main-page region r: kGoOn stays on the page, kChanged
// after `next` was set (and the extras page brought in), anything else is
// the title's result.
int MainAction(int r, Page& next) {
  switch (r) {
    case kNewGame:
      std::memset(state::Store().live.registers, 0, sizeof state::Store().live.registers);
      return kTitleGoOn;
    case kLoad: {
      const int p = screens::LoadPage(screens::kTitlePageCharStep);
      if (p == screens::kPageQuit) return kTitleQuit;
      if (p == screens::kPageLoaded) return kTitleLoaded;
      next = Page::Start;
      return kChanged;
    }
    case kExtras:
      if (!EnterExtras()) return kTitleQuit;
      next = Page::Extras;
      return kChanged;
    case kExit:
      // The window procedure asks first; on yes it raises QuitRequested
      // before this returns, and the pass ends the title.
      platform::SendMessage(platform::MsgId::Close);
      return kGoOn;
    case kContinue: script::RestoreScene(0); return kTitleLoaded;
    default: return kGoOn;
  }
}

int ExtrasAction(int r, Page& next) {
  int (*screen)() = nullptr;
  switch (r) {
    case kGallery: screen = CgGallery; break;
    case kMusic: screen = MusicRoom; break;
    case kReplay:
      // A missing label is reported by the jump; the story then goes on
      // where it was.
      script::JumpToLabel(kReplayLabel);
      return kTitleGoOn;
    case kBack: next = Page::Start; return kChanged;
    default: return kGoOn;
  }
  if (screen() == 0) return kTitleQuit;
  // The called screen used the canvases for its own pages.
  LoadPictures(kExtrasPage);
  return kGoOn;
}

// The start of the title: the main page brought in with its reveal, unless
// the scene replay asked for the extras page.
int StartOver() {
  DropPresses();
  if (ReturnToExtras() == 1) return 1;
  LoadPictures(kMainPage);
  return RevealBackground();
}

int EnterExtras() {
  graphics::Canvases& c = ProgramCanvases();
  LoadPictures(kExtrasPage);
  if (ReturnToExtras() == 1) {
    // Straight from the story: the reveal starts from what the window shows.
    graphics::Present(c.work, c.screen);
    ReturnToExtras() = 0;
  }
  return RevealBackground();
}

// One pass of a page: kGoOn, kChanged or the title's result.
int Pass(bool mainPage, Page& next) {
  graphics::Canvases& c = ProgramCanvases();
  QuietPass& quiet = Quiet();
  const bool toExtras = mainPage && ReturnToExtras() == 1;
  // The main page's pictures are not loaded while the extras page is due:
  // nothing is lit from what other screens left in the canvases.
  int r = toExtras ? kNoRegion : ChoiceUnderCursor(mainPage);
  const bool same = quiet.valid && !toExtras && quiet.mainPage == mainPage && quiet.r == r &&
                    platform::WindowSurfaceWrites() == quiet.windowWrites;
  quiet.valid = false;
  if (!same) {
    graphics::Present(c.screen, c.work);
    if (r != kNoRegion) HighlightRegion(c.transition, c.overlay, r);
  }
  bool pressed = false;
  if (core::RightPressed() == 1 && !toExtras) {
    pressed = true;
    if (SettingsScreen(kSettingsPlain) == script::ScreenResult::Closing) return kTitleQuit;
  } else if ((core::LeftPressed() == 1) || toExtras) {
    pressed = true;
    if (toExtras) r = kExtras;
    if (r != kNoRegion) {
      graphics::Present(c.work, c.background);
      const int result = mainPage ? MainAction(r, next) : ExtrasAction(r, next);
      if (result != kGoOn) return result;
    }
  }
  if (pressed) return EndPass() ? kGoOn : kTitleQuit;
  if (!same) graphics::Present(graphics::kWindowDC, c.screen);
  // Counted before the sleep: what others draw meanwhile must end the quiet.
  const uint64_t writes = same ? quiet.windowWrites : platform::WindowSurfaceWrites();
  if (!EndQuietPass()) return kTitleQuit;
  quiet = {true, mainPage, r, writes};
  return kGoOn;
}

int RunTitle() {
  Page page = Page::Start;
  for (;;) {
    if (page == Page::Start) {
      if (!StartOver()) return kTitleQuit;
      page = Page::Main;
    }
    Page next = page;
    const int result = Pass(page == Page::Main, next);
    if (result != kGoOn && result != kChanged) return result;
    page = next;
  }
}

}  // namespace

int TitleScreen() {
  // A warp, or the explorer, goes on as the player's click on New game would.
  if (script::Warping() || script::ExploreNewGame()) {
    Page next = Page::Start;
    return MainAction(kNewGame, next);
  }
  graphics::Canvases& c = ProgramCanvases();
  // Held for the title's lifetime; nothing is put back from them.
  CanvasBackups blocks;
  if (!AllocateBackups(blocks, 2)) return kTitleQuit;
  graphics::Present(c.work, c.screen);
  Quiet().valid = false;
  int result = 0;
  {
    platform::HotSpotScope spots({});
    TitleSpots() = &spots;
    result = RunTitle();
    TitleSpots() = nullptr;
  }
  Quiet().valid = false;
  graphics::Present(graphics::kWindowDC, c.screen);
  FreeBackups(blocks);
  DropPresses();
  return result;
}

}  // namespace vok::screens

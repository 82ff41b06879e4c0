/*
 * Runs the picture gallery as nested loops on the program's shared canvases. CgGallery saves the
 * caller's canvases and enters Gallery, which shows the top page and opens CharacterPage for a
 * chosen button; that page opens EventViewer for an unlocked thumbnail. Regions are numbers read
 * from a mask picture under the cursor, and the seen flags decide which of them can be chosen.
 * Closing is passed up through each level as soon as it is noticed.
 */
#include "screens/cg_gallery.h"

#include <cstdio>
#include <string>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/primitives.h"
#include "screens/framework.h"
#include "screens/settings_screen.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::ProgramCanvases;
using script::ScreenResult;

constexpr int kBackToTitle = 60;
// Divided by ten this gives 12, one past the last slot, so it can't be taken for a thumbnail.
constexpr int kBackToTop = 120;
constexpr int kSlots = 11;
constexpr int kFlagWords = sizeof(state::SystemData::CgFlagTable) / sizeof(int32_t);

// The top page's buttons in their order on the page, with the character
// index that numbers their events.
struct Button {
  int region, character;
};
// Page order and character index differ: region 30, the third button, has index 4, which leads to
// code "mak" and event pictures 45 to 55.
constexpr Button kButtons[5] = {{10, 0}, {20, 1}, {30, 4}, {40, 2}, {50, 3}};
// By character index.
constexpr const char* kCodes[5] = {"miy", "aya", "yuk", "kan", "mak"};

// A page loop's answer besides going on.
constexpr int kClosing = 0, kLeftByBack = 1;

bool FlagSet(int word) {
  // A word outside the table counts as not seen.
  if (word < 0 || word >= kFlagWords) return false;
  return state::Store().systemData.CgFlagTable[word] != 0;
}

// Variant v (0 to 3) of event picture n has been seen.
bool VariantSeen(int n, int v) { return n >= 0 && n < kFlagWords / 10 && FlagSet(n * 10 + v); }

// The slot of a character-page region: 1 to 11, else 0.
int SlotOfRegion(int m) {
  const int s = m / 10;
  return s >= 1 && s <= kSlots ? s : 0;
}

// A region of a character page that the player may choose: the back button
// or the thumbnail of an unlocked slot.
bool Choosable(int c, int m) {
  if (m == kBackToTop) return true;
  const int s = SlotOfRegion(m);
  // Eleven pictures per character, ten flag words per picture: index 1, slot 2 is picture 13,
  // whose first variant has word 130.
  return s != 0 && VariantSeen(c * kSlots + s, 0);
}

std::string PageName(const char* code, int k) {
  char name[16];
  std::snprintf(name, sizeof name, "cg%s%02d", code, k);
  return name;
}

// Character page of index c: kClosing, or kBackToTop for the back button.
int CharacterPage(int c) {
  graphics::Canvases& cv = ProgramCanvases();
  // c is not checked here; Gallery passes only indexes found in kButtons.
  const char* code = kCodes[c];
  archive::LoadImageToCanvas(PageName(code, 1), cv.background);
  archive::LoadImageToCanvas(PageName(code, 2), cv.transition);
  archive::LoadImageToCanvas(PageName(code, 3), cv.overlay);
  archive::LoadImageToCanvas("cgmask", cv.mask);
  // Unlocked thumbnails are copied into the background before RevealBackground, so the page
  // appears with them in place.
  for (int s = 1; s <= kSlots; ++s)
    if (VariantSeen(c * kSlots + s, 0))
      graphics::CopyWhereMask(cv.background, cv.transition, cv.mask, 10 * s);
  if (!RevealBackground()) return kClosing;
  const platform::HotSpotScope spots(MapSpots(cv.mask, [c](int m) { return Choosable(c, m); }));
  for (;;) {
    graphics::Present(cv.screen, cv.work);
    int m = RegionUnderCursor(cv.mask);
    if (Choosable(c, m)) HighlightRegion(cv.overlay, cv.mask, m);
    if (core::RightPressed()) {
      if (SettingsScreen(kSettingsPlain) == ScreenResult::Closing) return kClosing;
    } else if (core::LeftPressed()) {
      // Read again because the cursor may have moved since the start of the pass.
      m = RegionUnderCursor(cv.mask);
      if (Choosable(c, m)) {
        graphics::Present(cv.work, cv.background);
        if (m == kBackToTop) return kBackToTop;
        // After a normal return the loop goes on with this page. The viewer loads pictures into
        // the background alone, and that canvas is among its backups.
        if (EventViewer(c * kSlots + SlotOfRegion(m)) == ScreenResult::Closing) return kClosing;
      }
    }
    if (!EndPass()) return kClosing;
  }
}

// The top page and the pages it opens: kClosing or kLeftByBack.
int Gallery() {
  graphics::Canvases& cv = ProgramCanvases();
  for (;;) {
    // Loaded anew on each turn of the outer loop, because a character page has put its own
    // pictures into these three canvases.
    archive::LoadImageToCanvas("cgmode01", cv.background);
    archive::LoadImageToCanvas("cgmode02", cv.transition);
    archive::LoadImageToCanvas("cgmode03", cv.overlay);
    if (!RevealBackground()) return kClosing;
    // Here the overlay holds the regions and transition the highlighted look; on a character page
    // those are mask and overlay.
    const platform::HotSpotScope spots(MapSpots(cv.overlay));
    bool again = false;
    while (!again) {
      graphics::Present(cv.screen, cv.work);
      int r = RegionUnderCursor(cv.overlay);
      if (r != kNoRegion) HighlightRegion(cv.transition, cv.overlay, r);
      if (core::RightPressed()) {
        if (SettingsScreen(kSettingsPlain) == ScreenResult::Closing) return kClosing;
      } else if (core::LeftPressed()) {
        r = RegionUnderCursor(cv.overlay);
        if (r != kNoRegion) {
          graphics::Present(cv.work, cv.background);
          if (r == kBackToTitle) return kLeftByBack;
          const int c = GalleryCharacterOfRegion(r);
          if (c >= 0) {
            if (CharacterPage(c) == kClosing) return kClosing;
            // Leaves the inner loop without EndPass, so the top page is set up again.
            again = true;
            continue;
          }
        }
      }
      if (!EndPass()) return kClosing;
    }
  }
}

}  // namespace

int GalleryCharacterOfRegion(int region) {
  for (const Button& b : kButtons)
    if (b.region == region) return b.character;
  return -1;
}

const char* GalleryCharacterCode(int c) { return c >= 0 && c < 5 ? kCodes[c] : nullptr; }

int CgGallery() {
  CanvasBackups saved;
  // When entering fails, LeaveScreen is not called; after a successful entry each way out goes
  // through it, with 1 for closing and 0 otherwise.
  if (!EnterScreen(saved)) return ScreenResult::Closing;
  const int result = Gallery();
  if (result == kClosing) {
    LeaveScreen(saved, 1);
    return ScreenResult::Closing;
  }
  return LeaveScreen(saved, 0);
}

int EventViewer(int eventNumber) {
  static constexpr const char* kLetters[4] = {"a", "b", "c", "d"};
  CanvasBackups saved;
  if (!EnterScreen(saved)) return ScreenResult::Closing;
  graphics::Canvases& cv = ProgramCanvases();
  int result = ScreenResult::GoOn;
  // The step is at the bottom. Variant a is shown without a look at its flag; with a and c seen, v
  // goes 0, 2, 4 and the loop ends.
  for (int v = 0; v <= 3;) {
    char name[32];
    // Event 7 with v = 0 gives "ev_07a".
    std::snprintf(name, sizeof name, "ev_%02d%s", eventNumber, kLetters[v]);
    archive::LoadImageToCanvas(name, cv.background);
    if (!RevealBackground()) {
      result = ScreenResult::Closing;
      break;
    }
    bool right = false;
    const platform::HotSpotScope anywhere({});  // a click anywhere goes on
    for (;;) {
      if (core::RightPressed()) {
        right = true;
        break;
      }
      if (core::LeftPressed()) break;
      if (!EndPass()) {
        result = ScreenResult::Closing;
        break;
      }
    }
    if (right || result == ScreenResult::Closing) break;
    int next = v + 1;
    while (next <= 3 && !VariantSeen(eventNumber, next)) ++next;
    v = next;
  }
  if (result == ScreenResult::Closing) {
    LeaveScreen(saved, 1);
    return ScreenResult::Closing;
  }
  return LeaveScreen(saved, 0);
}

}  // namespace vok::screens

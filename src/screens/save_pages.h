// The save page and the load page: the ten player slots over a darkened
// picture of the current scene, the details of the slot under the cursor,
// and a save into or a load from the clicked slot after a yes/no
// confirmation. Both run on the script thread inside the screen that opens
// them and draw with the pieces of the parts sheet in SheetCanvas.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/screen_result.h"
#include "state/store.h"

namespace vok::screens {

// What a page ends with.
// the program is closing
inline constexpr int kPageQuit = script::ScreenResult::Closing;
// a right press: back to the opener
inline constexpr int kPageClosed = script::ScreenResult::GoOn;
// a slot was loaded: the scene is replaced
inline constexpr int kPageLoaded = script::ScreenResult::Replaced;

// charStep of the live record while a page is open: the system menu's pages
// and the title screen's load page lay the slot texts out differently.
inline constexpr int32_t kMenuPageCharStep = 14;
inline constexpr int32_t kTitlePageCharStep = 16;

// The save page (from the system menu). kPageClosed or kPageQuit; the
// player may save several times before leaving.
int SavePage();
// The load page. kPageClosed, kPageQuit, or kPageLoaded after RestoreScene
// (the opener then ends at once and keeps the restored canvases).
int LoadPage(int32_t charStep = kMenuPageCharStep);

// The box of slot s (1 to 10): top-left corner, 194x64.
struct SlotBox {
  int x, y;
};
SlotBox SlotBoxOf(int s);

// The two lines of an occupied slot box in code page 936: "%s月%s日" and
// "%s时%s分%s秒" with full-width digits and no leading zeros.
std::string SlotDateText(const state::SaveTime& t);
std::string SlotTimeText(const state::SaveTime& t);
// The texts of the slot boxes as patterns, for the translators' template:
// code page 936, each %s standing for a number in full-width digits.
struct SlotTextRow {
  const char* what;  // where the text is drawn (English)
  std::string text;
};
std::span<const SlotTextRow> SlotTexts();
// A slot box's text as shown: `row` of SlotTexts with its %s in turn the
// numbers given (code page 936), or, in a translation whose
// vok-screens.LL.po translates the row, the translation with the numbers
// in place, in the code page as message text shows it.
std::string ShownSlotText(int row, const std::vector<std::string>& numbers);
// A number in full-width digits (0xA3, 0xB0 + digit each), no leading zeros.
std::string FullWidthNumber(unsigned n);

}  // namespace vok::screens

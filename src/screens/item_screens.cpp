/*
 * Lets the player pick up to five owned items, set a price for each, and leaves the picked item
 * numbers in the scene record. ItemScreen prepares two pictures of the list, plain boxes on the
 * work canvas and picked boxes in a backup block, and then repeats ItemPass, which copies from one
 * or the other onto the screen canvas. The work canvas must therefore stay unchanged while the
 * loop runs, since old text and highlights are erased from it. A click on an unpicked item runs
 * PriceEditor, a loop of its own that borrows both canvases and puts them back. The item font is
 * selected for the whole run, and the message window's font is restored at the end.
 */
#include "screens/item_screens.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/input.h"
#include "formats/text.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "resources/items.h"
#include "screens/framework.h"
#include "screens/sheet_layout.h"
#include "screens/yes_no_panel.h"
#include "script/shown_language.h"
#include "script/text_commands.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;
using script::ScreenResult;

constexpr int kBoxW = 194, kBoxH = 32;
// Columns are 195 apart and rows 34, so the boxes never overlap and the cursor is over one place
// at most.
constexpr int kColumns[3] = {28, 223, 418};
constexpr int kRows[6] = {93, 127, 161, 195, 229, 263};
constexpr int kPlaces = 18;
constexpr int kPickCount = 5;

constexpr int kDescX = 27, kDescY = 317, kDescW = 390, kDescH = 64;
constexpr int kStampX = 434, kStampY = 338, kStampW = 48, kStampH = 19;
constexpr int kConfirmX = 185, kConfirmY = 397, kConfirmW = 272, kConfirmH = 32;

// "R999００円" in code page 936: the price register followed by "００円".
constexpr char kPriceText[] = "R999\xA3\xB0\xA3\xB0\x83\xD2";
constexpr int kPriceRegister = 999;

// The price editor.
constexpr int kPanelX = 182, kPanelY = 148, kPanelW = 276, kPanelH = 92;
// Most significant digit first. The steps are 21 pixels, but 31 or 32 after the first, fourth and
// seventh digits, which groups the eight as 1, 3, 3 and 1.
constexpr int kDigitX[8] = {213, 244, 265, 286, 318, 339, 360, 392};
// Each arrow starts 2 pixels left of its digit, which centres its 17 pixels over the 13 of the
// digit.
constexpr int kArrowX[8] = {211, 242, 263, 284, 316, 337, 358, 390};
constexpr int kDigitY = 171, kUpY = 155, kDownY = 190, kArrowW = 17, kArrowH = 15;
// These buttons are given by their edges, not by a corner and a size like the rectangles above.
constexpr int kOkX1 = 244, kOkY1 = 212, kOkX2 = 276, kOkY2 = 232;
constexpr int kCancelX1 = 323, kCancelY1 = 212, kCancelX2 = 397, kCancelY2 = 232;

state::SceneState& Live() { return state::Store().live; }

// Places run along the rows: place 7 is column 1, row 2, so x is 223 and y is 161.
int PlaceX(int place) { return kColumns[place % 3]; }
int PlaceY(int place) { return kRows[place / 3]; }

void Keyed(Canvas& dst, int x, int y, int w, int h, int sx, int sy) {
  graphics::CopySheetRectKeyed(dst, x, y, w, h, ProgramCanvases().sheet, sx, sy);
}
void Keyed(Canvas& dst, int x, int y, const sheet::SheetPiece& p) {
  Keyed(dst, x, y, p.width, p.height, p.sheetX, p.sheetY);
}

// A 13x18 digit cell; a value outside 0..9 shows nothing.
void Digit(Canvas& dst, int x, int y, int d) {
  if (d < 0 || d > 9) return;
  const sheet::SheetPiece& p = sheet::kDigits[d];
  graphics::CopySheetRect(dst, x, y, p.width, p.height, ProgramCanvases().sheet, p.sheetX,
                          p.sheetY);
}

// A view that owns nothing: the block must outlive it. The stride of 1920 times 480 rows gives
// exactly kCanvasBytes.
Canvas BlockView(uint8_t* block) {
  Canvas c;
  c.pixels = block;
  c.width = 640;
  c.height = 480;
  c.stride = 640 * 3;
  return c;
}

// The item font on both text canvases, and its metrics in the record.
void SelectFont(int size, int weight, std::string_view face) {
  // Both canvases need the font, because item names are drawn on the work canvas and descriptions
  // on the screen canvas.
  graphics::SelectScaledFont(size, weight, face, ProgramCanvases().screen);
  graphics::SelectScaledFont(size, weight, face, ProgramCanvases().work);
  if (ProgramCanvases().screen.font) {
    const platform::TextMetrics tm = platform::GetTextMetrics(*ProgramCanvases().screen.font);
    Live().fontHeight = tm.height;
    Live().fontDescent = tm.descent;
  }
}

// The scene record's values that selecting the item font overwrites, held until
// PutBackMessageFont.
struct KeptFont {
  int32_t charStep, fontHeight, fontDescent;
};

KeptFont SelectItemFont() {
  state::SceneState& live = Live();
  // Must be read before SelectFont, which writes the new height and descent into the record.
  const KeptFont kept{live.charStep, live.fontHeight, live.fontDescent};
  SelectFont(12, 400, graphics::kFaceHeiti);
  live.charStep = 16;
  return kept;
}

// The message window's font again, as the scene record names it.
void PutBackMessageFont(const KeptFont& kept) {
  state::SceneState& live = Live();
  // One byte longer than the field, so a name that fills it completely still ends in a zero.
  char face[sizeof live.faceName + 1] = {};
  std::memcpy(face, live.faceName, sizeof live.faceName);
  // The record holds the weight in hundreds, so 4 gives 400. The multiplication is unsigned to
  // keep an odd value from overflowing a signed integer.
  SelectFont(live.fontSize, static_cast<int>(static_cast<uint32_t>(live.fontWeight) * 100u), face);
  live.charStep = kept.charStep;
  // SelectFont has just stored freshly measured metrics; the kept ones go over them.
  live.fontHeight = kept.fontHeight;
  live.fontDescent = kept.fontDescent;
}

// A text field of the item table; it always ends inside its field.
// Item `item`'s field `name` ("name", "line1", "line2") as the chosen
// language shows it.
std::string Field(int item, const char* name, const char* field, size_t size) {
  char context[24];
  // Item 7's name gives the context "ITEM07/name".
  std::snprintf(context, sizeof context, "ITEM%02d/%s", item, name);
  // strnlen stops at the field's end, so a field without a closing zero is not read beyond its
  // size.
  return script::ShownSettingText(context, {field, strnlen(field, size)}, size - 1);
}

void DrawItemBox(Canvas& dst, int place, int item, bool picked) {
  const int x = PlaceX(place), y = PlaceY(place);
  Keyed(dst, x, y, picked ? sheet::kItemBoxPicked : sheet::kItemBox);
  const resources::ItemRecord& rec = resources::Items()[item];
  graphics::DrawTextLine(dst, x + 10, y + 5, graphics::kWhite,
                         Field(item, "name", rec.name, sizeof rec.name));
}

// items maps a place on the screen to an item number, valid for the first count places. picks
// holds places, not item numbers, with kNoPick in free slots. ItemScreen must fill picks before
// the first pass.
struct ItemList {
  int items[kPlaces];
  int count = 0;
  int picks[kPickCount];
};

bool Inside(int x, int y, int w, int h) { return core::CursorIn(x, y, x + w, y + h) != 0; }

// The description, price and stamp of the item under the cursor.
void ShowItem(int item) {
  graphics::Canvases& c = ProgramCanvases();
  const resources::ItemRecord& rec = resources::Items()[item];
  // The work canvas holds the empty description and stamp frames, so these copies wipe the
  // previous item's text.
  graphics::CopyRect(c.screen, kDescX, kDescY, kDescW, kDescH, c.work, kDescX, kDescY);
  graphics::CopyRect(c.screen, kStampX, kStampY, kStampW, kStampH, c.work, kStampX, kStampY);
  graphics::DrawTextLine(c.screen, 46, 322, graphics::kWhite,
                         Field(item, "line1", rec.line1, sizeof rec.line1));
  graphics::DrawTextLine(c.screen, 46, 340, graphics::kWhite,
                         Field(item, "line2", rec.line2, sizeof rec.line2));
  // Set before drawing, because the price text refers to this register instead of holding a
  // number. The text adds two zeros, so a stored 12 stands for 1200 yen.
  Live().registers[kPriceRegister] = Live().itemWords[item];
  graphics::DrawTextLine(c.screen, 46, 357, graphics::kWhite, ShownPriceText());
  int sx = 0, sy = 0;
  // A type without a stamp leaves the frame empty.
  if (StampSheetPosition(rec.stampType, sx, sy))
    Keyed(c.screen, kStampX, kStampY, kStampW, kStampH, sx, sy);
  PresentRect(kDescX, kDescY, kDescW, kDescH);
  PresentRect(kStampX, kStampY, kStampW, kStampH);
}

void ClearItem() {
  graphics::Canvases& c = ProgramCanvases();
  graphics::CopyRect(c.screen, kDescX, kDescY, kDescW, kDescH, c.work, kDescX, kDescY);
  graphics::CopyRect(c.screen, kStampX, kStampY, kStampW, kStampH, c.work, kStampX, kStampY);
  PresentRect(kDescX, kDescY, kDescW, kDescH);
  PresentRect(kStampX, kStampY, kStampW, kStampH);
}

void DrawConfirm(bool lit) {
  graphics::Canvases& c = ProgramCanvases();
  // The button is drawn keyed, so the area is first restored from the work canvas to keep pixels
  // of the other state from showing through.
  graphics::CopyRect(c.screen, kConfirmX, kConfirmY, kConfirmW, kConfirmH, c.work, kConfirmX,
                     kConfirmY);
  Keyed(c.screen, kConfirmX, kConfirmY, lit ? sheet::kItemConfirmLit : sheet::kItemConfirm);
  PresentRect(kConfirmX, kConfirmY, kConfirmW, kConfirmH);
}

// One pass of the item screen: -1 to go on, else the result.
int ItemPass(ItemList& list, const Canvas& picked, int required, int allowFewer) {
  graphics::Canvases& c = ProgramCanvases();
  int pickedCount = 0;
  // Picked boxes are painted anew in each pass. This is what highlights an item accepted in the
  // pass before, and what brings the highlights back after the confirm question has cleared them.
  for (int p : list.picks) {
    if (p == kNoPick) continue;
    graphics::CopyRect(c.screen, PlaceX(p), PlaceY(p), kBoxW, kBoxH, picked, PlaceX(p), PlaceY(p));
    PresentRect(PlaceX(p), PlaceY(p), kBoxW, kBoxH);
    ++pickedCount;
  }
  Digit(c.screen, 564, 324, required - pickedCount);
  PresentRect(564, 324, 13, 18);

  bool over = false;
  for (int place = 0; place < list.count; ++place) {
    const int x = PlaceX(place), y = PlaceY(place);
    if (!Inside(x, y, kBoxW, kBoxH)) continue;
    over = true;
    const int item = list.items[place];
    ShowItem(item);
    if (!core::LeftPressedIn(x, y, x + kBoxW, y + kBoxH)) break;
    // Looks for a slot that already holds this place; if there is one, the click takes the pick
    // back.
    int* pick = nullptr;
    for (int& p : list.picks)
      if (p == place) pick = &p;
    if (pick) {
      *pick = kNoPick;
      // The work canvas has the plain box, so this copy removes the highlight at once.
      graphics::CopyRect(c.screen, x, y, kBoxW, kBoxH, c.work, x, y);
      PresentRect(x, y, kBoxW, kBoxH);
      --pickedCount;
    } else {
      // The first free slot is used, so gaps are refilled: after picks 2, 7, 5 and the removal of
      // 7, place 9 goes into the middle slot. When all five are taken, the click does nothing.
      int* empty = nullptr;
      for (int& p : list.picks)
        if (p == kNoPick && !empty) empty = &p;
      if (empty) {
        // The item counts as picked only once its price is accepted; after a cancel the slot stays
        // free.
        const int r = PriceEditor(item);
        if (r == kPriceClosing) return ScreenResult::Closing;
        if (r == kPriceOk) {
          *empty = place;
          ++pickedCount;
        }
      }
    }
  }
  if (!over) ClearItem();

  if (core::RightPressed()) {
    const int menu = script::OpenSystemMenu();
    if (menu == ScreenResult::Closing) return ScreenResult::Closing;
    // Ends the screen without writing itemCommandWords.
    if (menu == ScreenResult::Replaced) return ScreenResult::GoOn;
  }

  const bool enabled = allowFewer != 0 || pickedCount == kPickCount;
  if (enabled && Inside(kConfirmX, kConfirmY, kConfirmW, kConfirmH)) {
    DrawConfirm(true);
    if (core::LeftPressedIn(kConfirmX, kConfirmY, kConfirmX + kConfirmW, kConfirmY + kConfirmH)) {
      // Clears the highlights and the description before the question is asked. After any answer
      // that does not end the screen, the next pass paints them again.
      graphics::Present(c.screen, c.work);
      const int answer = ConfirmYesNo();
      if (answer == kAnswerYes) {
        // Turns places into item numbers, slot by slot. With items 3, 8 and 12 owned, a pick of
        // place 2 is written as 12. Free slots are written as kNoPick and keep their position.
        for (int k = 0; k < kPickCount; ++k)
          Live().itemCommandWords[k] =
              list.picks[k] == kNoPick ? kNoPick : list.items[list.picks[k]];
        return ScreenResult::GoOn;
      }
      if (answer == kAnswerClosing) return ScreenResult::Closing;
    }
  } else {
    DrawConfirm(false);
  }

  core::SkipActive();
  platform::SleepMs(1);
  if (core::QuitRequested() == 1) return ScreenResult::Closing;
  return -1;
}

}  // namespace

const char* PriceText() { return kPriceText; }

std::string ShownPriceText() {
  // Translations are looked up by the UTF-8 form of the text; without one, the code page 936 bytes
  // are returned as they are.
  const std::string translated = script::ScreenTranslation(
      "item screen", formats::ToUtf8(formats::CodePage::Cp936, kPriceText));
  return translated.empty() ? std::string(kPriceText)
                            : script::ShownBytes("CPL", translated, script::kTokenBufferSize - 1);
}

bool StampSheetPosition(int stampType, int& sx, int& sy) {
  // Stamp types count from 1 and the table from 0, so type 1 takes entry 0. For a type outside the
  // table, sx and sy are left untouched.
  if (stampType < 1 || stampType > static_cast<int>(sheet::kItemStamps.size())) return false;
  sx = sheet::kItemStamps[stampType - 1].sheetX;
  sy = sheet::kItemStamps[stampType - 1].sheetY;
  return true;
}

int ItemScreen(int allowFewer) {
  graphics::Canvases& c = ProgramCanvases();
  CanvasBackups block;
  // Comes before the font is changed, so this early return has nothing to put back.
  if (!AllocateBackups(block, 1)) return ScreenResult::Closing;

  graphics::Present(c.work, c.background);
  graphics::DarkenRect(c.work, 0, 0, 640, 480, 128);
  const KeptFont kept = SelectItemFont();

  Keyed(c.work, 190, 29, sheet::kItemHeading);
  Keyed(c.work, kDescX, kDescY, sheet::kItemDescription);
  Keyed(c.work, 434, 317, sheet::kItemStampFrame);
  Keyed(c.work, 500, 317, sheet::kItemPriceLabel);
  Keyed(c.work, kConfirmX, kConfirmY, sheet::kItemConfirm);

  ItemList list;
  // Owned items fill the places in order of item number, without gaps, and the list stops at 18.
  for (int i = 0; i < resources::kItemCount && list.count < kPlaces; ++i)
    if (Live().itemOwned[i] == 1) list.items[list.count++] = i;
  const int required = list.count < kPickCount ? list.count : kPickCount;
  for (int& p : list.picks) p = kNoPick;

  // The order matters: the picked boxes are drawn and saved to the block first, then the plain
  // ones are drawn over them. Both pictures thus share the same background and headings, and the
  // work canvas ends up with the plain list.
  for (int place = 0; place < list.count; ++place)
    DrawItemBox(c.work, place, list.items[place], true);
  SaveCanvas(block, 0, c.work);
  const Canvas picked = BlockView(block.blocks[0]);
  for (int place = 0; place < list.count; ++place)
    DrawItemBox(c.work, place, list.items[place], false);
  graphics::Present(c.screen, c.work);
  graphics::Present(graphics::kWindowDC, c.screen);

  std::vector<platform::HotSpot> buttons;
  for (int place = 0; place < list.count; ++place)
    buttons.push_back({PlaceX(place), PlaceY(place), kBoxW, kBoxH});
  buttons.push_back({kConfirmX, kConfirmY, kConfirmW, kConfirmH});
  int result = -1;
  {
    // The hot spots last only as long as the loop; the inner braces end them before the clean-up.
    const platform::HotSpotScope spots(buttons);
    while (result < 0) result = ItemPass(list, picked, required, allowFewer);
  }

  graphics::Present(graphics::kWindowDC, c.screen);
  // From here on the view in picked points to freed memory and must not be used.
  FreeBackups(block);
  DropPresses();
  PutBackMessageFont(kept);
  return result;
}

int PriceEditor(int item) {
  graphics::Canvases& c = ProgramCanvases();
  CanvasBackups saved;
  if (!AllocateBackups(saved, 2)) return kPriceOk;
  SaveCanvas(saved, 0, c.screen);
  SaveCanvas(saved, 1, c.work);

  Keyed(c.screen, kPanelX, kPanelY, sheet::kItemPricePanel);
  // A reference into the scene record, so assignments below change the item's price directly.
  int32_t& price = Live().itemWords[item];
  const int32_t remembered = price;
  int digits[8] = {};
  // A price outside the eight digits (a damaged save) starts from what
  // the digits can show of it.
  int64_t rest = remembered < 0 ? 0 : remembered;
  // Filled from the last digit backwards: 1250 becomes 0 0 0 0 1 2 5 0. Of a longer number the
  // lower eight digits remain, so 123456789 starts as 23456789.
  for (int k = 7; k >= 0; --k) {
    digits[k] = static_cast<int>(rest % 10);
    rest /= 10;
  }
  // The work canvas now includes the panel without digits, and each pass starts by copying it
  // back. The caller's work canvas is safe in block 1.
  graphics::Present(c.work, c.screen);
  graphics::Present(graphics::kWindowDC, c.screen);

  std::vector<platform::HotSpot> buttons;
  for (int y : {kUpY, kDownY}) {
    for (int x : kArrowX) buttons.push_back({x, y, kArrowW, kArrowH});
  }
  buttons.push_back(SpotBetween(kOkX1, kOkY1, kOkX2, kOkY2));
  buttons.push_back(SpotBetween(kCancelX1, kCancelY1, kCancelX2, kCancelY2));
  const platform::HotSpotScope spots(buttons);
  int result = -1;
  while (result < 0) {
    graphics::CopyRect(c.screen, kPanelX, kPanelY, kPanelW, kPanelH, c.work, kPanelX, kPanelY);
    for (int k = 0; k < 8; ++k) Digit(c.screen, kDigitX[k], kDigitY, digits[k]);
    for (int k = 0; k < 8; ++k) {
      const int x = kArrowX[k];
      if (core::LeftPressedIn(x, kUpY, x + kArrowW, kUpY + kArrowH)) {
        graphics::CopySheetRect(c.screen, x, kUpY, kArrowW, kArrowH, c.sheet,
                                sheet::kItemUpLit.sheetX, sheet::kItemUpLit.sheetY);
        // Digits do not carry: a 9 stays at 9, and below a 0 stays at 0.
        if (digits[k] < 9) ++digits[k];
      }
    }
    for (int k = 0; k < 8; ++k) {
      const int x = kArrowX[k];
      if (core::LeftPressedIn(x, kDownY, x + kArrowW, kDownY + kArrowH)) {
        graphics::CopySheetRect(c.screen, x, kDownY, kArrowW, kArrowH, c.sheet,
                                sheet::kItemDownLit.sheetX, sheet::kItemDownLit.sheetY);
        if (digits[k] > 0) --digits[k];
      }
    }
    // Drawn again because the arrows above may have changed a digit in this pass.
    for (int k = 0; k < 8; ++k) Digit(c.screen, kDigitX[k], kDigitY, digits[k]);
    if (core::CursorIn(kOkX1, kOkY1, kOkX2, kOkY2)) {
      // Eight digits give at most 99999999, which fits in 32 bits.
      int32_t number = 0;
      for (int d : digits) number = number * 10 + d;
      // The price is stored as soon as the cursor is over OK, not at the click, which is why
      // Cancel has to put the old one back. At zero the button neither lights nor accepts a click.
      price = number;
      if (number != 0) {
        Keyed(c.screen, kOkX1, kOkY1, sheet::kItemOkLit);
        if (core::LeftPressedIn(kOkX1, kOkY1, kOkX2, kOkY2)) result = kPriceOk;
      }
    }
    if (result < 0 && core::CursorIn(kCancelX1, kCancelY1, kCancelX2, kCancelY2)) {
      Keyed(c.screen, kCancelX1, kCancelY1, sheet::kItemCancelLit);
      if (core::LeftPressedIn(kCancelX1, kCancelY1, kCancelX2, kCancelY2)) {
        price = remembered;
        result = kPriceCancel;
      }
    }
    // Skipped once a button has decided, so a quit request does not replace the player's answer.
    if (result < 0) {
      core::SkipActive();
      platform::SleepMs(1);
      if (core::QuitRequested() == 1) result = kPriceClosing;
    }
    PresentRect(kPanelX, kPanelY, kPanelW, kPanelH);
  }

  // ItemPass goes on erasing from the work canvas and drawing on the screen canvas, so both must
  // be as they were before the panel.
  RestoreCanvas(saved, 1, c.work);
  RestoreCanvas(saved, 0, c.screen);
  graphics::Present(graphics::kWindowDC, c.screen);
  FreeBackups(saved);
  // The panel lies over item boxes; a press left from the editor could otherwise act on the one
  // beneath.
  DropPresses();
  return result;
}

}  // namespace vok::screens

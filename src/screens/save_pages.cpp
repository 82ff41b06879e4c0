/*
 * Runs the save page and the load page through one loop, RunPage, which SavePage and LoadPage
 * enter with a different Kind. OpenPage composes the lasting picture on the work canvas; each pass
 * copies it to the screen canvas, adds what belongs to that pass alone and presents the result to
 * the window. The page borrows the canvases' fonts and the live record's charStep, which ClosePage
 * gives back after a right press. Slot texts pass through ShownSlotText, which fills the numbers
 * into a translated pattern or, without a translation, into the code page 936 one.
 */
#include "screens/save_pages.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/input.h"
#include "formats/text.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/hot_spots.h"
#include "save/save_file.h"
#include "screens/sheet_layout.h"
#include "screens/yes_no_panel.h"
#include "script/save_thumbs.h"
#include "script/scene_restore.h"
#include "script/shown_language.h"

namespace vok::screens {

using graphics::Canvas;
using graphics::kWindowDC;
using graphics::Present;
using graphics::ProgramCanvases;

namespace {

constexpr int kBoxWidth = 194, kBoxHeight = 64;
constexpr int kPlayerSlots = 10;

// Code page 936 texts of the slot boxes.
constexpr char kMonth[] = "\xD4\xC2";                                       // 月
constexpr char kDay[] = "\xC8\xD5";                                         // 日
constexpr char kHour[] = "\xCA\xB1";                                        // 时
constexpr char kMinute[] = "\xB7\xD6";                                      // 分
constexpr char kSecond[] = "\xC3\xEB";                                      // 秒
constexpr char kNoSaveData[] = "\xCE\xDE\xB4\xE6\xB5\xB5\xCA\xFD\xBE\xDD";  // 无存档数据

using Piece = sheet::SheetPiece;
constexpr const Piece& kOrnament = sheet::kPageOrnament;
constexpr const Piece& kSaveTitle = sheet::kPageSaveTitle;
constexpr const Piece& kLoadTitle = sheet::kPageLoadTitle;
constexpr const Piece& kDetailsPanel = sheet::kPageDetails;
constexpr const Piece& kBox = sheet::kPageSlotBox;
constexpr const Piece& kBoxChosen = sheet::kPageSlotBoxChosen;
// The drawing takes its size from the sheet pieces, the cursor tests and hot spots from kBoxWidth
// and kBoxHeight; these checks keep the two from drifting apart.
static_assert(kBox.width == kBoxWidth && kBox.height == kBoxHeight);
static_assert(kBoxChosen.width == kBoxWidth && kBoxChosen.height == kBoxHeight);

void DrawPiece(Canvas& dst, int x, int y, const Piece& p) {
  graphics::CopySheetRectKeyed(dst, x, y, p.width, p.height, ProgramCanvases().sheet, p.sheetX,
                               p.sheetY);
}

// One digit cell of the sheet, opaque.
void DrawDigit(Canvas& dst, int x, int y, int digit) {
  // The digit indexes the table unchecked, so it must be 0 to 9; DrawTwoDigits sees to that.
  const Piece& p = sheet::kDigits[digit];
  graphics::CopySheetRect(dst, x, y, p.width, p.height, ProgramCanvases().sheet, p.sheetX,
                          p.sheetY);
}

// A register as two digits, the tens only when not 0. The sheet has cells
// for 0 to 9 only, so the value is held to 0..99.
void DrawTwoDigits(Canvas& dst, int tensX, int unitsX, int y, int32_t value) {
  const int v = std::clamp<int32_t>(value, 0, 99);
  // 42 draws a 4 at tensX and a 2 at unitsX; 7 draws only the 7 at unitsX, 0 a single 0, and 123
  // is shown as 99.
  if (v / 10 != 0) DrawDigit(dst, tensX, y, v / 10);
  DrawDigit(dst, unitsX, y, v % 10);
}

void DrawText(Canvas& dst, int x, int y, std::string_view text) {
  graphics::DrawTextLine(dst, x, y, graphics::kWhite, text);
}

// A slot box in the given look, with the slot's texts.
void DrawSlotBox(Canvas& dst, int s, const Piece& look) {
  const SlotBox box = SlotBoxOf(s);
  DrawPiece(dst, box.x, box.y, look);
  const state::SceneState& slot = state::Store().slots[s];
  const state::SaveTime& t = slot.saveTime;
  if (slot.inUse == 1) {
    // The first argument is the row in SlotTexts: 0 the date, 1 the time, 2 the empty slot.
    // Reordering that table means changing these calls.
    DrawText(dst, box.x + 9, box.y + 10,
             ShownSlotText(0, {FullWidthNumber(t.month), FullWidthNumber(t.day)}));
    DrawText(dst, box.x + 9, box.y + 35,
             ShownSlotText(1, {FullWidthNumber(t.hour), FullWidthNumber(t.minute),
                               FullWidthNumber(t.second)}));
  } else {
    DrawText(dst, box.x + 9, box.y + 20, ShownSlotText(2, {}));
  }
}

// The details of slot s on the screen canvas: registers 11 and 1, caption.
void DrawDetails(int s) {
  Canvas& screen = ProgramCanvases().screen;
  const state::SceneState& slot = state::Store().slots[s];
  DrawTwoDigits(screen, 130, 143, 65, slot.registers[11]);
  DrawTwoDigits(screen, 180, 193, 65, slot.registers[1]);
  DrawText(screen, 235, 91,
           std::string_view(slot.caption, strnlen(slot.caption, sizeof slot.caption)));
}

void ReadFontMetrics() {
  state::SceneState& live = state::Store().live;
  // Measures the screen canvas's font, so it has to follow SelectScaledFont; without a font the
  // record keeps its old metrics.
  if (const Canvas& screen = ProgramCanvases().screen; screen.font) {
    const platform::TextMetrics tm = platform::GetTextMetrics(*screen.font);
    live.fontHeight = tm.height;
    live.fontDescent = tm.descent;
  }
}

enum class Kind { Save, Load };

// Page font in, the page composed on WorkCanvas and shown without a
// transition. Returns the charStep to put back.
int32_t OpenPage(Kind kind, int32_t charStep) {
  graphics::Canvases& c = ProgramCanvases();
  graphics::SelectScaledFont(13, 400, graphics::kFaceHeiti, c.work);
  graphics::SelectScaledFont(13, 400, graphics::kFaceHeiti, c.screen);
  ReadFontMetrics();
  state::SceneState& live = state::Store().live;
  const int32_t kept = live.charStep;
  // Set before the boxes are drawn, because the slot texts are laid out by it.
  live.charStep = charStep;

  Present(c.work, c.background);
  graphics::DarkenRect(c.work, 0, 0, graphics::kCanvasWidth, graphics::kCanvasHeight, 128);
  DrawPiece(c.work, 125, 21, kOrnament);
  DrawPiece(c.work, 370, 21, kOrnament);
  DrawPiece(c.work, 272, 21, kind == Kind::Save ? kSaveTitle : kLoadTitle);
  DrawPiece(c.work, 125, 55, kDetailsPanel);
  for (int s = 1; s <= kPlayerSlots; ++s) DrawSlotBox(c.work, s, kBox);
  Present(c.screen, c.work);
  return kept;
}

// The message font of the record back, with its metrics and charStep.
void ClosePage(int32_t keptCharStep) {
  graphics::Canvases& c = ProgramCanvases();
  state::SceneState& live = state::Store().live;
  // The record holds the weight in hundreds, so 4 becomes 400. Multiplying as unsigned makes a
  // wild value wrap round instead of overflowing a signed int.
  const int weight = static_cast<int>(static_cast<uint32_t>(live.fontWeight) * 100u);
  const std::string_view face(live.faceName, strnlen(live.faceName, sizeof live.faceName));
  graphics::SelectScaledFont(live.fontSize, weight, face, c.work);
  graphics::SelectScaledFont(live.fontSize, weight, face, c.screen);
  ReadFontMetrics();
  live.charStep = keptCharStep;
}

// Loops until the page ends: a right press gives kPageClosed, a load kPageLoaded, the program's
// end kPageQuit. A save does not end it, so several can follow one another.
int RunPage(Kind kind, int32_t charStep) {
  graphics::Canvases& c = ProgramCanvases();
  const int32_t kept = OpenPage(kind, charStep);
  std::vector<platform::HotSpot> boxes;
  for (int s = 1; s <= kPlayerSlots; ++s) {
    const SlotBox box = SlotBoxOf(s);
    boxes.push_back({box.x, box.y, kBoxWidth, kBoxHeight});
  }
  const platform::HotSpotScope spots(boxes);
  for (;;) {
    Present(c.screen, c.work);
    for (int s = 1; s <= kPlayerSlots; ++s) {
      const SlotBox box = SlotBoxOf(s);
      const int x2 = box.x + kBoxWidth, y2 = box.y + kBoxHeight;
      if (core::CursorIn(box.x, box.y, x2, y2) != 1) continue;
      DrawDetails(s);
      if (core::LeftPressedIn(box.x, box.y, x2, y2) != 1) continue;
      // An empty slot cannot be loaded: the click does nothing.
      if (kind == Kind::Load && state::Store().slots[s].inUse != 1) continue;
      DrawSlotBox(c.screen, s, kBoxChosen);
      Present(kWindowDC, c.screen);
      // Any other answer leaves the slots alone; the next pass redraws the box in its plain look
      // from work.
      if (screens::ConfirmYesNo() != screens::kAnswerYes) continue;
      if (kind == Kind::Save) {
        save::SaveToSlot(s);
        // Has to follow SaveToSlot, since it takes the slot's new contents.
        script::WriteSaveThumb(script::SlotThumbStem(s), state::Store().slots[s]);
        // Whatever the write gave, the box shows what slot s now holds.
        DrawSlotBox(c.work, s, kBox);
      } else {
        // The restored record brings its own fonts and charStep.
        script::RestoreScene(s);
        // ClosePage is skipped, as it would put the old scene's charStep over the restored one.
        return kPageLoaded;
      }
    }
    Present(kWindowDC, c.screen);
    if (core::RightPressed() == 1) {
      ClosePage(kept);
      return kPageClosed;
    }
    core::SkipActive();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return kPageQuit;
  }
}

}  // namespace

SlotBox SlotBoxOf(int s) {
  // Slots 1 to 5 stand in the left column and 6 to 10 in the right. Slot 7 gives i = 6, so x = 321
  // and y = 121 + 68 = 189. Numbers outside 1 to 10 get the nearest box.
  const int i = std::clamp(s, 1, kPlayerSlots) - 1;
  return {i < 5 ? 125 : 321, 121 + 68 * (i % 5)};
}

std::string FullWidthNumber(unsigned n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (char d : digits) {
    out += '\xA3';
    // '7' becomes 0xB7 after its lead byte 0xA3, so 12 gives A3 B1 A3 B2.
    out += static_cast<char>(0xB0 + (d - '0'));
  }
  return out;
}

std::string SlotDateText(const state::SaveTime& t) {
  return FullWidthNumber(t.month) + kMonth + FullWidthNumber(t.day) + kDay;
}

std::string SlotTimeText(const state::SaveTime& t) {
  return FullWidthNumber(t.hour) + kHour + FullWidthNumber(t.minute) + kMinute +
         FullWidthNumber(t.second) + kSecond;
}

std::span<const SlotTextRow> SlotTexts() {
  static const SlotTextRow kRows[] = {
      {"the date of a saved slot: month and day", std::string("%s") + kMonth + "%s" + kDay},
      {"the time of a saved slot: hours, minutes and seconds",
       std::string("%s") + kHour + "%s" + kMinute + "%s" + kSecond},
      {"an empty slot", kNoSaveData},
  };
  return kRows;
}

std::string ShownSlotText(int row, const std::vector<std::string>& numbers) {
  const std::string& pattern = SlotTexts()[static_cast<size_t>(row)].text;
  // The pattern is looked up in UTF-8 and the answer is UTF-8 too; an empty answer selects the
  // built-in pattern.
  const std::string translated =
      script::ScreenTranslation("save pages", formats::ToUtf8(formats::CodePage::Cp936, pattern));
  const bool shown = !translated.empty();
  // Each %s in turn takes the next number.
  const std::string from = shown ? translated : pattern;
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    // At the last character compare sees only one and cannot match, so a lone % at the end is
    // copied. A %s beyond the numbers given disappears, and surplus numbers go unused.
    if (from.compare(i, 2, "%s") == 0) {
      if (next < numbers.size()) {
        // The numbers come in code page 936 and must be in UTF-8 before they can join a
        // translation.
        out += shown ? formats::ToUtf8(formats::CodePage::Cp936, numbers[next]) : numbers[next];
      }
      ++next;
      ++i;
    } else {
      out += from[i];
    }
  }
  return shown ? script::ShownBytes("CPL", out, 127) : out;
}

int SavePage() { return RunPage(Kind::Save, kMenuPageCharStep); }

int LoadPage(int32_t charStep) { return RunPage(Kind::Load, charStep); }

}  // namespace vok::screens

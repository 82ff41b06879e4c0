/*
 * Runs the in-game menu as a modal loop inside SystemMenu, which backs up three canvases, composes
 * a page and then calls Pass until a result of 0 or more comes back; -1 means go on. The work
 * canvas holds the finished page with the buttons in their normal look, while screen is rebuilt
 * from it on each pass and takes the lit looks on top. The overlay holds the bar and heading that
 * SlideIn moves in. On the way out the canvases are put back, unless a slot was loaded and they
 * already show the new scene.
 */
#include "screens/system_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "resources/items.h"
#include "screens/framework.h"
#include "screens/save_pages.h"
#include "screens/settings_screen.h"
#include "screens/sheet_layout.h"
#include "script/interpreter.h"
#include "script/screens_above.h"
#include "script/shown_language.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;
using script::ScreenResult;

// The label "初期設定" in code page 932.
constexpr char kStartLabel[] = "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8";

// The backup blocks.
constexpr int kSavedScreen = 0, kSavedWork = 1, kSavedOverlay = 2;

// Both looks share one sheet column, so hovering changes only the source y. The same rectangle
// serves for drawing, for clicks and for the controller's hot spot.
struct Button {
  int x, y, w, h, sheetX, normalY, hoverY;
};
// A button at (x, y) with its two looks, which lie one above the other.
constexpr Button At(int x, int y, const sheet::SheetPiece& normal, const sheet::SheetPiece& lit) {
  // Size and sheet x come from the normal look alone, so the lit piece must have the same width,
  // height and sheetX.
  return {x, y, normal.width, normal.height, normal.sheetX, normal.sheetY, lit.sheetY};
}
constexpr Button kView = At(46, 406, sheet::kMenuView, sheet::kMenuViewLit);
constexpr Button kSave = At(144, 406, sheet::kMenuSave, sheet::kMenuSaveLit);
constexpr Button kLoad = At(242, 406, sheet::kMenuLoad, sheet::kMenuLoadLit);
constexpr Button kSettings = At(340, 406, sheet::kMenuSettings, sheet::kMenuSettingsLit);
constexpr Button kSkip = At(438, 406, sheet::kMenuSkip, sheet::kMenuSkipLit);
constexpr Button kReturnToTitle = At(174, 440, sheet::kMenuReturn, sheet::kMenuReturnLit);
// These are copies for drawing. Act tells buttons apart by address, so clicks go through kAll
// instead.
constexpr Button kBarButtons[5] = {kView, kSave, kLoad, kSettings, kSkip};

// Holds only what differs between panels. On the sheet the portraits share a row, the labels a
// column and the marks a row, so DrawStatusPanels takes the other coordinate and the size from
// entry 0 of each array. A piece moved off its row or column would be cut from the wrong place.
struct Panel {
  int portraitX, portraitY, portraitSheetX;
  int labelX, labelY, labelSheetY;
  int secondY;
  int reg;
  int marksX, marksY, iconSheetX;
};
using sheet::kMenuMarks, sheet::kMenuPanelLabels, sheet::kMenuPortraits;
// Within a panel the second label lies 44 below the first, and the marks start 16 right of and 9
// below the second label: 136, 180 and 189 for the first panel.
constexpr Panel kPanels[5] = {
    {70, 136, kMenuPortraits[0].sheetX, 158, 136, kMenuPanelLabels[0].sheetY, 180, 100, 174, 189,
     kMenuMarks[0].sheetX},
    {70, 224, kMenuPortraits[1].sheetX, 158, 224, kMenuPanelLabels[1].sheetY, 268, 250, 174, 277,
     kMenuMarks[1].sheetX},
    {320, 136, kMenuPortraits[2].sheetX, 408, 136, kMenuPanelLabels[2].sheetY, 180, 300, 424, 189,
     kMenuMarks[2].sheetX},
    {70, 312, kMenuPortraits[3].sheetX, 158, 312, kMenuPanelLabels[3].sheetY, 356, 200, 174, 365,
     kMenuMarks[3].sheetX},
    {320, 224, kMenuPortraits[4].sheetX, 408, 224, kMenuPanelLabels[4].sheetY, 268, 150, 424, 277,
     kMenuMarks[4].sheetX},
};

// The pitch is 195 by 33 for boxes of 194 by 32, which leaves one pixel between them; 3 columns by
// 6 rows give the 18 places.
constexpr int kItemColumns[3] = {28, 223, 418};
constexpr int kItemRows[6] = {136, 169, 202, 235, 268, 301};

// The picture the menu opens over.
constexpr char kMenuPicture[] = "bg_00a";
// "黑体" in code page 936.
constexpr char kItemFace[] = "\xBA\xDA\xCC\xE5";

// State of one opening of the menu. Page 0 is the status page and page 1 the second tab; mode 1
// makes that tab the story panel, mode 2 removes it, and other modes make it the item list.
struct Menu {
  CanvasBackups saved;
  int page = 0;
  int mode = 0;
  bool loaded = false;                      // a slot was loaded: the canvases keep the scene
  platform::HotSpotScope* spots = nullptr;  // the buttons of the page shown
};

int32_t Reg(int n) { return state::Store().live.registers[n]; }
// 0 gives the slide and the dissolve, 1 the dissolve alone, other values neither. It is read at
// each use, so a change made on the settings screen counts from the next Compose.
int Style() { return state::Store().systemData.TransitionStyle; }

// Wraps a backup block without copying it, at 3 bytes a pixel, so the view must not be used after
// FreeBackups.
Canvas SavedView(Menu& m, int k) {
  Canvas c;
  c.pixels = m.saved.blocks[k];
  c.width = graphics::kCanvasWidth;
  c.height = graphics::kCanvasHeight;
  c.stride = c.width * 3;
  return c;
}

void Piece(Canvas& dst, int x, int y, int w, int h, int sx, int sy) {
  graphics::CopySheetRectKeyed(dst, x, y, w, h, ProgramCanvases().sheet, sx, sy);
}
void Piece(Canvas& dst, int x, int y, const sheet::SheetPiece& p) {
  Piece(dst, x, y, p.width, p.height, p.sheetX, p.sheetY);
}

void DrawButton(Canvas& dst, const Button& b, bool hover) {
  Piece(dst, b.x, b.y, b.w, b.h, b.sheetX, hover ? b.hoverY : b.normalY);
}

// d must be 0 to 9, as it indexes the cells directly. The copy is opaque, so a new digit covers
// the old one without clearing; AnimateProgress relies on this.
void Digit(Canvas& dst, int x, int y, int d) {
  const sheet::SheetPiece& p = sheet::kDigits[d];
  graphics::CopySheetRect(dst, x, y, p.width, p.height, ProgramCanvases().sheet, p.sheetX,
                          p.sheetY);
}

// Tens (only when not 0) and units of a value. The sheet has cells for 0
// to 9 only, so the value is held to 0..99, as on the save pages.
void TwoDigits(Canvas& dst, int x, int y, int32_t value) {
  const int v = std::clamp<int32_t>(value, 0, 99);
  if (v / 10 != 0) Digit(dst, x, y, v / 10);
  // The units keep their place when the tens are left out: 7 is drawn at x + 14 alone, 42 as 4 at
  // x and 2 at x + 14.
  Digit(dst, x + 14, y, v % 10);
}

void DrawBarAndHeading(Canvas& dst) {
  for (const Button& b : kBarButtons) DrawButton(dst, b, false);
  Piece(dst, 46, 42, sheet::kMenuHeading);
}

void DrawStatusPanels(Canvas& dst) {
  static constexpr int kThresholds[5] = {10, 20, 30, 40, 50};
  for (const Panel& p : kPanels) {
    const sheet::SheetPiece& portrait = kMenuPortraits[0];
    const sheet::SheetPiece& label = kMenuPanelLabels[0];
    Piece(dst, p.portraitX, p.portraitY, portrait.width, portrait.height, p.portraitSheetX,
          portrait.sheetY);
    Piece(dst, p.labelX, p.labelY, label.width, label.height, label.sheetX, p.labelSheetY);
    Piece(dst, p.labelX, p.secondY, sheet::kMenuSecondLabel);
    int marks = 0;
    for (int t : kThresholds) {
      // One mark for each threshold reached, packed from the left: a register of 35 passes 10, 20
      // and 30 and gives marks at marksX, marksX + 26 and marksX + 52.
      if (Reg(p.reg) / t == 0) continue;
      Piece(dst, p.marksX + 26 * marks, p.marksY, kMenuMarks[0].width, kMenuMarks[0].height,
            p.iconSheetX, kMenuMarks[0].sheetY);
      ++marks;
    }
  }
}

// The owned items in index order, 18 places; the names in the item font,
// after which the message font and metrics of the record are put back.
void SelectFont(int size, int weight, std::string_view face) {
  graphics::SelectScaledFont(size, weight, face, ProgramCanvases().screen);
  graphics::SelectScaledFont(size, weight, face, ProgramCanvases().work);
  state::SceneState& live = state::Store().live;
  // Overwrites the height and descent in the scene's state, so a caller that needs the old values
  // must keep them beforehand. Without a font they stay as they were.
  if (ProgramCanvases().screen.font) {
    const platform::TextMetrics tm = platform::GetTextMetrics(*ProgramCanvases().screen.font);
    live.fontHeight = tm.height;
    live.fontDescent = tm.descent;
  }
}

void DrawItemList(Canvas& dst) {
  state::SceneState& live = state::Store().live;
  // The list borrows the scene's text state: SelectFont changes the height and descent, and the
  // step is set below. All three must be back before the story draws text again.
  const int32_t keptStep = live.charStep, keptHeight = live.fontHeight,
                keptDescent = live.fontDescent;
  SelectFont(12, 300, kItemFace);
  live.charStep = 16;
  int place = 0;
  for (int i = 0; i < 30 && place < 18; ++i) {
    if (live.itemOwned[i] == 0) continue;
    // Places fill row by row: place 4 is column 1, row 1, at (223, 169). Items not owned take no
    // place.
    const int x = kItemColumns[place % 3], y = kItemRows[place / 3];
    Piece(dst, x, y, sheet::kMenuItemBox);
    if (const char* name = resources::ItemName(i)) {
      char context[24];
      std::snprintf(context, sizeof context, "ITEM%02d/name", i);
      graphics::DrawTextLine(
          dst, x + 10, y + 5, graphics::kWhite,
          script::ShownSettingText(context, name, sizeof resources::ItemRecord::name - 1));
    }
    ++place;
  }
  // One byte longer than faceName and zeroed, so the name is terminated even when it fills the
  // whole field.
  char face[sizeof live.faceName + 1] = {};
  std::memcpy(face, live.faceName, sizeof live.faceName);
  // fontWeight counts hundreds, so 4 becomes 400. The product is unsigned because an odd stored
  // value could overflow a signed one.
  SelectFont(live.fontSize, static_cast<int>(static_cast<uint32_t>(live.fontWeight) * 100u), face);
  live.charStep = keptStep;
  // Must follow SelectFont, which has just written freshly measured values over these two.
  live.fontHeight = keptHeight;
  live.fontDescent = keptDescent;
}

void DrawPage(Menu& m, Canvas& dst) {
  Piece(dst, 70, 92, m.page == 0 ? sheet::kMenuTabStatus : sheet::kMenuTabStatusOff);
  // Pass and Buttons make the same mode test, so a tab that is not drawn can be neither clicked
  // nor stepped to.
  if (m.mode != 2) {
    Piece(dst, 273, 92,
          m.page == 0 ? (m.mode == 1 ? sheet::kMenuTabStory : sheet::kMenuTabItems)
                      : (m.mode == 1 ? sheet::kMenuTabStoryOn : sheet::kMenuTabItemsOn));
  }
  if (m.page == 0) {
    DrawStatusPanels(dst);
  } else if (m.mode == 1) {
    // Only the empty panel is drawn here; Compose has AnimateProgress fill it once the page is on
    // the window.
    Piece(dst, 125, 144, sheet::kMenuStoryPanel);
  } else {
    DrawItemList(dst);
  }
}

// Counts the completion bar up to register 30. Its picture is 100 steps
// long; a larger value fills it, as the number shows 100.
int AnimateProgress() {
  graphics::Canvases& c = ProgramCanvases();
  const int n = std::clamp<int32_t>(Reg(30), 0, 100);
  // Each step is drawn into work first and copied on from there, because Pass refreshes screen
  // from work and would otherwise wipe the bar.
  auto copyOut = [&](int x, int y, int w, int h) {
    graphics::CopyRect(c.screen, x, y, w, h, c.work, x, y);
    PresentRect(x, y, w, h);
  };
  for (int i = 0; i < n; ++i) {
    Piece(c.work, 150 + 3 * i, 157, sheet::kMenuBarStep);
    copyOut(150 + 3 * i, 157, 2, 23);
    if (i / 10 != 0) Digit(c.work, 465, 163, i / 10);
    Digit(c.work, 478, 163, i % 10);
    copyOut(465, 163, 26, 18);
    if (!core::PauseMs(10)) return 0;
  }
  // The loop drew steps 0 to n - 1, and this adds step n, so 40 ends with 41 steps and the last at
  // x 270. At 0 no step is drawn.
  if (n != 0) {
    Piece(c.work, 150 + 3 * n, 157, sheet::kMenuBarStep);
    copyOut(150 + 3 * n, 157, 2, 23);
  }
  if (n < 100) {
    if (n / 10 != 0) Digit(c.work, 465, 163, n / 10);
    Digit(c.work, 478, 163, n % 10);
  } else {
    Digit(c.work, 452, 163, 1);
    Digit(c.work, 465, 163, 0);
    Digit(c.work, 478, 163, 0);
  }
  // Starts at 452 rather than 465 to take in the hundreds digit; 39 pixels cover three cells 13
  // apart.
  copyOut(452, 163, 39, 18);
  return 1;
}

// 0 when the program closed meanwhile.
int Compose(Menu& m) {
  graphics::Canvases& c = ProgramCanvases();
  // Starts from the saved picture each time, so composing again after a tab change or a save does
  // not darken it twice.
  RestoreCanvas(m.saved, kSavedScreen, c.work);
  graphics::DarkenRect(c.work, 0, 0, 640, 480, 128);
  DrawBarAndHeading(c.work);
  DrawButton(c.work, kReturnToTitle, false);
  TwoDigits(c.work, 100, 55, Reg(11));
  TwoDigits(c.work, 149, 55, Reg(1));
  DrawPage(m, c.work);
  // Returns early if the program closes during the dissolve. The two full presents below then
  // bring screen and window to the finished page, whichever style is set.
  if ((Style() == 0 || Style() == 1) && !CellDissolve(c.work, 20)) return 0;
  graphics::Present(c.screen, c.work);
  graphics::Present(graphics::kWindowDC, c.screen);
  if (m.page == 1 && m.mode == 1 && !AnimateProgress()) return 0;
  // Presses made while the effects ran were not aimed at the new page, so they must not act on it.
  DropPresses();
  return 1;
}

// The bars slide in from the edges, then their trails are wiped out.
int SlideIn(Menu& m) {
  graphics::Canvases& c = ProgramCanvases();
  for (int i = 0; i < 16; ++i) {
    const uint32_t start = platform::TickCount();
    // Sixteen frames of 4 pixels: the bar goes from 466 to 406 and the heading from -18 to 42,
    // their places in the overlay. Nothing is erased between frames, so each leaves a trail 4 rows
    // high.
    const int barY = 466 - 4 * i, headY = -18 + 4 * i;
    graphics::CopyRectKeyed(c.screen, 46, barY, 546, 32, c.overlay, 46, 406);
    graphics::CopyRectKeyed(c.screen, 46, headY, 560, 42, c.overlay, 46, 42);
    PresentRect(46, barY, 546, 32);
    PresentRect(46, headY, 560, 42);
    if (!WaitSince(start, 10)) return 0;
  }
  const Canvas screen = SavedView(m, kSavedScreen);
  for (int i = 0; i < 15; ++i) {
    const uint32_t start = platform::TickCount();
    // Follows the same paths, 4 rows at a time: the lower strips end at 438, just under the bar
    // (406 + 32), and the upper ones at 38, just above the heading at 42.
    const int below = 494 - 4 * i, above = -18 + 4 * i;
    graphics::CopyRect(c.screen, 46, below, 546, 4, screen, 46, below);
    graphics::CopyRect(c.screen, 46, above, 560, 4, screen, 46, above);
    PresentRect(46, below, 546, 4);
    PresentRect(46, above, 560, 4);
    if (!WaitSince(start, 10)) return 0;
  }
  return 1;
}

bool Inside(const Button& b) { return core::CursorIn(b.x, b.y, b.x + b.w, b.y + b.h); }
bool ClickedOn(const Button& b) { return core::LeftPressedIn(b.x, b.y, b.x + b.w, b.y + b.h); }

// The picture without the menu until a left or right press.
int View() {
  graphics::Canvases& c = ProgramCanvases();
  graphics::Present(c.screen, c.background);
  graphics::Present(graphics::kWindowDC, c.screen);
  for (;;) {
    if (core::LeftPressed() || core::RightPressed()) break;
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return 0;
  }
  // The composed page is still in work, so it returns without Compose and the completion bar is
  // not counted again.
  graphics::Present(c.screen, c.work);
  graphics::Present(graphics::kWindowDC, c.screen);
  return 1;
}

// The answer of a button: -1 to go on, else the menu's result.
int Act(Menu& m, const Button& b) {
  // Buttons are compared by address, so b must be an object that kAll points to. A copy would
  // match none of the tests and fall through to the return to the title.
  if (&b == &kView) return View() ? -1 : ScreenResult::Closing;
  if (&b == &kSave) {
    if (SavePage() == kPageQuit) return ScreenResult::Closing;
    return Compose(m) ? -1 : ScreenResult::Closing;
  }
  if (&b == &kLoad) {
    const int r = LoadPage();
    // Must be set before returning, or SystemMenu would put the old scene's canvases over the
    // loaded one.
    if (r == kPageLoaded) m.loaded = true;
    // The page codes leave here as the menu's own result, so both must be valid ScreenResult
    // values.
    if (r == kPageQuit || r == kPageLoaded) return r;
    return Compose(m) ? -1 : ScreenResult::Closing;
  }
  if (&b == &kSettings)
    return SettingsScreen(kSettingsPlain) == ScreenResult::Closing ? ScreenResult::Closing : -1;
  if (&b == &kSkip) {
    core::Input().autoSkip = 1;
    return ScreenResult::GoOn;
  }
  // Return to the title.
  RunReturnToTitleConfirmation();
  if (core::Input().confirmAnswer != 1) return -1;
  for (int k = 0; k < sound::kWaveChannelCount; ++k)
    sound::WaveCommand("", k, sound::WAVE_STOP, 0, 0, 0, 0);
  // m.loaded stays false on this path, so SystemMenu still restores the canvases after the jump.
  script::JumpToLabel(kStartLabel);
  return ScreenResult::Replaced;
}

static constexpr const Button* kAll[6] = {&kView,     &kSave, &kLoad,
                                          &kSettings, &kSkip, &kReturnToTitle};

// The buttons a controller steps between on the page shown: the six, and
// the tab of the other page.
std::vector<platform::HotSpot> Buttons(const Menu& m) {
  std::vector<platform::HotSpot> b;
  for (const Button* k : kAll) b.push_back({k->x, k->y, k->w, k->h});
  // The rectangle is the tab's 201 by 42 piece drawn at (70, 92), and the next line's the same
  // piece at (273, 92). DrawPage and Pass repeat these numbers, so all three must change together.
  if (m.page == 1) b.push_back(SpotBetween(70, 92, 271, 134));
  if (m.page == 0 && m.mode != 2) b.push_back(SpotBetween(273, 92, 474, 134));
  return b;
}

int Pass(Menu& m) {
  graphics::Canvases& c = ProgramCanvases();
  // Wipes the lit look drawn in the last pass.
  graphics::Present(c.screen, c.work);
  if (m.page == 1 && core::LeftPressedIn(70, 92, 271, 134)) {
    m.page = 0;
    // The tab offered to the controller changes with the page, so the spots are replaced before
    // the new page is composed.
    if (m.spots) m.spots->Replace(Buttons(m));
    if (!Compose(m)) return ScreenResult::Closing;
  }
  if (m.page == 0 && m.mode != 2 && core::LeftPressedIn(273, 92, 474, 134)) {
    m.page = 1;
    if (m.spots) m.spots->Replace(Buttons(m));
    if (!Compose(m)) return ScreenResult::Closing;
  }
  for (const Button* b : kAll) {
    if (Inside(*b)) DrawButton(c.screen, *b, true);
    // Presented whether lit or not, so that a button the cursor has just left returns to its
    // normal look on the window.
    PresentRect(b->x, b->y, b->w, b->h);
    if (ClickedOn(*b)) {
      const int r = Act(m, *b);
      if (r >= 0) return r;
    }
  }
  if (core::RightPressed()) return ScreenResult::GoOn;
  core::SkipActive();
  platform::SleepMs(1);
  if (core::QuitRequested() == 1) return ScreenResult::Closing;
  return -1;
}

}  // namespace

int RunReturnToTitleConfirmation() {
  // Cleared first, so an earlier yes cannot be taken for this dialog's answer.
  core::Input().confirmAnswer = 0;
  int answer = platform::YesNoDialog({"確認", "タイトルに戻りますか？", "はい", "いいえ", true});
  core::Input().confirmAnswer = answer;
  return answer;
}

int SystemMenu() {
  // Decided before any backup is made, so this path has nothing to restore or free.
  if (script::ReplayActive() == 1 || Reg(777) != 0) {
    const int r = SettingsScreen(kSettingsWithReturn);
    return r == ScreenResult::Closing    ? ScreenResult::Closing
           : r == ScreenResult::Replaced ? ScreenResult::Replaced
                                         : ScreenResult::GoOn;
  }
  graphics::Canvases& c = ProgramCanvases();
  Menu m;
  if (!AllocateBackups(m.saved, 3)) return ScreenResult::Closing;
  // All three are saved before the overlay is overwritten below; SlideIn and Compose also draw
  // from the saved screen.
  SaveCanvas(m.saved, kSavedScreen, c.screen);
  SaveCanvas(m.saved, kSavedWork, c.work);
  SaveCanvas(m.saved, kSavedOverlay, c.overlay);
  m.mode = state::Store().live.menuMode;

  archive::LoadImageToCanvas(kMenuPicture, c.overlay);
  DrawBarAndHeading(c.overlay);

  int result = -1;
  if (Style() == 0 && !SlideIn(m)) result = ScreenResult::Closing;
  if (result < 0 && !Compose(m)) result = ScreenResult::Closing;
  {
    // The spots last exactly as long as the loop, and m.spots is cleared before they are
    // destroyed.
    platform::HotSpotScope spots(Buttons(m));
    m.spots = &spots;
    while (result < 0) result = Pass(m);
    m.spots = nullptr;
  }

  if (!m.loaded) {
    RestoreCanvas(m.saved, kSavedOverlay, c.overlay);
    RestoreCanvas(m.saved, kSavedWork, c.work);
    RestoreCanvas(m.saved, kSavedScreen, c.screen);
  }
  graphics::Present(graphics::kWindowDC, c.screen);
  FreeBackups(m.saved);
  // The press that closed the menu must not also count as one for the story.
  DropPresses();
  return result;
}

void InstallSystemMenu() { script::Screens().systemMenu = &SystemMenu; }

}  // namespace vok::screens

// The player moves the story by clicking: on a choice button, on a region
// of a hit map, on a rectangle that the script polls, or anywhere.
#include "script/choice_commands.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "archive/image.h"
#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "formats/text.h"
#include "graphics/glyph_text.h"
#include "graphics/map_regions.h"
#include "graphics/primitives.h"
#include "graphics/typeset.h"
#include "platform/clock.h"
#include "platform/hot_spots.h"
#include "platform/memory.h"
#include "platform/speech.h"
#include "platform/window.h"
#include "script/canvas_commands.h"
#include "script/explore.h"
#include "script/quick_saves.h"
#include "script/shown_language.h"
#include "script/step_back.h"
#include "script/text_commands.h"
#include "script/text_log.h"
#include "script/warp.h"
#include "state/store.h"

namespace vok::script {

namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;

state::SceneState& Live() { return state::Store().live; }

// The text after a register argument's "R" (empty for an empty argument).
const char* AfterFirst(const char* text) { return text[0] != 0 ? text + 1 : text; }

// A rectangle's far edge for the strict tests, kept inside 32 bits.
int FarEdge(int32_t from, int32_t size) {
  // The sum is made in 64 bits and then clamped: from 2147483640 with size 100 the edge is
  // 2147483647, where a 32-bit sum would overflow.
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(from) + size, INT_MIN, INT_MAX));
}

// Releases SEP's block whichever way the command ends.
struct Block {
  // Three bytes for each of 640 x 480 pixels, 921600 in all. The pointer can be null, so Sep tests
  // it before it draws.
  void* memory = platform::AllocZeroed(640 * 480 * 3);
  ~Block() { platform::FreeBlock(memory); }
  // The canvas only borrows the memory and must not be used once the block is gone.
  Canvas AsCanvas() const {
    Canvas c;
    c.pixels = static_cast<uint8_t*>(memory);
    c.width = 640;
    c.height = 480;
    c.stride = 640 * 3;
    return c;
  }
};

// The buttons' texts, read out when they are shown: the page's unspoken
// text first, then each choice.
void SpeakChoices(int count) {
  // Argument 1 of SEP is the count, so the text of button k is argument 2 + k.
  if (!platform::SpeechOn() || count <= 0) return;
  if (ShownLanguage().empty()) {
    // The game's own text, converted as one.
    std::string said = TakeUnspokenText();
    for (int k = 0; k < count; ++k) {
      const std::string text = ExpandRegisters(Arg(2 + k));
      // Empty texts are passed over before the break is added, so that they leave no blank lines
      // in what is spoken.
      if (text.empty()) continue;
      if (!said.empty()) said += "\n";
      said += text;
    }
    if (!said.empty()) platform::Speak(formats::ToUtf8(formats::CodePage::Cp936, said));
    return;
  }
  std::string said = TakeUnspokenUtf8();
  for (int k = 0; k < count; ++k) {
    // A button without a translated caption falls back to the game's own text, converted from code
    // page 936, because everything joined here must be UTF-8.
    const std::string* caption = TypesetCaption(k);
    const std::string text =
        caption ? ExpandTranslatedRegisters(*caption, "SEP")
                : formats::ToUtf8(formats::CodePage::Cp936, ExpandRegisters(Arg(2 + k)));
    if (text.empty()) continue;
    if (!said.empty()) said += "\n";
    said += text;
  }
  if (!said.empty()) platform::Speak(said);
}

// Each pass looks at the input once and then gives time to WaitStep. Skipping and a left press are
// tested first, so they win over a right press seen in the same pass.
Flow Mw() {
  const core::LogWaitScope logWait;
  const core::QuickKeyScope quickKeys;
  for (;;) {
    if (core::SkipActive() == 1 || core::LeftPressed() || core::WheelAdvancePressed()) {
      return Flow::Next;
    }
    if (core::RightPressed()) {
      // Any result other than Closing or Replaced falls through, and the wait goes on as before.
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced) return Flow::Next;
    }
    if (const int quick = ServeQuickSaves(); quick != ScreenResult::GoOn) {
      return quick == ScreenResult::Closing ? Flow::EndThread : Flow::Next;
    }
    if (!ServeTextLog()) return Flow::EndThread;
    if (!WaitStep()) return Flow::EndThread;
  }
}

Flow Mgp() {
  core::Point p;
  core::GetCursorClient(p);
  // With the 1 added below, the script gets 0 for left of or above the window, 1 to 640 for
  // columns 0 to 639, and 641 for anything beyond. A cursor at x = 700 is cut to 640 and stored as
  // 641; one at -5 is stored as 0.
  int32_t x = std::min(p.x, 640), y = std::min(p.y, 480);
  if (x < 0) x = -1;
  if (y < 0) y = -1;
  if (Arg(1)[0] != 'R') {
    core::ReportError("MGP()命令の第一引数が定数になっています");
    return Flow::Next;
  }
  if (Arg(2)[0] != 'R') {
    core::ReportError("MGP()命令の第二引数が定数になっています");
    return Flow::Next;
  }
  // Both registers are looked up before either is written, so one bad number leaves both
  // unchanged.
  int32_t* rx = Register(Atoi(Arg(1) + 1), "MGP");
  int32_t* ry = Register(Atoi(Arg(2) + 1), "MGP");
  if (!rx || !ry) return Flow::Next;
  *rx = x + 1;
  *ry = y + 1;
  return Flow::Next;
}

Flow Msp() {
  int32_t x = 0, y = 0;
  // When either value cannot be read, the cursor stays where it is.
  if (!ValueOf(Arg(1), "MSP", x) || !ValueOf(Arg(2), "MSP", y)) return Flow::Next;
  // No screen is this large; the bound keeps the conversion inside 32 bits.
  constexpr int32_t kFar = 1 << 20;
  int sx = std::clamp(x, -kFar, kFar), sy = std::clamp(y, -kFar, kFar);
  platform::ClientToScreen(sx, sy);
  platform::SetCursorScreen(sx, sy);
  return Flow::Next;
}

Flow Mi() {
  // The map lies in the transition canvas for the whole command: the regions, the explorer and the
  // final lookup all read it there, so nothing may draw on that canvas before the value is taken.
  Canvas& map = ProgramCanvases().transition;
  archive::LoadImageToCanvas(Arg(1), map);
  const core::LogWaitScope logWait;
  // The regions are worked out from the loaded picture, so this has to come after the load. The
  // scope covers the whole wait.
  const platform::HotSpotScope spots(graphics::SpotsOf(graphics::MapRegions(map)));
  // The explorer clicks a region itself.
  int explored = 0;
  const bool answered = ExploreHitMap(explored);
  // `answered` does not change inside the loop: it either keeps the loop from running at all or
  // leaves the left press as the way on to the lookup.
  while (!answered) {
    if (core::RightPressed()) {
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced) return Flow::Next;
    }
    if (core::LeftPressed()) break;
    if (!ServeTextLog()) return Flow::EndThread;
    if (!WaitStep()) return Flow::EndThread;
  }
  // Where the cursor is now, not where it was pressed.
  core::Point p;
  core::GetCursorClient(p);
  const uint8_t v =
      answered ? static_cast<uint8_t>(explored) : graphics::GetMaskValue(p.x, p.y, map);
  const char* arg = Arg(2);
  if (arg[0] == 'R') {
    if (int32_t* r = Register(Atoi(arg + 1), "MI")) *r = v;
    return Flow::Next;
  }
  core::ReportError("MI()命令の第二引数が定数になっています");
  // The first character is dropped although it is no R, so a constant "12" puts 0 in register 2.
  if (int32_t* r = Register(Atoi(AfterFirst(arg)), "MI")) *r = 0;
  return Flow::Next;
}

// This looks once and returns at once, pressed or not; a script that wants to wait for the click
// has to come back to the command itself.
Flow Mc() {
  const int32_t x = ArgInt(1), y = ArgInt(2);
  const int right = FarEdge(x, ArgInt(3)), bottom = FarEdge(y, ArgInt(4));
  bool pressed = false;
  // A true result means that the explorer has set `pressed`, and the mouse is then not asked.
  if (!ExplorePoll(x, y, right, bottom, Arg(5), pressed)) {
    pressed = core::LeftPressedIn(x, y, right, bottom) != 0;
  }
  if (pressed) JumpToLabel(Arg(5));
  return Flow::Next;
}

Flow Segs() {
  const int32_t k = ArgInt(1);
  if (k < 0 || k > 3) {
    core::ReportError("SEGS()命令のボタン番号 " + std::to_string(k) + " は範囲外です (0～3)");
    return Flow::Next;
  }
  state::SceneState& live = Live();
  live.choiceX[k] = ArgInt(2);
  live.choiceY[k] = ArgInt(3);
  live.choiceSheetX[k] = ArgInt(4);
  live.choiceSheetY[k] = ArgInt(5);
  // Width, height and shade have no button index: the latest SEGS sets them for all four buttons,
  // while the places and the text origins are kept for each.
  live.choiceWidth = ArgInt(6);
  live.choiceHeight = ArgInt(7);
  live.choiceShade = ArgInt(8);
  live.choiceTextX[k] = ArgInt(9);
  live.choiceTextY[k] = ArgInt(10);
  return Flow::Next;
}

// A translated caption typeset on one line from the button's text origin,
// in both looks; a caption wider than what the button leaves it is set in
// a smaller size that fits.
void DrawTranslatedCaption(int k, const std::string& utf8) {
  const state::SceneState& live = Live();
  graphics::Canvases& c = ProgramCanvases();
  const int x = live.choiceTextX[k], y = live.choiceTextY[k];
  graphics::TypesetFace face = ShownFace(live.fontSize);
  // What is left from the text origin to the button's right edge: a button at 100 of width 200
  // with its text at 120 has room for 180.
  const int64_t room = static_cast<int64_t>(live.choiceX[k]) + live.choiceWidth - x;
  const int width = graphics::MeasureLine(face, utf8);
  // With no room at all the full size is kept, since scaling by zero or less would give no usable
  // size.
  if (width > room && room > 0) {
    // The size shrinks in proportion, rounded down: size 24 with a width of 240 and room for 180
    // becomes 18. It never goes below 1.
    const int size = graphics::TypesetPixelSize(live.fontSize);
    face = graphics::OpenTypesetFace(
        "", std::max<int>(1, static_cast<int>(static_cast<int64_t>(size) * room / width)));
  }
  graphics::TypesetOptions options;
  // The far edges lie 100000 pixels off, so that the area's width does not break the caption into
  // lines.
  options.area = {x, y, x + 100000, y + 100000};
  options.lineStep = live.lineStep;
  const graphics::TypesetPage page = graphics::Typeset(face, utf8, options, x, y);
  // One layout serves both looks, so the letters do not shift on highlighting. At this stage the
  // screen canvas holds the normal look and the work canvas the highlighted one; Sep rearranges
  // them once all buttons are drawn.
  graphics::DrawClusters(c.screen, face, page, 0, page.clusters.size(), kChoiceTextColour);
  graphics::DrawClusters(c.work, face, page, 0, page.clusters.size(), kChoiceHighlightColour);
}

// Draws every button in both looks, waits for a pick, flashes the picked button and stores its
// number, 0 to 3, in the register of argument 6. Each early return leaves that register as it was.
Flow Sep() {
  int32_t count = ArgInt(1);
  if (count > 4) {
    core::ReportError("SEP()命令のボタン数 " + std::to_string(count) +
                      " は範囲外です (0～4)\n4つのボタンを表示します。");
    // There are four button slots and four text arguments; a fifth would read the result argument
    // as a caption.
    count = 4;
  }
  const char* result = Arg(6);
  core::Input().autoSkip = 0;
  // This runs before any button is drawn, while the screen canvas still shows the page alone.
  AutoSaveBeforeChoice();
  Block block;
  if (!block.memory) {
    core::ReportError("无法创建内存");
    return Flow::EndThread;
  }
  Canvas lit = block.AsCanvas();
  graphics::Canvases& c = ProgramCanvases();
  const state::SceneState& live = Live();
  const int32_t w = live.choiceWidth, h = live.choiceHeight;
  const state::WindowPiece& piece = live.windowPiece;

  // Both looks start from the same background, so that they differ only in their captions.
  graphics::Present(c.work, c.screen);
  for (int k = 0; k < count; ++k) {
    for (Canvas* dc : {&c.screen, &c.work}) {
      SheetCopyShaded(*dc, live.choiceX[k], live.choiceY[k], w, h, c.sheet, live.choiceSheetX[k],
                      live.choiceSheetY[k], live.choiceShade, piece.keyRed, piece.keyGreen,
                      piece.keyBlue);
    }
    if (const std::string* caption = TypesetCaption(k)) {
      DrawTranslatedCaption(k, ExpandTranslatedRegisters(*caption, "SEP"));
      continue;
    }
    graphics::DrawTextLine(c.screen, live.choiceTextX[k], live.choiceTextY[k], kChoiceTextColour,
                           Arg(2 + k));
    graphics::DrawTextLine(c.work, live.choiceTextX[k], live.choiceTextY[k], kChoiceHighlightColour,
                           Arg(2 + k));
  }
  // The block keeps the highlighted look, the work canvas the normal one.
  graphics::CopyRect(lit, 0, 0, 640, 480, c.work, 0, 0);
  // The highlighted look has to be in the block before this copy overwrites it in the work canvas.
  graphics::Present(c.work, c.screen);
  graphics::Present(graphics::kWindowDC, c.screen);
  SpeakChoices(count);

  // A button's look from `from` onto the screen and the window.
  auto show = [&](int k, const Canvas& from) {
    const int x = live.choiceX[k], y = live.choiceY[k];
    // The screen canvas is changed along with the window; otherwise the Present in the waiting
    // loop would bring the old look back.
    graphics::CopyRect(c.screen, x, y, w, h, from, x, y);
    ScreenRectToWindow(x, y, w, h);
  };
  // -1 means undecided. A warp is asked first, then the explorer, and the mouse loop runs only if
  // neither has answered.
  int chosen = -1;
  const core::QuickKeyScope quickKeys;
  // A warp answers the choice itself.
  if (Warping() && count > 0) chosen = WarpChoice(count);
  // So does the explorer.
  if (int answer = 0; chosen < 0 && ExploreChoice(count, answer)) chosen = answer;
  std::vector<platform::HotSpot> buttons;
  for (int k = 0; k < count; ++k) buttons.push_back({live.choiceX[k], live.choiceY[k], w, h});
  const platform::HotSpotScope spots(buttons);
  while (chosen < 0) {
    for (int k = 0; k < count; ++k) {
      const int x = live.choiceX[k], y = live.choiceY[k];
      // Each pass redraws every button in the look that the cursor calls for, so there is no need
      // to remember which one was lit before.
      if (core::CursorIn(x, y, FarEdge(x, w), FarEdge(y, h))) {
        show(k, lit);
        if (core::LeftPressedIn(x, y, FarEdge(x, w), FarEdge(y, h))) {
          chosen = k;
          break;
        }
      } else {
        show(k, c.work);
      }
    }
    // A pick leaves before the right press and the quick saves are looked at, so neither can take
    // its place in the same pass.
    if (chosen >= 0) break;
    graphics::Present(graphics::kWindowDC, c.screen);
    if (core::RightPressed()) {
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced) return Flow::Next;  // no choice is stored
    }
    if (const int quick = ServeQuickSaves(); quick != ScreenResult::GoOn) {
      return quick == ScreenResult::Closing ? Flow::EndThread : Flow::Next;
    }
    if (!WaitStep()) return Flow::EndThread;
  }

  if (result[0] == 'R') {
    // With an invalid register number the flashing still plays, but nothing is stored.
    int32_t* r = Register(Atoi(result + 1), "SEP");
    bool stop = false;
    for (int q = 0; q < 10 && !stop; ++q) {
      const uint32_t start = platform::TickCount();
      // Up to ten looks of a little over 100 ticks each, normal on even turns and lit on odd ones,
      // so an uninterrupted run ends lit. A press of either button or skipping cuts it short.
      show(chosen, q % 2 == 0 ? c.work : lit);
      for (;;) {
        if (core::LeftPressed() || core::RightPressed() || core::SkipActive() == 1) {
          stop = true;
          break;
        }
        if (platform::TickCount() - start > 100) break;
        if (!WaitStep()) return Flow::EndThread;
      }
    }
    if (core::PauseMs(100) == 0) return Flow::EndThread;
    // The choice is stored only after the flashing and the pause, so a thread that ends during
    // them leaves no half-made choice.
    if (r) *r = chosen;
    NoteChoiceTaken();
  } else {
    core::ReportError("SEP命令内のレジスタ表記が間違っています");
  }
  graphics::Present(graphics::kWindowDC, c.screen);
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> ChoiceCommands() {
  // The rows are static, so the span stays valid after the return. Each argument count must cover
  // the highest Arg index that its handler reads: 10 for SEGS, 6 for SEP.
  static constexpr CommandRow kRows[] = {
      {40, "MW", 1, Mw}, {41, "MGP", 2, Mgp},    {42, "MSP", 2, Msp}, {43, "MI", 2, Mi},
      {44, "MC", 5, Mc}, {60, "SEGS", 10, Segs}, {61, "SEP", 6, Sep},
  };
  return kRows;
}

}  // namespace vok::script

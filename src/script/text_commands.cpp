// The message-text commands.
#include "script/text_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "formats/text.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/speech.h"
#include "platform/window.h"
#include "save/save_file.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "script/quick_saves.h"
#include "script/read_skip.h"
#include "script/save_thumbs.h"
#include "script/screens_above.h"
#include "script/shown_language.h"
#include "script/step_back.h"
#include "script/text_log.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::script {
namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;

state::SceneState& Live() { return state::Store().live; }
int32_t TextDelay() { return state::Store().systemData.TextDelay; }

// The scene record's words wrap as 32-bit words do: a cursor pushed by a
// long text never overflows.
int32_t WrapAdd(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b));
}

// Coordinates far outside the canvas all clip alike; kept small so that
// the window copy's arithmetic stays inside int.
int Clamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000)); }

// A colour reference from the script's three numbers: red + 256 green +
// 65,536 blue, in 32-bit arithmetic.
uint32_t ColourOf(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red) + 256u * static_cast<uint32_t>(green) +
         65536u * static_cast<uint32_t>(blue);
}

// A rectangle of the screen canvas onto the window, at the same place.
void ScreenToWindow(int64_t x, int64_t y, int64_t w, int64_t h) {
  const Canvas& screen = ProgramCanvases().screen;
  platform::BlitToWindow(screen.pixels, screen.stride, screen.height, Clamp(x), Clamp(y), Clamp(w),
                         Clamp(h), Clamp(x), Clamp(y));
}

TextState& State() { return ScriptLayer().modules.text; }

// --- CS, CPS, CWAS ------------------------------------------------------------

Flow Cs() {
  const int32_t charStep = ArgInt(1), lineStep = ArgInt(2), face = ArgInt(3);
  const int32_t size = ArgInt(4), weight = ArgInt(5);
  std::string& faceName = State().faceName;
  if (face == 1 || face == 2) faceName = graphics::kFaceHeiti;
  Canvas& screen = ProgramCanvases().screen;
  const int weightValue = static_cast<int>(static_cast<uint32_t>(weight) * 100u);
  graphics::SelectScaledFont(size, weightValue, faceName, screen);
  graphics::SelectScaledFont(size, weightValue, faceName, ProgramCanvases().work);
  state::SceneState& live = Live();
  std::memset(live.faceName, 0, sizeof(live.faceName));
  std::memcpy(live.faceName, faceName.data(), std::min(faceName.size(), sizeof(live.faceName) - 1));
  live.fontSize = size;
  live.fontWeight = weight;
  // A font that could not be created leaves the one before it selected;
  // the metrics are that font's.
  if (screen.font) {
    const platform::TextMetrics tm = platform::GetTextMetrics(*screen.font);
    live.fontHeight = tm.height;
    live.fontDescent = tm.descent;
  }
  live.charStep = charStep;
  live.lineStep = lineStep;
  state::Store().systemData.GlyphOutlineOk = graphics::ProbeGlyphOutline();
  return Flow::Next;
}

Flow Cps() {
  state::SceneState& live = Live();
  live.textLeft = live.cursorX = ArgInt(1);
  live.textTop = live.cursorY = ArgInt(2);
  return Flow::Next;
}

Flow Cwas() {
  state::WaitIcon& icon = Live().waitIcon;
  icon.sheetX = ArgInt(1);
  icon.sheetY = ArgInt(2);
  icon.width = ArgInt(3);
  icon.height = ArgInt(4);
  icon.frames = ArgInt(5);
  icon.intervalMs = ArgInt(6);
  return Flow::Next;
}

// --- CP, CPC -----------------------------------------------------------------

constexpr size_t kTextLimit = 4096;

// One character drawn at the cursor in the colour, its cell copied to the
// window when the text is typed, the cursor moved on.
void DrawAtCursor(const char* ch, size_t length, uint32_t colour) {
  state::SceneState& live = Live();
  Canvas& screen = ProgramCanvases().screen;
  graphics::DrawGlyph(screen, live.cursorX, live.cursorY, live.fontDescent, live.fontHeight, colour,
                      std::string_view(ch, length), screen.pixels);
  if (TextDelay() != 0) ScreenToWindow(live.cursorX, live.cursorY, live.charStep, live.fontHeight);
}

// Types `text` (the argument buffer: at most 4,096 bytes, NUL-terminated by
// the reader) in the colour. `command` names the command in messages.
Flow TypeText(const char* text, uint32_t colour, const char* command, bool instant = false) {
  state::SceneState& live = Live();
  // Nothing past the buffer is ever read: its end counts as a NUL.
  auto byteAt = [text](size_t i) -> uint8_t {
    return i < kTextLimit - 1 ? static_cast<uint8_t>(text[i]) : 0;
  };
  bool fast = instant;
  // The pause after an item; false when the thread must end.
  auto pause = [&fast]() {
    if (fast || core::SkipActive() == 1) return true;
    return core::PauseMs(TextDelay()) != 0;
  };
  size_t i = 0;
  while (i < kTextLimit) {
    // The rest appears without pauses (wheel down is a click here too).
    if (!instant && (core::LeftPressed() || core::WheelAdvancePressed())) fast = true;
    if (!instant && core::RightPressed()) {
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced)
        break;  // the story moved on: the rest of the text is dropped
    }
    const uint8_t b = byteAt(i);
    if (b == 0) {
      i = kTextLimit + 1;  // the text ends after this item's pause
    } else if (b == '\n') {
      i += 1;
    } else if (b == '\r') {
      live.cursorX = live.textLeft;
      live.cursorY = WrapAdd(live.cursorY, live.lineStep);
      LogLineBreak();
      i += 1;
    } else if (b == 'R') {
      // A register display: up to four bytes of register number.
      i += 1;
      const size_t start = i;
      while (i - start < 4) {
        const uint8_t c = byteAt(i);
        if (c == 0 || c == 'R' || c == '\r' || c == '\n' || IsLeadByte(c)) break;
        i += 1;
      }
      if (i == start) {
        core::ReportError(std::string(command) +
                          "()命令内のレジスタ表示のレジスタ番号が指定されていません");
      } else if (const int32_t* r =
                     Register(Atoi(std::string(text + start, i - start).c_str()), command)) {
        // Each digit drawn is a character with its pause; leading zeros
        // are not drawn and take none.
        const std::string digits = RegisterDigits(*r);
        for (size_t k = 0; k + 1 < digits.size(); k += 2) {
          const char pair[2] = {digits[k], digits[k + 1]};
          DrawAtCursor(pair, 2, colour);
          LogCharacter(colour, std::string_view(pair, 2));
          live.cursorX = WrapAdd(live.cursorX, live.charStep);
          if (!pause()) return Flow::EndThread;
        }
      }
    } else {
      // A character: this byte and the next. A lone byte just before the
      // end is a character of its own; the text then ends with the NUL.
      const uint8_t second = byteAt(i + 1);
      const char pair[2] = {static_cast<char>(b), static_cast<char>(second)};
      const size_t length = second == 0 ? 1 : 2;
      i += length;
      if (!(b == 0xA1 && second == 0xA1)) DrawAtCursor(pair, length, colour);  // "　" draws nothing
      LogCharacter(colour, std::string_view(pair, length));
      live.cursorX = WrapAdd(live.cursorX, live.charStep);
    }
    if (!pause()) return Flow::EndThread;
  }
  // Instant text reaches the window all at once.
  if (TextDelay() == 0 || instant) graphics::Present(graphics::kWindowDC, ProgramCanvases().screen);
  return Flow::Next;
}

// Types a translation (UTF-8): typeset from the cursor inside the text
// area, one grapheme cluster at a time with the text delay's pause, each
// cluster a character of the log; the cursor ends after the last glyph,
// where the click-wait icon goes.
Flow TypeTranslation(const std::string& utf8, uint32_t colour, const char* command,
                     bool instant = false) {
  state::SceneState& live = Live();
  const graphics::TypesetFace face = ShownFace(live.fontSize);
  graphics::TypesetOptions options;
  options.area = ShownTextArea(live.textLeft, live.textTop);
  options.lineStep = live.lineStep;
  const graphics::TypesetPage page = graphics::Typeset(
      face, ExpandTranslatedRegisters(utf8, command), options, live.cursorX, live.cursorY);
  Canvas& screen = ProgramCanvases().screen;
  bool fast = instant;
  int line = 0;
  const int band = std::max(live.lineStep, live.fontHeight);
  for (size_t i = 0; i < page.clusters.size(); ++i) {
    if (!instant && (core::LeftPressed() || core::WheelAdvancePressed())) fast = true;
    if (!instant && core::RightPressed()) {
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced) return Flow::Next;  // the story moved on
    }
    const graphics::TypesetCluster& c = page.clusters[i];
    for (; line < c.line; ++line) LogLineBreak();
    graphics::DrawClusters(screen, face, page, i, i + 1, colour);
    if (TextDelay() != 0 && !instant) ScreenToWindow(c.x - band, c.y, c.width + 2 * band, band);
    const std::string_view cluster = std::string_view(page.text).substr(c.begin, c.end - c.begin);
    // The spaces that end a line where it wraps are not what was said.
    const bool lineEnds = i + 1 == page.clusters.size() || page.clusters[i + 1].line != c.line;
    if (!(lineEnds && cluster.find_first_not_of(' ') == std::string_view::npos)) {
      LogCluster(colour, cluster);
    }
    if (!fast && core::SkipActive() != 1 && core::PauseMs(TextDelay()) == 0) {
      return Flow::EndThread;
    }
  }
  for (; line + 1 < static_cast<int>(page.lines.size()); ++line) LogLineBreak();
  live.cursorX = page.endX;
  live.cursorY = page.endY;
  if (TextDelay() == 0 || instant) graphics::Present(graphics::kWindowDC, screen);
  return Flow::Next;
}

// The text as the script holds it counts for the record of the pages
// read, whichever language shows it.
void NoteStatementText(const char* text) {
  NoteShownText(std::string_view(text, strnlen(text, kTextLimit)));
}

Flow Cp() {
  NoteStatementText(Arg(1));
  if (const std::string* m = TypesetMessage()) return TypeTranslation(*m, graphics::kWhite, "CP");
  return TypeText(Arg(1), graphics::kWhite, "CP");
}

Flow Cpc() {
  NoteStatementText(Arg(4));
  const uint32_t colour = ColourOf(ArgInt(1), ArgInt(2), ArgInt(3));
  if (const std::string* m = TypesetMessage()) return TypeTranslation(*m, colour, "CPC");
  return TypeText(Arg(4), colour, "CPC");
}

// --- CPL ---------------------------------------------------------------------

// A translated line (CPL) typeset at once from (x, y), up to its first line
// break.
void TypesetLine(const std::string& utf8, int32_t x, int32_t y, uint32_t colour) {
  const state::SceneState& live = Live();
  const graphics::TypesetFace face = ShownFace(live.fontSize);
  const std::string text = ExpandTranslatedRegisters(utf8.substr(0, utf8.find('\n')), "CPL");
  graphics::TypesetOptions options;
  options.area = {Clamp(x), Clamp(y), Clamp(x) + 1000000, Clamp(y) + 1000000};
  options.lineStep = live.lineStep;
  const graphics::TypesetPage page = graphics::Typeset(face, text, options, Clamp(x), Clamp(y));
  graphics::DrawClusters(ProgramCanvases().screen, face, page, 0, page.clusters.size(), colour);
  const int band = std::max(live.lineStep, live.fontHeight);
  ScreenToWindow(static_cast<int64_t>(x) - band, y, page.endX - static_cast<int64_t>(x) + 2 * band,
                 band);
  LogWholeLine(colour, text, true);
}

// CPL's drawing of its arguments, also when a page is typed again.
void DrawCpl() {
  const int32_t x = ArgInt(4), y = ArgInt(5);
  if (const std::string* m = TypesetMessage()) {
    TypesetLine(*m, x, y, ColourOf(ArgInt(1), ArgInt(2), ArgInt(3)));
    return;
  }
  const char* text = Arg(6);
  Canvas& screen = ProgramCanvases().screen;
  graphics::DrawTextLine(screen, x, y, ColourOf(ArgInt(1), ArgInt(2), ArgInt(3)),
                         std::string_view(text, strnlen(text, kTextLimit)), screen.pixels);
  // The copy is as wide as the text has bytes, even where a line break
  // ended the drawing.
  const int64_t width = static_cast<int64_t>(strnlen(text, kTextLimit)) * Live().charStep;
  ScreenToWindow(x, y, width, Live().fontHeight);
  LogWholeLine(ColourOf(ArgInt(1), ArgInt(2), ArgInt(3)),
               ExpandRegisters(std::string_view(text, strnlen(text, kTextLimit))));
}

Flow Cpl() {
  NoteStatementText(Arg(6));
  DrawCpl();
  return Flow::Next;
}

// --- CW ----------------------------------------------------------------------

// The icon's place: where the next character would go.
void RestoreIconArea() {
  const state::SceneState& live = Live();
  const state::WaitIcon& icon = live.waitIcon;
  graphics::CopyRect(ProgramCanvases().screen, live.cursorX, live.cursorY, icon.width, icon.height,
                     ProgramCanvases().work, live.cursorX, live.cursorY);
}

void IconAreaToWindow() {
  const state::SceneState& live = Live();
  ScreenToWindow(live.cursorX, live.cursorY, live.waitIcon.width, live.waitIcon.height);
}

void DrawIconFrame(int64_t f) {
  const state::SceneState& live = Live();
  const state::WaitIcon& icon = live.waitIcon;
  RestoreIconArea();
  // Without frames (no CWAS yet) there is no icon to show.
  if (icon.frames != 0) {
    const int64_t frame = f % icon.frames;
    graphics::CopySheetRectKeyed(ProgramCanvases().screen, live.cursorX, live.cursorY, icon.width,
                                 icon.height, ProgramCanvases().sheet,
                                 Clamp(static_cast<int64_t>(icon.sheetX) + frame * icon.width),
                                 icon.sheetY);
  }
  IconAreaToWindow();
}

// Whether a voice (a name beginning with V) is still playing on a channel:
// auto-advance lets it finish.
bool VoicePlaying() {
  // The player ends a channel (and clears its name) on its own thread.
  std::lock_guard<std::mutex> lock(sound::Wave().lock);
  for (const sound::WaveChannel& c : sound::Wave().channels) {
    if (c.active == 1 && c.state == sound::WAVE_PLAY && (c.name[0] == 'V' || c.name[0] == 'v')) {
      return true;
    }
  }
  return false;
}

// The text typed since the last click wait, said aloud when speech is on.
void SpeakNewText() {
  const std::string text = TakeUnspokenUtf8();
  if (!text.empty() && platform::SpeechOn()) platform::Speak(text);
}

// How long auto-advance lets a page of `characters` stand.
uint32_t AutoAdvanceMs(int characters) {
  return static_cast<uint32_t>(std::max<int64_t>(1500, 60 * static_cast<int64_t>(characters)));
}

// The page on screen typed again at once in the language now shown: the
// screen goes back to how it was before the page's text, its statements are read as the script has
// them and translated anew, each from the cursor it began at; the log's page and what speech says
// follow.
bool RetypePage() {
  RestorePageScreen();
  RestartLogPage();
  ScriptRuntime& rt = Runtime();
  state::SceneState& live = Live();
  for (const PageStatement& p : PageStatements()) {
    for (size_t k = 0; k < p.args.size() && k + 1 < std::size(rt.args); ++k) {
      std::memset(rt.args[k + 1], 0, kTokenBufferSize);
      std::memcpy(rt.args[k + 1], p.args[k].data(), std::min(p.args[k].size(), kTextLimit - 1));
    }
    TranslateArguments(p.begin, rt);
    live.cursorX = p.cursorX;
    live.cursorY = p.cursorY;
    const uint32_t colour =
        p.name == "CP" ? graphics::kWhite : ColourOf(ArgInt(1), ArgInt(2), ArgInt(3));
    Flow flow = Flow::Next;
    if (p.name == "CPL") {
      DrawCpl();  // its text was noted when it first ran
    } else if (const std::string* m = TypesetMessage()) {
      flow = TypeTranslation(*m, colour, p.name.c_str(), true);
    } else {
      flow = TypeText(p.name == "CP" ? Arg(1) : Arg(4), colour, p.name.c_str(), true);
    }
    if (flow == Flow::EndThread) return false;
  }
  graphics::Present(graphics::kWindowDC, ProgramCanvases().screen);
  SpeakNewText();
  return true;
}

Flow Cw() {
  const core::LogWaitScope logWait;
  const int32_t mode = ArgInt(1);
  TakeCheckpointWithPicture();  // a save made during this wait comes back to it
  NoteClickWait();
  graphics::Present(graphics::kWindowDC, ProgramCanvases().screen);
  SpeakNewText();
  PageShown();
  // However the wait ends, the next page decides about skipping again.
  struct WaitEnd {
    ~WaitEnd() { ClickWaitEnded(); }
  } const waitEnd;
  // The page is whole now, while the player reads it.
  if (mode == 2 && core::ComfortConfig().clipboard == core::ClipboardUse::EachPage) {
    platform::CopyToClipboard(CurrentPageText());
  }
  uint32_t t = platform::TickCount();
  int64_t f = 0;
  bool closedByMenu = false;
  // Auto-advance ends only a wait that follows text.
  const int characters = LogPageCharacters();
  const uint32_t autoMs = AutoAdvanceMs(characters);
  uint32_t waited = 0, lastTick = t;
  const core::QuickKeyScope quickKeys;
  const core::StepKeyScope stepKeys;
  for (;;) {
    if (core::SkipActive() == 1) break;
    if (core::RightPressed()) {
      const int menu = OpenSystemMenu();
      if (menu == ScreenResult::Closing) return Flow::EndThread;
      if (menu == ScreenResult::Replaced) {
        closedByMenu = true;
        break;
      }
    }
    if (const int quick = ServeQuickSaves(); quick != ScreenResult::GoOn) {
      if (quick == ScreenResult::Closing) return Flow::EndThread;
      closedByMenu = true;
      break;
    }
    const int step = ServeStepKeys();
    if (step == StepResult::Closing) return Flow::EndThread;
    if (step == StepResult::Replaced) {
      closedByMenu = true;
      break;
    }
    if (core::LeftPressed() || core::WheelAdvancePressed() || step == StepResult::Forward) break;
    if (TakeLanguageSwitch()) {
      RestoreIconArea();
      if (!RetypePage()) return Flow::EndThread;
      t = platform::TickCount();
      f = 0;
    }
    uint32_t paused = 0;
    if (!ServeTextLog(&paused)) return Flow::EndThread;
    {
      // The time of the wait that counts for auto-advance leaves out the
      // time the log was open.
      const uint32_t now = platform::TickCount();
      waited += now - lastTick - std::min(paused, now - lastTick);
      lastTick = now;
    }
    if (characters > 0 && core::Comfort().autoAdvance == 1 && waited >= autoMs && !VoicePlaying()) {
      break;
    }
    if (!WaitStep()) return Flow::EndThread;
    const uint32_t now = platform::TickCount();
    // Later than t + intervalMs, on the wrapping 32-bit clock.
    const uint32_t interval = static_cast<uint32_t>(std::max(Live().waitIcon.intervalMs, 0));
    if (now - t > interval) {
      t = now;
      DrawIconFrame(f);
      f += 1;
    }
  }
  RestoreIconArea();
  IconAreaToWindow();
  if (mode == 2) {  // a new page
    LogPageBreak();
    ClearPageStatements();
    state::SceneState& live = Live();
    live.cursorX = live.textLeft;
    live.cursorY = live.textTop;
    graphics::Present(ProgramCanvases().screen, ProgramCanvases().work);
    graphics::Present(graphics::kWindowDC, ProgramCanvases().screen);
    // A save made later shows the cleared page.
    if (ReplayActive() == 0 && !closedByMenu) TakeCheckpointWithPicture();
  }
  return Flow::Next;
}

}  // namespace

int32_t& ReplayActive() { return State().replayActive; }

ScreensAbove& Screens() { return ScriptLayer().modules.screens; }

int ServeTextLog(uint32_t* pausedMs) {
  if (!core::TextLogRequested() || !Screens().textLog) return 1;
  const uint32_t opened = platform::TickCount();
  const int answer = Screens().textLog();
  core::DropSaveBrowserKey();  // pressed over the log
  if (pausedMs) *pausedMs += platform::TickCount() - opened;
  return answer == ScreenResult::Closing ? 0 : 1;
}

int OpenSystemMenu() {
  ClearSteps();  // a step back never crosses a built-in screen
  // The system menu (given the main window) opens here.
  int (*menu)() = Screens().systemMenu;
  const int answer = menu ? menu() : ScreenResult::GoOn;
  core::DropSaveBrowserKey();  // pressed inside the menu
  return answer;
}

std::string_view CurrentFaceName() { return State().faceName; }

void ResetTextCommands() {
  State() = TextState{};
  Screens().systemMenu = nullptr;
  Screens().textLog = nullptr;
}

std::span<const CommandRow> TextCommands() {
  static constexpr CommandRow kRows[] = {
      {10, "CP", 1, Cp},   {11, "CPS", 2, Cps},   {12, "CS", 5, Cs},   {13, "CW", 1, Cw},
      {14, "CPC", 4, Cpc}, {15, "CWAS", 6, Cwas}, {16, "CPL", 6, Cpl},
  };
  return kRows;
}

}  // namespace vok::script

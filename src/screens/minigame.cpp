/*
 * Plays a game of reversi against the computer, with a hidden square that, once played on or
 * turned, gives its neighbours to the mover. ReversiGame redraws the board each pass, takes one
 * side's move, then lets CommentCategory and ShowComment remark on it. The board, the hidden
 * square and its sprung flag are shared state reached through Minigame(); the move search plays on
 * that same board and puts it back. The work canvas keeps the bare board, from which squares are
 * restored before anything is drawn on them again. Results from pauses, comments and the settings
 * screen pass up, so that closing or a replaced state ends the game.
 */
#include "screens/minigame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "archive/image.h"
#include "core/input.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/hot_spots.h"
#include "platform/window.h"
#include "resources/comment_lines.h"
#include "screens/layer_state.h"
#include "screens/settings_screen.h"
#include "script/shown_language.h"
#include "state/store.h"

namespace vok::screens {
namespace {

using graphics::Canvas;
using graphics::ProgramCanvases;
using script::ReversiResult;
using script::ScreenResult;

struct HiddenChoice {
  int x, y;
};
// Coordinates stay within 1 to 6, so the hidden square has all eight neighbours on the board. A
// square listed twice, such as (2, 1) at indexes 2 and 9, can be drawn by either index.
constexpr HiddenChoice kHiddenChoices[kHiddenSquareChoices] = {
    {6, 6}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 2}, {1, 6}, {2, 1}, {2, 6},
    {3, 1}, {3, 6}, {4, 1}, {4, 6}, {5, 1}, {5, 6}, {6, 1}, {6, 2}, {6, 4}, {6, 4}, {6, 5},
};

// Rows are board columns x, entries rows y.
constexpr int kWeights[8][8] = {
    {10, 1, 6, 3, 3, 6, 1, 10}, {1, 2, 4, 4, 4, 4, 2, 1},   {6, 4, 5, 5, 5, 5, 4, 6},
    {3, 4, 5, 0, 0, 5, 4, 3},   {3, 4, 5, 0, 0, 5, 4, 3},   {6, 4, 5, 5, 5, 5, 4, 6},
    {1, 2, 4, 4, 4, 4, 2, 1},   {10, 1, 6, 3, 3, 6, 1, 10},
};

// An edge square next to a corner: its corner K, the square N beyond it,
// the rest R of the edge line (from r0 to r1 along the edge), and its value
// when K and N hold the same colour.
struct EdgeRule {
  int x, y, kx, ky, nx, ny, r0x, r0y, r1x, r1y, same;
};
// In the first row the square is (0, 1): K is the corner (0, 0), N is (0, 2), and R runs from (0,
// 3) to (0, 6). Each square appears once, so SquareWeight can stop at its first match.
constexpr EdgeRule kEdgeRules[8] = {
    {0, 1, 0, 0, 0, 2, 0, 3, 0, 6, 5}, {0, 6, 0, 7, 0, 5, 0, 1, 0, 4, 5},
    {1, 0, 0, 0, 2, 0, 3, 0, 6, 0, 5}, {6, 0, 7, 0, 5, 0, 1, 0, 4, 0, 5},
    {1, 7, 0, 7, 2, 7, 3, 7, 6, 7, 3}, {6, 7, 7, 7, 5, 7, 1, 7, 4, 7, 5},
    {7, 1, 7, 0, 7, 2, 7, 3, 7, 6, 5}, {7, 6, 7, 7, 7, 5, 7, 1, 7, 4, 5},
};

// Comment lines by category (1..7), whether the computer moved, and the
// low bit of the clock.
constexpr int kCommentLineOf[8][2][2] = {
    {{0, 0}, {0, 0}},   {{0, 1}, {23, 22}}, {{2, 3}, {21, 20}},   {{4, 5}, {19, 18}},
    {{6, 7}, {16, 17}}, {{8, 9}, {14, 15}}, {{10, 11}, {24, 25}}, {{12, 13}, {26, 27}},
};

// The full-width space, drawn as nothing.
constexpr uint8_t kFullWidthSpace[2] = {0xA1, 0xA1};

// Counts 0 to 64 in full-width digits of two bytes each: 42 becomes A3 B4 A3 B2. Two digits take
// four of the six bytes, and the cleared rest ends the string.
struct CountTexts {
  char text[65][6];
  CountTexts() {
    std::memset(text, 0, sizeof text);
    for (int n = 0; n <= 64; ++n) {
      char* p = text[n];
      if (n >= 10) {
        *p++ = static_cast<char>(0xA3);
        *p++ = static_cast<char>(0xB0 + n / 10);
      }
      *p++ = static_cast<char>(0xA3);
      *p++ = static_cast<char>(0xB0 + n % 10);
    }
  }
};

bool Inside(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }
int SquareX(int x) { return kBoardLeft + kSquareStep * x; }
int SquareY(int y) { return kBoardTop + kSquareStep * y; }

void RectToWindow(int x, int y, int w, int h) {
  const Canvas& screen = ProgramCanvases().screen;
  platform::BlitToWindow(screen.pixels, screen.stride, screen.height, x, y, w, h, x, y);
}
void SquareToWindow(int x, int y) { RectToWindow(SquareX(x), SquareY(y), kDiscSize, kDiscSize); }

void DrawPiece(int x, int y, int sheetX) {
  graphics::CopySheetRectKeyed(ProgramCanvases().screen, SquareX(x), SquareY(y), kDiscSize,
                               kDiscSize, ProgramCanvases().sheet, sheetX, kDiscSheetY);
}
void DrawDisc(int x, int y, int colour) {
  if (colour == 1 || colour == 2) DrawPiece(x, y, kDiscSheetX[colour]);
}
void RestoreSquare(int x, int y) {
  graphics::CopyRect(ProgramCanvases().screen, SquareX(x), SquareY(y), kDiscSize, kDiscSize,
                     ProgramCanvases().work, SquareX(x), SquareY(y));
}
bool IsHidden(int x, int y) { return Minigame().hiddenX == x && Minigame().hiddenY == y; }

// Four frames on the square, each shown for frameMs, then the mover's disc
// over the last one. false when the program began closing.
bool AnimateSquare(int x, int y, const int (&frames)[4], bool reverse, int frameMs, int mover) {
  // The pieces are drawn with a colour key, so the square is restored before each frame; otherwise
  // the previous frame would show through. Reverse plays the same frames from last to first, which
  // PlayMove uses when colour 1 is the mover.
  for (int f = 0; f < 4; ++f) {
    RestoreSquare(x, y);
    DrawPiece(x, y, frames[reverse ? 3 - f : f]);
    SquareToWindow(x, y);
    if (core::PauseMs(frameMs) == 0) return false;
  }
  DrawDisc(x, y, mover);
  SquareToWindow(x, y);
  return true;
}

int CallSettings() {
  // An empty hook counts as a settings screen that changed nothing.
  SettingsScreenFn fn = ScreensLayer().minigameSettings;
  return fn ? fn(1) : ScreenResult::GoOn;
}

// The pass's picture: the board from the work canvas, every disc, both counts.
void DrawBoard(int player, int computer) {
  Canvas& screen = ProgramCanvases().screen;
  graphics::Present(screen, ProgramCanvases().work);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) DrawDisc(x, y, Square(x, y));
  auto count = [&](int cx, int cy, int colour) {
    graphics::CopyRect(screen, cx, cy, 50, kDiscSize, ProgramCanvases().work, cx, cy);
    graphics::DrawTextLine(screen, cx, cy, graphics::kWhite, DiscCountText(CountDiscs(colour)));
  };
  count(kPlayerCountX, kPlayerCountY, player);
  count(kComputerCountX, kComputerCountY, computer);
  graphics::Present(graphics::kWindowDC, screen);
}

int GameOver(int player, int computer) {
  const int p = CountDiscs(player), c = CountDiscs(computer);
  if (p > c) return ReversiResult::PlayerWins;
  if (c > p) return ReversiResult::ComputerWins;
  return ReversiResult::Draw;
}

// The best reply for the mover by weight alone, first in scan order on ties.
bool BestReply(int mover, int other, int& bx, int& by, int& weight) {
  // The strict comparison below keeps the first of equal weights, scanning x by x and y within it.
  // With no legal move, the outputs stay as they were.
  bool found = false;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      if (CountFlips(x, y, mover, other) <= 0) continue;
      const int w = SquareWeight(x, y, mover, other);
      if (!found || w > weight) {
        found = true;
        weight = w;
        bx = x;
        by = y;
      }
    }
  }
  return found;
}

}  // namespace

MinigameState& Minigame() { return ScreensLayer().minigame; }

void ResetMinigame() {
  MinigameState& s = Minigame();
  // This empties the board altogether; the four starting discs come from ResetBoard, which
  // ReversiGame calls itself.
  std::memset(s.board, 0, sizeof s.board);
  s.hiddenX = s.hiddenY = 0;
  s.hiddenSquareSprung = 0;
  ScreensLayer().minigameSettings = SettingsScreen;
}

SettingsScreenFn& MinigameSettingsScreen() { return ScreensLayer().minigameSettings; }

// The board is stored x by x: (3, 4) is entry 28. There is no range check, so callers test Inside
// first.
int32_t& Square(int x, int y) { return Minigame().board[8 * x + y]; }

void ResetBoard() {
  std::memset(Minigame().board, 0, sizeof Minigame().board);
  Square(3, 3) = 1;
  Square(4, 4) = 1;
  Square(3, 4) = 2;
  Square(4, 3) = 2;
}

int CountDiscs(int colour) {
  int n = 0;
  for (int32_t v : Minigame().board) n += v == colour ? 1 : 0;
  return n;
}

void HiddenSquareChoice(int index, int& x, int& y) {
  const HiddenChoice& c = kHiddenChoices[index % kHiddenSquareChoices];
  x = c.x;
  y = c.y;
}

const char* DiscCountText(int n) {
  static const CountTexts texts;
  if (n < 0 || n > 64) return "";
  return texts.text[n];
}

// A move is legal exactly when this is above 0. In each direction a run of the other colour counts
// only if the mover's disc ends it; an empty square or the board's edge drops the run. At the
// start, colour 2 on (2, 3) passes (3, 3) and meets its own disc on (4, 3), which gives 1.
int CountFlips(int x, int y, int mover, int other) {
  if (!Inside(x, y) || Square(x, y) != 0) return 0;
  int total = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      int run = 0;
      for (int cx = x + dx, cy = y + dy; Inside(cx, cy); cx += dx, cy += dy) {
        const int32_t v = Square(cx, cy);
        if (v == other) {
          ++run;
          continue;
        }
        if (v == mover) total += run;
        break;
      }
    }
  }
  return total;
}

bool AnyLegalMove(int mover, int other) {
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (CountFlips(x, y, mover, other) > 0) return true;
  return false;
}

// Expects a legal move: the mover's disc enters the board only when some line closes. Lines from
// one square share no other square, so flips in one direction can't disturb the next. Without
// animation it changes the board alone, never draws, pauses or springs the hidden square, which
// lets the move search use it. An answer of 0 means the program began closing while a disc was
// turning.
int PlayMove(int x, int y, int mover, int other, bool animated) {
  if (!Inside(x, y)) return 1;
  bool fired = false;
  if (animated) {
    fired = IsHidden(x, y);
    DrawDisc(x, y, mover);
    SquareToWindow(x, y);
  }
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      if (!Inside(x + dx, y + dy) || Square(x + dx, y + dy) != other) continue;
      int run = 0;
      int cx = x + dx, cy = y + dy;
      while (Inside(cx, cy) && Square(cx, cy) == other) {
        ++run;
        cx += dx;
        cy += dy;
      }
      if (!Inside(cx, cy) || Square(cx, cy) != mover) continue;
      Square(x, y) = mover;
      for (int k = 1; k <= run; ++k) {
        const int tx = x + k * dx, ty = y + k * dy;
        Square(tx, ty) = mover;
        if (!animated) continue;
        if (core::PauseMs(100) == 0) return 0;
        if (IsHidden(tx, ty)) fired = true;
        if (!AnimateSquare(tx, ty, kTurnFrameSheetX, mover == 1, 30, mover)) return 0;
      }
    }
  }
  MinigameState& s = Minigame();
  // Waits until all lines are turned, so that the claimed neighbours can't alter which discs this
  // move flips. The flag stays set for CommentCategory, which clears it.
  if (s.hiddenSquareSprung == 0 && fired) {
    s.hiddenSquareSprung = 1;
    ClaimNeighbours(s.hiddenX, s.hiddenY, mover);
  }
  return 1;
}

int ClaimNeighbours(int x, int y, int mover) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int nx = x + dx, ny = y + dy;
      if (!Inside(nx, ny)) continue;
      // Empty squares and discs of either colour all become the mover's. The board is changed
      // before the pause, so a stop halfway keeps the squares claimed so far.
      Square(nx, ny) = mover;
      if (core::PauseMs(100) == 0) return 0;
      if (!AnimateSquare(nx, ny, kHiddenFrameSheetX, false, 60, mover)) return 0;
    }
  }
  return 1;
}

int SquareWeight(int x, int y, int mover, int other) {
  if (!Inside(x, y)) return 0;
  for (const EdgeRule& e : kEdgeRules) {
    if (e.x != x || e.y != y) continue;
    const int32_t k = Square(e.kx, e.ky), n = Square(e.nx, e.ny);
    if ((k == mover && n == mover) || (k == other && n == other)) return e.same;
    // The mover has the corner but the other colour holds N. If the mover also has the whole rest
    // of the edge, the square is worth 3 instead of the table's 1. For (0, 1) that means (0, 3) to
    // (0, 6); one square missing falls back to the table.
    if (k == mover && n == other) {
      const int sx = e.r1x > e.r0x ? 1 : (e.r1x < e.r0x ? -1 : 0);
      const int sy = e.r1y > e.r0y ? 1 : (e.r1y < e.r0y ? -1 : 0);
      bool all = true;
      for (int cx = e.r0x, cy = e.r0y;; cx += sx, cy += sy) {
        if (Square(cx, cy) != mover) all = false;
        if (cx == e.r1x && cy == e.r1y) break;
      }
      if (all) return 3;
    }
    break;
  }
  return kWeights[x][y];
}

// The order decides: a sprung hidden square comes before a corner, and a corner before the lead.
// Reading the flag clears it, so call this once per move. In ReversiGame `a` is the side that did
// not just move: with 20 discs against 14 the difference is 6, category 2. The limits belong to
// the better category for `a`, so -5 still gives 3 and -15 gives 4.
int CommentCategory(int a, int b, int x, int y, int moves) {
  MinigameState& s = Minigame();
  if (s.hiddenSquareSprung == 1) {
    s.hiddenSquareSprung = 0;
    return 7;
  }
  if ((x == 0 || x == 7) && (y == 0 || y == 7)) return 6;
  if (moves <= 10) return 0;
  const int d = CountDiscs(a) - CountDiscs(b);
  if (d >= 15) return 1;
  if (d >= 5) return 2;
  if (d >= -5) return 3;
  if (d >= -15) return 4;
  return 5;
}

// Scores each legal move as ten times its weight, then follows one line of play for `depth`
// rounds, both sides taking their heaviest square. The player's weight is subtracted and the
// computer's added; a side that must pass costs it 10 points. A corner at depth 1, answered by
// weight 6 and followed by weight 5, scores 100 - 6 + 5 = 99. Depth 0 compares weights alone.
bool ChooseComputerMove(int depth, int computer, int player, int& bestX, int& bestY) {
  MinigameState& s = Minigame();
  int32_t copy[64];
  std::memcpy(copy, s.board, sizeof copy);
  bool found = false;
  int best = 0;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      if (CountFlips(x, y, computer, player) <= 0) continue;
      int score = 10 * SquareWeight(x, y, computer, player);
      PlayMove(x, y, computer, player, false);
      for (int d = 0; d < depth; ++d) {
        int rx = 0, ry = 0, w = 0;
        if (!BestReply(player, computer, rx, ry, w)) {
          score += 10;
        } else {
          score -= w;
          PlayMove(rx, ry, player, computer, false);
        }
        if (!BestReply(computer, player, rx, ry, w)) {
          score -= 10;
        } else {
          score += w;
          PlayMove(rx, ry, computer, player, false);
        }
      }
      if (!found || score > best) {
        found = true;
        best = score;
        bestX = x;
        bestY = y;
      }
      // The trial moves were played on the real board, so it must be put back before the next
      // candidate is tested, and before the caller plays the chosen move.
      std::memcpy(s.board, copy, sizeof copy);
    }
  }
  return found;
}

int ShowComment(int category, int afterComputer) {
  if (category == 0) return ScreenResult::GoOn;
  if (category != 6 && category != 7 && (platform::TickCount() & 1u) != 0)
    return ScreenResult::GoOn;
  int lineNumber = category;
  if (category >= 1 && category <= 7) {
    lineNumber = kCommentLineOf[category][afterComputer != 0 ? 1 : 0][platform::TickCount() & 1u];
  }
  if (lineNumber < 0 || lineNumber >= resources::kCommentLineCount) return ScreenResult::GoOn;
  // With no move left for either colour the game is over, and the result follows without a remark.
  if (!AnyLegalMove(1, 2) && !AnyLegalMove(2, 1)) return ScreenResult::GoOn;

  const state::SceneState& live = state::Store().live;
  const int32_t textDelay = state::Store().systemData.TextDelay;
  Canvas& screen = ProgramCanvases().screen;
  char context[16];
  std::snprintf(context, sizeof context, "COMMENT%02d", lineNumber);
  char shown[resources::kCommentLineBytes] = {};
  const std::string text = script::ShownSettingText(context, resources::CommentLine(lineNumber),
                                                    resources::kCommentLineBytes - 1);
  std::memcpy(shown, text.data(), std::min(text.size(), sizeof shown - 1));
  const char* line = shown;
  // The line's 100 bytes always end in a NUL; nothing past them is read.
  auto byteAt = [line](int i) -> uint8_t {
    return i < resources::kCommentLineBytes ? static_cast<uint8_t>(line[i]) : 0;
  };
  int x = live.cursorX, y = live.cursorY;
  bool fast = false;
  for (int i = 0; i < 4096;) {
    if (core::LeftPressed() == 1 || core::RightPressed() == 1) fast = true;
    const uint8_t b = byteAt(i);
    const bool end = b == 0;
    // The end takes no character but still goes through the pause below, so the last glyph gets
    // its delay too.
    if (end) {
    } else if (b == '\n') {
      i += 1;
    } else if (b == '\r') {
      y += live.lineStep;
      x = live.textLeft;
      i += 1;
    } else {
      // Text is taken two bytes at a time, so apart from the line breaks each character must be a
      // two-byte one.
      const char ch[2] = {static_cast<char>(b), static_cast<char>(byteAt(i + 1))};
      i += 2;
      if (!(static_cast<uint8_t>(ch[0]) == kFullWidthSpace[0] &&
            static_cast<uint8_t>(ch[1]) == kFullWidthSpace[1])) {
        graphics::DrawGlyph(screen, x, y, live.fontDescent, live.fontHeight, graphics::kWhite,
                            std::string_view(ch, 2), screen.pixels);
        // With a delay each glyph goes to the window as it is drawn; without one the whole line is
        // shown at once after the loop.
        if (textDelay != 0) RectToWindow(x, y, live.charStep, live.fontHeight);
      }
      x += live.charStep;
    }
    if (!fast && core::SkipActive() != 1) {
      if (core::PauseMs(textDelay) == 0) return ScreenResult::Closing;
    }
    if (end) break;
  }
  if (textDelay == 0) graphics::Present(graphics::kWindowDC, screen);

  const state::WaitIcon& icon = live.waitIcon;
  uint32_t t = platform::TickCount();
  int64_t f = 0;
  for (;;) {
    if (core::SkipActive() == 1) break;
    if (core::LeftPressed() == 1) break;
    if (core::RightPressed() == 1) {
      const int r = CallSettings();
      if (r == ScreenResult::Closing) return ScreenResult::Closing;
      if (r == ScreenResult::Replaced) return ScreenResult::Replaced;
    }
    core::SkipActive();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return ScreenResult::Closing;
    const uint32_t now = platform::TickCount();
    const uint32_t interval = static_cast<uint32_t>(icon.intervalMs < 0 ? 0 : icon.intervalMs);
    // The unsigned difference stays right when the tick count wraps around.
    if (now - t > interval) {
      t = now;
      graphics::CopyRect(screen, x, y, icon.width, icon.height, ProgramCanvases().work, x, y);
      // Without frames (no click-wait icon set up yet) there is no icon to show.
      if (icon.frames != 0) {
        const int64_t frame = f % icon.frames;
        const int64_t sheetX = static_cast<int64_t>(icon.sheetX) + frame * icon.width;
        // Keeps the value well inside the range of int before the cast.
        if (sheetX >= -1000000 && sheetX <= 1000000) {
          graphics::CopySheetRectKeyed(screen, x, y, icon.width, icon.height,
                                       ProgramCanvases().sheet, static_cast<int>(sheetX),
                                       icon.sheetY);
        }
      }
      RectToWindow(x, y, icon.width, icon.height);
      f += 1;
    }
  }
  // Takes the icon away; the text itself stays until the next DrawBoard copies the bare board over
  // it.
  graphics::CopyRect(screen, x, y, icon.width, icon.height, ProgramCanvases().work, x, y);
  RectToWindow(x, y, icon.width, icon.height);
  return ScreenResult::GoOn;
}

int ReversiGame(int depth, int humanFirst) {
  MinigameState& s = Minigame();
  HiddenSquareChoice(static_cast<int>(platform::TickCount() % kHiddenSquareChoices), s.hiddenX,
                     s.hiddenY);
  ResetBoard();
  graphics::Canvases& c = ProgramCanvases();
  archive::LoadImageToCanvas("mg3_bg", c.background);
  graphics::Present(c.work, c.background);
  graphics::Present(c.screen, c.work);
  graphics::Present(graphics::kWindowDC, c.screen);

  // Colour 2 opens the game, so the human gets it when going first and the computer otherwise; 3 -
  // player is the other colour.
  const int player = humanFirst == 1 ? 2 : 1;
  const int computer = 3 - player;
  bool playerToMove = player == 2;
  int moves = 0;
  std::vector<platform::HotSpot> squares;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) squares.push_back({SquareX(x), SquareY(y), 31, 31});
  }
  const platform::HotSpotScope spots(squares);

  for (;;) {
    DrawBoard(player, computer);
    if (playerToMove) {
      // When neither side can move the game ends here. Otherwise the player passes, and the scan
      // below finds no legal square, so nothing is played in this pass.
      if (!AnyLegalMove(player, computer)) {
        if (!AnyLegalMove(computer, player)) return GameOver(player, computer);
        const int r = ShowComment(31, 0);
        if (r == ScreenResult::Closing) return ReversiResult::ClosingInComment;
        if (r == ScreenResult::Replaced) return ReversiResult::Abandoned;
        playerToMove = false;
        moves += 1;
      }
      bool moved = false;
      for (int x = 0; x < 8 && !moved; ++x) {
        for (int y = 0; y < 8 && !moved; ++y) {
          if (core::LeftPressedIn(SquareX(x), SquareY(y), SquareX(x) + 31, SquareY(y) + 31) != 1)
            continue;
          if (CountFlips(x, y, player, computer) <= 0) continue;
          if (PlayMove(x, y, player, computer, true) == 0) return ReversiResult::ClosingInMove;
          // `moves` is still the count before this move, and passes are counted in it. Remarks on
          // the lead therefore begin with the twelfth turn, when it is 11.
          const int r = ShowComment(CommentCategory(computer, player, x, y, moves), 0);
          if (r == ScreenResult::Closing) return ReversiResult::ClosingInComment;
          if (r == ScreenResult::Replaced) return ReversiResult::Abandoned;
          playerToMove = false;
          moves += 1;
          moved = true;
        }
      }
      if (core::RightPressed() == 1) {
        const int r = CallSettings();
        if (r == ScreenResult::Closing) return ReversiResult::ClosingInComment;
        if (r == ScreenResult::Replaced) return ReversiResult::Abandoned;
      }
    } else {
      int mx = 0, my = 0;
      if (!ChooseComputerMove(depth, computer, player, mx, my)) {
        if (!AnyLegalMove(player, computer)) return GameOver(player, computer);
        const int r = ShowComment(30, 0);
        if (r == ScreenResult::Closing) return ReversiResult::ClosingInComment;
        if (r == ScreenResult::Replaced) return ReversiResult::Abandoned;
      } else if (PlayMove(mx, my, computer, player, true) == 1) {
        const int r = ShowComment(CommentCategory(player, computer, mx, my, moves), 1);
        if (r == ScreenResult::Closing) return ReversiResult::ClosingInComment;
        if (r == ScreenResult::Replaced) return ReversiResult::Abandoned;
      }
      playerToMove = true;
      moves += 1;
    }
    core::SkipActive();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return ReversiResult::Abandoned;
  }
}

}  // namespace vok::screens

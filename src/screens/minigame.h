// The minigame: Reversi on an 8x8 board between the player and the
// computer, who plays one of the story's characters and comments on the
// game in the message window. One call of ReversiGame is one game, run on
// the script thread.
//
// The board is 64 words, word 8x + y for column x and row y (0 at the top
// left); 0 is empty, 1 or 2 a disc of that colour. Colour 2 always moves
// first. Each game hides one square: when a shown move puts or turns a
// disc on it, its eight neighbours all take the mover's colour.
#pragma once
#include <cstdint>

#include "screens/sheet_layout.h"
#include "script/screen_result.h"

namespace vok::screens {

inline constexpr int kBoardLeft = 197;
inline constexpr int kBoardTop = 56;
inline constexpr int kSquareStep = 31;
inline constexpr int kDiscSize = 30;
// The row of SheetCanvas that holds the discs and their animation frames.
inline constexpr int kDiscSheetY = sheet::kReversiDisc1.sheetY;
inline constexpr int kDiscSheetX[3] = {0, sheet::kReversiDisc1.sheetX,
                                       sheet::kReversiDisc2.sheetX};  // by colour
inline constexpr int kTurnFrameSheetX[4] = {
    sheet::kReversiTurnFrames[0].sheetX, sheet::kReversiTurnFrames[1].sheetX,
    sheet::kReversiTurnFrames[2].sheetX, sheet::kReversiTurnFrames[3].sheetX};
inline constexpr int kHiddenFrameSheetX[4] = {
    sheet::kReversiHiddenFrames[0].sheetX, sheet::kReversiHiddenFrames[1].sheetX,
    sheet::kReversiHiddenFrames[2].sheetX, sheet::kReversiHiddenFrames[3].sheetX};
static_assert(sheet::kReversiDisc1.width == kDiscSize && sheet::kReversiDisc1.height == kDiscSize);
static_assert(sheet::kReversiDisc2.sheetY == kDiscSheetY &&
              sheet::kReversiTurnFrames[0].sheetY == kDiscSheetY &&
              sheet::kReversiHiddenFrames[0].sheetY == kDiscSheetY);
// Where the disc counts are written (50x30 each).
inline constexpr int kPlayerCountX = 554, kPlayerCountY = 117;
inline constexpr int kComputerCountX = 554, kComputerCountY = 84;
inline constexpr int kHiddenSquareChoices = 22;

struct MinigameState {
  int32_t board[64];
  int32_t hiddenX = 0, hiddenY = 0;
  // Set when the hidden square fires, cleared by the next CommentCategory;
  // outlives a game.
  int32_t hiddenSquareSprung = 0;
};
MinigameState& Minigame();
// Test hook: board empty, hidden square (0, 0), flag 0.
void ResetMinigame();

// The square's word, by column and row (both 0..7).
int32_t& Square(int x, int y);
// Clears the board and sets the four starting discs.
void ResetBoard();
int CountDiscs(int colour);
// Entry `index` (0..21) of the table the hidden square is chosen from.
void HiddenSquareChoice(int index, int& x, int& y);
// The count text of n discs (0..64): n in full-width digits, 6 bytes
// padded with NUL.
const char* DiscCountText(int n);

// The discs of `other` that a disc of `mover` on (x, y) would turn; 0 when
// the square is occupied or nothing turns.
int CountFlips(int x, int y, int mover, int other);
// 1 when some square is legal for the colour.
bool AnyLegalMove(int mover, int other);
// Places the disc and turns every closed run. Animated, the turning is
// shown square by square and the hidden square may fire. 1; 0 when the
// program began closing during the animation.
int PlayMove(int x, int y, int mover, int other, bool animated);
// The hidden square's eight neighbours take the mover's colour, shown one
// by one. 1; 0 when the program began closing.
int ClaimNeighbours(int x, int y, int mover);
// The computer's value of the square for `mover`, 0 to 10.
int SquareWeight(int x, int y, int mover, int other);
// 0 to 7: which kind of comment a move deserves. Clears a sprung hidden
// square (and answers 7).
int CommentCategory(int a, int b, int x, int y, int moves);
// The computer's choice for colour C against P, looking `depth` reply
// pairs ahead; the board is left as it was. false when no square is legal.
bool ChooseComputerMove(int depth, int computer, int player, int& x, int& y);
// Types the comment of the category and waits for a click. A ScreenResult:
// GoOn when done or nothing was said; Closing when the program is closing
// or the settings screen answered Closing; Replaced when the settings
// screen answered Replaced.
int ShowComment(int category, int afterComputer);

// A ReversiResult: PlayerWins, ComputerWins or Draw; Abandoned when the
// settings screen was left by its return-to-start button or the program
// began closing at the end of a pass; ClosingInComment when a comment or
// the settings screen ended for the closing program; ClosingInMove when it
// began closing during the animation of the player's move.
int ReversiGame(int depth, int humanFirst);

// The settings screen that a right press opens (called with 1: the
// return-to-start button is offered): SettingsScreen, unless a test stands
// in for it (ResetMinigame puts SettingsScreen back). It answers a
// ScreenResult: Closing (closing or no memory), Replaced (return to start)
// or GoOn (closed; it has put the picture back). Null: the press is
// consumed and the game goes on.
using SettingsScreenFn = int (*)(int mode);
SettingsScreenFn& MinigameSettingsScreen();

}  // namespace vok::screens

// The board rules and the computer's choice on boards given by the tests;
// nothing here is drawn (moves are not animated).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screens/minigame.h"

namespace vok::screens {
namespace {

// Eight rows, top first, a character per column: '.' empty, '1', '2'.
using Rows = std::array<const char*, 8>;

// Resets the whole game state before filling the board, so hidden square settings must be made
// after this call.
void SetBoard(const Rows& rows) {
  ResetMinigame();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const char c = rows[y][x];
      // Any character but '1' and '2' leaves the square empty, which lets a case mark the tried
      // square with 'x'. Rows are indexed [y][x], while Square takes x first.
      Square(x, y) = c == '1' ? 1 : c == '2' ? 2 : 0;
    }
  }
}

std::string BoardText() {
  std::string s;
  for (int y = 0; y < 8; ++y) {
    // The disc value indexes the three-character string, so it must be 0, 1 or 2.
    for (int x = 0; x < 8; ++x) s += ".12"[Square(x, y)];
    s += '\n';
  }
  return s;
}

// Joins rows into the form BoardText gives, so a failed comparison prints two readable boards. An
// 'x' stays an 'x' here, so such rows would not match BoardText.
std::string Text(const Rows& rows) {
  std::string s;
  for (const char* r : rows) s += std::string(r) + '\n';
  return s;
}

TEST(ReversiRules, StartingPositionAndLegalSquares) {
  ResetMinigame();
  ResetBoard();
  EXPECT_EQ(BoardText(), Text({"........", "........", "........", "...12...", "...21...",
                               "........", "........", "........"}));
  EXPECT_EQ(CountDiscs(1), 2);
  EXPECT_EQ(CountDiscs(2), 2);
  std::string legal2, legal1;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      // A square is legal when it turns at least one disc. For colour 2, (2,3) is legal because
      // the 1 on (3,3) is closed by the 2 on (4,3).
      if (CountFlips(x, y, 2, 1) > 0) legal2 += std::to_string(x) + std::to_string(y) + " ";
      if (CountFlips(x, y, 1, 2) > 0) legal1 += std::to_string(x) + std::to_string(y) + " ";
    }
  // Each pair is x then y; x is the outer loop, so the list ascends by column.
  EXPECT_EQ(legal2, "23 32 45 54 ");
  EXPECT_EQ(legal1, "24 35 42 53 ");
}

TEST(ReversiRules, CountFlipsOnGivenBoards) {
  struct Case {
    // Row 0 is the top. The mover is counted as if playing on (x, y), and what names the case when
    // it fails.
    Rows rows;
    int x, y, mover, flips;
    const char* what;
  };
  const Case cases[] = {
      {{"........", ".222222.", ".2....2.", ".2.1..2.", ".2....2.", ".2....2.", ".222222.",
        "......21"},
       0,
       0,
       1,
       0,
       "a run closed by nothing: no flips"},
      {{"1.......", ".2......", "..2.....", "........", "........", "........", "........",
        "........"},
       3,
       3,
       1,
       2,
       "a diagonal run closed by the far disc"},
      {{"........", "........", "........", "...1....", "...2....", "...2....", "...2....",
        "...x...."},
       3,
       7,
       1,
       3,
       "a vertical run from the bottom edge"},
      {{"12221...", "2.......", "2.......", "1.......", "........", "........", "........",
        "........"},
       0,
       0,
       1,
       0,
       "an occupied square turns nothing"},
      {{".2221...", "2.......", "2.......", "1.......", "........", "........", "........",
        "........"},
       0,
       0,
       1,
       5,
       "two directions add up"},
      {{".1222...", "........", "........", "........", "........", "........", "........",
        "........"},
       0,
       0,
       1,
       0,
       "the mover's own disc right next to the square"},
      {{".2222222", "........", "........", "........", "........", "........", "........",
        "........"},
       0,
       0,
       1,
       0,
       "a run that reaches the edge"},
      {{"........", ".....1..", "..212...", "..2.2...", "..222...", "........", "........",
        "........"},
       3,
       3,
       1,
       1,
       "one closed run among eight"},
      {{"1.1.1...", ".222....", "12.21...", ".222....", "1.1.1...", "........", "........",
        "........"},
       2,
       2,
       1,
       8,
       "all eight directions"},
  };
  for (const Case& c : cases) {
    SetBoard(c.rows);  // x marks the square tried
    // 3 - mover is the other colour. In the case of two directions, the row closes three discs and
    // the column two, giving 5.
    EXPECT_EQ(CountFlips(c.x, c.y, c.mover, 3 - c.mover), c.flips) << c.what;
  }
  SetBoard({"........", "........", "........", "........", "........", "........", "........",
            "........"});
  // Coordinates just off either side must count as no flips, so callers may try them without a
  // bounds check.
  EXPECT_EQ(CountFlips(-1, 0, 1, 2), 0);
  EXPECT_EQ(CountFlips(8, 0, 1, 2), 0);
  EXPECT_FALSE(AnyLegalMove(1, 2));
}

TEST(ReversiRules, PlayMoveTurnsOnlyClosedRuns) {
  SetBoard({"1.1.1...", ".222....", "12.21.2.", ".22.....", "1.2.2...", "........", "........",
            "........"});
  // Six runs are closed by a disc of 1; the run down, (2,3) and (2,4), ends
  // on an empty square and stays; down-right starts on an empty square.
  EXPECT_EQ(PlayMove(2, 2, 1, 2, false), 1);
  // Compares the whole board, so one disc turned too many, or the mover's own disc missing on
  // (2,2), would show.
  EXPECT_EQ(BoardText(), Text({"1.1.1...", ".111....", "11111.2.", ".12.....", "1.2.2...",
                               "........", "........", "........"}));
  EXPECT_EQ(Minigame().hiddenSquareSprung, 0);
}

TEST(ReversiRules, MovesNotShownNeverFireTheHiddenSquare) {
  SetBoard({"........", ".1......", "..2.....", "........", "........", "........", "........",
            "........"});
  // Puts the hidden square under the one disc that this move turns. The disc must change colour,
  // yet the flag must stay 0 because the move is played with the last argument false.
  Minigame().hiddenX = 1;
  Minigame().hiddenY = 1;
  EXPECT_EQ(PlayMove(0, 0, 2, 1, false), 1);
  EXPECT_EQ(Square(1, 1), 2);
  // A direction without a disc to turn must leave its empty squares alone.
  EXPECT_EQ(Square(0, 1), 0);
  EXPECT_EQ(Minigame().hiddenSquareSprung, 0);
}

TEST(ReversiRules, SquareWeightTableAndEdgeSquares) {
  ResetMinigame();
  ResetBoard();
  // The weight does not ask whether the move is legal: in the opening a corner turns nothing and
  // still gives 10.
  EXPECT_EQ(SquareWeight(0, 0, 1, 2), 10);
  EXPECT_EQ(SquareWeight(7, 7, 2, 1), 10);
  EXPECT_EQ(SquareWeight(2, 3, 2, 1), 5);
  EXPECT_EQ(SquareWeight(1, 1, 2, 1), 2);
  EXPECT_EQ(SquareWeight(2, 0, 2, 1), 6);
  EXPECT_EQ(SquareWeight(3, 0, 2, 1), 3);
  EXPECT_EQ(SquareWeight(3, 3, 2, 1), 0);
  // These cases cover squares next to a corner along an edge. K is that corner, N the neighbour on
  // the other side, and R the four squares beyond N, short of the far corner. For (0,1) they are
  // (0,0), (0,2) and (0,3) to (0,6).
  struct Case {
    Rows rows;
    int x, y, mover, weight;
    const char* what;
  };
  // K and N of one colour, whichever it is, give 5, except on (1,7), where they give 3. K the
  // mover's with N the other's gives 3 if R is all the mover's, otherwise 1. An empty corner, or K
  // the other's with N the mover's, gives 1. For (1,0) on "2.122221" with mover 2, K is 2, N is 1
  // and R is 2222, so the weight is 3.
  const Case cases[] = {
      {{"1.......", "........", "1.......", "........", "........", "........", "........",
        "........"},
       0,
       1,
       1,
       5,
       "K and N the mover's"},
      {{"2.......", "........", "2.......", "........", "........", "........", "........",
        "........"},
       0,
       1,
       1,
       5,
       "K and N the other's"},
      {{"1.......", "........", "2.......", "1.......", "1.......", "1.......", "1.......",
        "........"},
       0,
       1,
       1,
       3,
       "K mover, N other, R all mover"},
      {{"1.......", "........", "2.......", "1.......", "1.......", "........", "1.......",
        "........"},
       0,
       1,
       1,
       1,
       "K mover, N other, R with a gap"},
      {{"2.......", "........", "1.......", "........", "........", "........", "........",
        "........"},
       0,
       1,
       1,
       1,
       "K other, N mover"},
      {{"........", "........", "1.......", "........", "........", "........", "........",
        "........"},
       0,
       1,
       1,
       1,
       "an empty corner"},
      {{"........", "........", "........", "........", "........", "........", "........",
        "1.1....."},
       1,
       7,
       1,
       3,
       "(1,7) gives 3 for K and N alike"},
      {{"........", "........", "........", "........", "........", "........", "........",
        "2.1....."},
       1,
       7,
       1,
       1,
       "(1,7) with K other, N mover"},
      {{"........", "........", "........", "........", "........", "........", "........",
        ".....2.2"},
       6,
       7,
       1,
       5,
       "(6,7) both the other's"},
      {{"2.1111..", "........", "........", "........", "........", "........", "........",
        "........"},
       1,
       0,
       2,
       1,
       "(1,0): N (2,0) is the other's but R (3,0)-(6,0) is not all the mover's"},
      {{"2.122221", "........", "........", "........", "........", "........", "........",
        "........"},
       1,
       0,
       2,
       3,
       "(1,0): R (3,0)-(6,0) all the mover's"},
      {{"..22221.", "........", "........", "........", "........", "........", "........",
        "........"},
       6,
       0,
       1,
       1,
       "(6,0): K (7,0) empty"},
      {{".2222.11", "........", "........", "........", "........", "........", "........",
        "........"},
       6,
       0,
       2,
       1,
       "(6,0): K other"},
      {{".22221.2", "........", "........", "........", "........", "........", "........",
        "........"},
       6,
       0,
       2,
       3,
       "(6,0): R (1,0)-(4,0) all the mover's"},
      {{"........", "........", ".......1", "........", "........", "........", "........",
        "........"},
       7,
       1,
       1,
       1,
       "(7,1): empty corner"},
      {{".......1", "........", ".......1", "........", "........", "........", "........",
        "........"},
       7,
       1,
       1,
       5,
       "(7,1): K and N the mover's"},
      {{"........", "........", "........", "........", "........", ".......2", "........",
        ".......2"},
       7,
       6,
       1,
       5,
       "(7,6): K and N the other's"},
      {{"........", "1.......", "1.......", "1.......", "1.......", "2.......", "........",
        "1......."},
       0,
       6,
       1,
       3,
       "(0,6): R (0,1)-(0,4)"},
  };
  for (const Case& c : cases) {
    SetBoard(c.rows);
    EXPECT_EQ(SquareWeight(c.x, c.y, c.mover, 3 - c.mover), c.weight) << c.what;
  }
}

TEST(ReversiRules, CommentCategory) {
  ResetMinigame();
  ResetBoard();
  // Opening moves: nothing to say, unless a corner or the hidden square.
  EXPECT_EQ(CommentCategory(1, 2, 2, 3, 0), 0);
  // Move count 10 is the last one without a remark about the score; the cases below use 11.
  EXPECT_EQ(CommentCategory(1, 2, 2, 3, 10), 0);
  // A corner gives 6 at any move count, so it is tested before the opening rule.
  EXPECT_EQ(CommentCategory(1, 2, 0, 0, 0), 6);
  EXPECT_EQ(CommentCategory(1, 2, 7, 0, 3), 6);
  EXPECT_EQ(CommentCategory(1, 2, 0, 7, 30), 6);
  EXPECT_EQ(CommentCategory(1, 2, 7, 7, 30), 6);
  EXPECT_EQ(CommentCategory(1, 2, 7, 3, 0), 0);
  Minigame().hiddenSquareSprung = 1;
  // The sprung hidden square outranks even a corner. Reporting it clears the flag, so the same
  // call gives 6 the next time.
  EXPECT_EQ(CommentCategory(1, 2, 0, 0, 0), 7);
  EXPECT_EQ(Minigame().hiddenSquareSprung, 0);
  EXPECT_EQ(CommentCategory(1, 2, 0, 0, 0), 6);

  // The difference a - b in discs, from the eleventh move or pass on.
  struct Case {
    int a, b, category;
  };
  // The cases sit on the borders of the ranges: 15 and up gives 1, 5 to 14 gives 2, -5 to 4 gives
  // 3, -15 to -6 gives 4, and -16 or less gives 5.
  const Case cases[] = {{15, 0, 1}, {14, 0, 2}, {5, 0, 2},  {4, 0, 3},  {0, 5, 3}, {0, 0, 3},
                        {0, 6, 4},  {0, 15, 4}, {0, 16, 5}, {0, 40, 5}, {40, 0, 1}};
  for (const Case& c : cases) {
    ResetMinigame();
    int k = 0;
    // k runs on through the second loop, so the colours fill separate squares and a + b must not
    // exceed the 64 on the board. Only the counts matter here, not a position that play could
    // reach.
    for (int i = 0; i < c.a; ++i, ++k) Minigame().board[k] = 1;
    for (int i = 0; i < c.b; ++i, ++k) Minigame().board[k] = 2;
    // (3,3) is no corner and the flag is clear after the reset, so neither 6 nor 7 can hide the
    // score category.
    EXPECT_EQ(CommentCategory(1, 2, 3, 3, 11), c.category) << c.a << " vs " << c.b;
  }
}

TEST(ReversiRules, ComputerOpeningAtDepthZeroTakesTheFirstOfFourEqualSquares) {
  ResetMinigame();
  ResetBoard();
  int x = -1, y = -1;
  // Of the four legal squares the first found wins a tie. The scan goes down each column in turn:
  // (2,3) comes before (3,2), which a scan by rows would meet first.
  ASSERT_TRUE(ChooseComputerMove(0, 2, 1, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  // The search leaves the board as it was.
  EXPECT_EQ(BoardText(), Text({"........", "........", "........", "...12...", "...21...",
                               "........", "........", "........"}));
  ASSERT_TRUE(ChooseComputerMove(0, 1, 2, x, y));  // colour 1: (2,4) (3,5) (4,2) (5,3)
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 4);
}

TEST(ReversiRules, LookAheadChangesTheChoice) {
  // Colour 2 to move. Scores, 10 x weight then reply pairs:
  //   depth 0: (2,1) 40, (2,4) 50, (2,5) 50, (3,0) 30, (4,0) 30, (4,2) 50, (4,6) 40, (5,5) 50
  //   depth 1: ... (2,4) 50, (4,2) 51, (5,5) 51 -> (4,2), first of the tie
  //   depth 2: ... (2,4) 49, (4,2) 50, (5,5) 51 -> (5,5)
  const Rows rows = {"........", ".2.1....", "..21....", "...22...",
                     "...12...", "...21...", "..2..1..", "........"};
  struct Case {
    int depth, x, y;
  };
  // A negative depth acts like 0. At depth 1, (4,2) and (5,5) tie at 51 and the smaller x wins;
  // the second reply pair lowers (4,2) to 50, so (5,5) wins at depth 2.
  for (const Case& c : {Case{0, 2, 4}, Case{-3, 2, 4}, Case{1, 4, 2}, Case{2, 5, 5}}) {
    SetBoard(rows);
    int x = -1, y = -1;
    ASSERT_TRUE(ChooseComputerMove(c.depth, 2, 1, x, y)) << c.depth;
    EXPECT_EQ(x, c.x) << "depth " << c.depth;
    EXPECT_EQ(y, c.y) << "depth " << c.depth;
    // The search tries moves on the real board, so it must undo each of them before it returns.
    EXPECT_EQ(BoardText(), Text(rows));
  }
}

TEST(ReversiRules, SearchWithoutRepliesAndWithoutMoves) {
  // Colour 2 can only take (0,2); afterwards nobody can move, and the reply
  // pairs find nothing to play.
  SetBoard({"2.......", "1.......", "........", "........", "........", "........", "........",
            "........"});
  int x = -1, y = -1;
  // Depth 3 asks for more reply pairs than can be played; the search must stop there and still
  // return the one legal move, (0,2), which turns (0,1).
  ASSERT_TRUE(ChooseComputerMove(3, 2, 1, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 2);
  SetBoard({"2.......", "........", "........", "........", "........", "........", "........",
            "........"});
  // A lone disc has nothing to turn, so the result is false and x and y must not be used as a
  // move.
  EXPECT_FALSE(ChooseComputerMove(3, 2, 1, x, y));
}

TEST(ReversiRules, DiscCountTexts) {
  // Each digit takes two bytes, A3 and then B0 plus the digit, so 64 becomes A3 B6 A3 B4. There is
  // no leading zero below 10.
  EXPECT_EQ(std::string(DiscCountText(0)), "\xA3\xB0");
  EXPECT_EQ(std::string(DiscCountText(7)), "\xA3\xB7");
  EXPECT_EQ(std::string(DiscCountText(10)), "\xA3\xB1\xA3\xB0");
  EXPECT_EQ(std::string(DiscCountText(64)), "\xA3\xB6\xA3\xB4");
  // Counts outside 0 to 64 give an empty text rather than an out-of-range read.
  EXPECT_EQ(std::string(DiscCountText(65)), "");
  EXPECT_EQ(std::string(DiscCountText(-1)), "");
  // Requires storage of at least six bytes for each count, with the last one zero, although two
  // digits and their end need only five.
  for (int n = 0; n <= 64; ++n) EXPECT_EQ(DiscCountText(n)[5], 0) << n;
}

TEST(ReversiRules, HiddenSquareChoices) {
  const int expected[22][2] = {{6, 6}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 2},
                               {1, 6}, {2, 1}, {2, 6}, {3, 1}, {3, 6}, {4, 1}, {4, 6}, {5, 1},
                               {5, 6}, {6, 1}, {6, 2}, {6, 4}, {6, 4}, {6, 5}};
  // Checks each index from 0 to 21. Repeated squares are part of the expected table: 19 and 20
  // both give (6,4). Coordinates stay within 1 to 6, so the hidden square never lies on the edge.
  for (int i = 0; i < 22; ++i) {
    int x = -1, y = -1;
    // x and y are set back to -1 before each call, so an index that writes nothing fails instead
    // of passing on the previous result.
    HiddenSquareChoice(i, x, y);
    EXPECT_EQ(x, expected[i][0]) << i;
    EXPECT_EQ(y, expected[i][1]) << i;
  }
}

}  // namespace
}  // namespace vok::screens

// The game run in-process on the simulated clock: the board drawn onto the
// window, the animations of shown moves, the hidden square, the comments
// and their click wait, the settings screen hook, and ZOTH's results.
#include "screens/minigame.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/hot_spots.h"
#include "resources/comment_lines.h"
#include "save/save_file.h"
#include "script/scene_fixture.h"
#include "script/step_back.h"

namespace vok::test {
namespace {

using screens::Minigame;
using screens::Square;

constexpr Bgr kKey{255, 0, 255};
constexpr Bgr kDisc[3] = {{}, {10, 20, 30}, {200, 210, 220}};
constexpr Bgr kTurnFrame[4] = {{1, 1, 101}, {1, 1, 102}, {1, 1, 103}, {1, 1, 104}};
constexpr Bgr kHiddenFrame[4] = {{2, 2, 151}, {2, 2, 152}, {2, 2, 153}, {2, 2, 154}};

int SquareX(int x) { return 197 + 31 * x; }
int SquareY(int y) { return 56 + 31 * y; }

class Minigames : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    screens::ResetMinigame();
    screens::MinigameSettingsScreen() = nullptr;
    resources::ResetCommentLines();
    settingsCalls = 0;
    settingsMode = -1;
    settingsAnswer = 1;
    // The pieces of the disc row: a key-coloured frame around a flat inside.
    PaintPiece(145, kDisc[1]);
    PaintPiece(175, kDisc[2]);
    for (int f = 0; f < 4; ++f) {
      PaintPiece(205 + 30 * f, kTurnFrame[f]);
      PaintPiece(325 + 30 * f, kHiddenFrame[f]);
    }
    background = Pixels::Pattern(7);
    WritePicture("mg3_bg", background);
  }
  void TearDown() override {
    screens::MinigameSettingsScreen() = nullptr;
    SceneTest::TearDown();
  }

  static void PaintPiece(int sx, Bgr inside) {
    graphics::Canvas& sheet = Canvases().sheet;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool in = x >= 2 && x < 28 && y >= 2 && y < 28;
        const Bgr c = in ? inside : kKey;
        uint8_t* p = sheet.At(sx + x, 790 + y);
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      }
  }
  // The inside of a drawn piece, as the given picture shows it.
  static Bgr Inside(const Pixels& p, int x, int y) {
    return p.Get(SquareX(x) + 15, SquareY(y) + 15);
  }
  // A picture with the piece drawn on the square.
  static void DrawPieceInto(Pixels& p, int x, int y, Bgr c) {
    p.Rect(SquareX(x) + 2, SquareY(y) + 2, 26, 26, c);
  }
  // The centre of a square on the window.
  static void ClickSquare(int x, int y) { Click(SquareX(x) + 15, SquareY(y) + 15); }
  static void Quit() { core::QuitRequested() = 1; }
  // Sleeps until the clock modulo m reads r.
  static void ClockTo(uint32_t m, uint32_t r) {
    while (platform::TickCount() % m != r) platform::SleepMs(1);
  }
  static void UseSettings(int answer) {
    settingsAnswer = answer;
    screens::MinigameSettingsScreen() = [](int mode) {
      ++settingsCalls;
      settingsMode = mode;
      return settingsAnswer;
    };
  }
  std::string BoardText() {
    std::string s;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) s += ".12"[Square(x, y)];
      s += '\n';
    }
    return s;
  }
  static inline int settingsCalls = 0, settingsMode = -1, settingsAnswer = 1;
  Pixels background;
};

TEST_F(Minigames, DrawsTheStartingBoardAndBothCountsOnTheBackground) {
  CreateFonts();
  Pixels shot;
  ShotAt(30, shot);
  At(40, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);

  Pixels expected = background;
  DrawPieceInto(expected, 3, 3, kDisc[1]);
  DrawPieceInto(expected, 4, 4, kDisc[1]);
  DrawPieceInto(expected, 3, 4, kDisc[2]);
  DrawPieceInto(expected, 4, 3, kDisc[2]);
  // The counts: two discs each, player (colour 2) below, computer above.
  graphics::DrawTextLine(Canvases().screen, 554, 117, graphics::kWhite,
                         std::string_view("\xA3\xB2", 2), expected.bytes.data());
  graphics::DrawTextLine(Canvases().screen, 554, 84, graphics::kWhite,
                         std::string_view("\xA3\xB2", 2), expected.bytes.data());
  EXPECT_TRUE(shot == expected) << shot.FirstDifference(expected);
  EXPECT_FALSE(Pixels(Canvases().screen) == background);  // the text is really there
  // The picture stays in the background and work canvases.
  EXPECT_TRUE(Pixels(Canvases().background) == background);
  EXPECT_TRUE(Pixels(Canvases().work) == background);
}

// The 64 squares are the hot spots a controller steps between during the
// game: right from a square is the square to its right.
TEST_F(Minigames, TheSquaresAreTheHotSpotsWhileTheGameIsOn) {
  std::vector<platform::HotSpot> spots;
  At(30, [&] { spots = platform::CurrentHotSpots(); });
  At(40, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  ASSERT_EQ(spots.size(), 64u);
  const platform::HotSpot& first = spots[0];
  const int next =
      platform::NextHotSpot(spots, platform::HotSpotCentreX(first), platform::HotSpotCentreY(first),
                            platform::PadDirection::Right);
  ASSERT_GE(next, 0);
  EXPECT_EQ(spots[next].y, first.y);
  EXPECT_GT(spots[next].x, first.x);
  EXPECT_LT(spots[next].x, first.x + 2 * first.w);
  EXPECT_TRUE(platform::CurrentHotSpots().empty());
}

TEST_F(Minigames, AMissingBackgroundIsReportedAndTheGameIsPlayedOnBlack) {
  std::filesystem::remove("mg3_bg.bmp");
  Pixels shot;
  ShotAt(30, shot);
  At(40, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  EXPECT_FALSE(Reports().empty());
  EXPECT_EQ(shot.Get(0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(Inside(shot, 3, 3), kDisc[1]);
}

TEST_F(Minigames, WhoMovesFirst) {
  // humanFirst 1: the player has colour 2 and moves; nothing happens
  // without a press.
  At(500, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  EXPECT_EQ(screens::CountDiscs(1) + screens::CountDiscs(2), 4);
  // Any other value: the computer opens with colour 2 on (2,3) at depth 0.
  for (int humanFirst : {0, 2, -1}) {
    SetUp();
    ClockTo(22, 0);  // hidden square (6,6), out of the way
    At(500, [] { Quit(); });
    EXPECT_EQ(screens::ReversiGame(0, humanFirst), 255) << humanFirst;
    EXPECT_EQ(Square(2, 3), 2) << humanFirst;
    EXPECT_EQ(Square(3, 3), 2) << humanFirst;
    EXPECT_EQ(screens::CountDiscs(2), 4) << humanFirst;
  }
}

TEST_F(Minigames, ThePlayersMoveIsAnimatedAndTheComputerReplies) {
  ClockTo(22, 0);  // hidden square (6,6)
  Pixels playerFrame, computerFrame, end;
  At(20, [] { ClickSquare(2, 3); });
  // The press is taken at 20; the turned disc (3,3) waits 100 ms, then shows
  // frames of 30 ms: 205, 235, 265, 295 for colour 2.
  ShotAt(135, playerFrame);
  // The computer (colour 1) plays (2,2) at 241, turning (3,3) back with
  // the frames in reverse order from 342.
  ShotAt(355, computerFrame);
  ShotAt(600, end);
  At(700, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  EXPECT_EQ(Inside(playerFrame, 2, 3), kDisc[2]);
  EXPECT_EQ(Inside(playerFrame, 3, 3), kTurnFrame[0]);
  EXPECT_EQ(Inside(computerFrame, 2, 2), kDisc[1]);
  EXPECT_EQ(Inside(computerFrame, 3, 3), kTurnFrame[3]);
  EXPECT_EQ(BoardText(),
            "........\n........\n..1.....\n..212...\n...21...\n........\n........\n"
            "........\n");
  EXPECT_EQ(Inside(end, 3, 3), kDisc[1]);
  EXPECT_EQ(Inside(end, 2, 3), kDisc[2]);
  // The frame of a square is never drawn over: the picture shows through.
  EXPECT_EQ(end.Get(SquareX(3), SquareY(3)), background.Get(SquareX(3), SquareY(3)));
}

TEST_F(Minigames, PressesThatChooseNoSquare) {
  ClockTo(22, 0);
  // On the line between (1,3) and (2,3): inside neither.
  At(20, [] { Click(SquareX(2), SquareY(3) + 15); });
  At(100, [] {
    EXPECT_EQ(core::Input().leftDown, 1);  // no square took it
    ClickSquare(3, 3);                     // occupied
  });
  At(200, [] {
    EXPECT_EQ(core::Input().leftDown, 0);  // consumed
    ClickSquare(0, 0);                     // empty, turns nothing
  });
  At(300, [] { EXPECT_EQ(core::Input().leftDown, 0); });
  At(400, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  EXPECT_EQ(BoardText(),
            "........\n........\n........\n...12...\n...21...\n........\n........\n"
            "........\n");
}

TEST_F(Minigames, TheHiddenSquareClaimsItsEightNeighbours) {
  Square(1, 1) = 1;
  Square(2, 2) = 2;
  Square(2, 0) = 1;  // any colour turns
  Minigame().hiddenX = 1;
  Minigame().hiddenY = 1;
  Pixels claimFrame;
  // One turned disc (100 + 4 x 30 ms), then per neighbour 100 ms and four
  // frames of 60 ms; the first neighbour is (0,0).
  ShotAt(220 + 100 + 10, claimFrame);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::PlayMove(0, 0, 2, 1, true), 1);
  EXPECT_EQ(platform::TickCount() - start, 220u + 8u * 340u);
  EXPECT_EQ(Minigame().hiddenSquareSprung, 1);
  EXPECT_EQ(BoardText(),
            "222.....\n222.....\n222.....\n........\n........\n........\n........\n"
            "........\n");
  EXPECT_EQ(Inside(claimFrame, 0, 0), kHiddenFrame[0]);
  const Pixels window = Pixels::Window();
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 2; ++y) EXPECT_EQ(Inside(window, x, y), kDisc[2]) << x << "," << y;
  // The next comment clears the flag and is the hidden square's.
  EXPECT_EQ(screens::CommentCategory(1, 2, 0, 0, 0), 7);

  // Fast-forward: every pause is 1 ms. Placing on the square fires too, and
  // the claim takes only the neighbours inside the board.
  screens::ResetMinigame();
  Square(1, 0) = 1;
  Square(2, 0) = 2;
  Minigame().hiddenX = 0;
  Minigame().hiddenY = 0;
  core::Input().skipActive = 1;
  const uint32_t fast = platform::TickCount();
  EXPECT_EQ(screens::PlayMove(0, 0, 2, 1, true), 1);
  EXPECT_EQ(platform::TickCount() - fast, 5u + 3u * 5u);
  EXPECT_EQ(BoardText(),
            "222.....\n22......\n........\n........\n........\n........\n........\n"
            "........\n");

  // Once sprung, a shown move does not fire again until a comment clears it.
  screens::ResetMinigame();
  Minigame().hiddenSquareSprung = 1;
  Square(1, 0) = 1;
  Square(2, 0) = 2;
  EXPECT_EQ(screens::PlayMove(0, 0, 2, 1, true), 1);
  EXPECT_EQ(Square(0, 1), 0);
}

TEST_F(Minigames, ClosingDuringAnimations) {
  Square(1, 1) = 1;
  Square(2, 2) = 2;
  At(50, [] { Quit(); });
  EXPECT_EQ(screens::PlayMove(0, 0, 2, 1, true), 0);
  SetUp();
  Square(1, 1) = 1;
  Square(2, 2) = 2;
  Minigame().hiddenX = 1;
  Minigame().hiddenY = 1;
  At(400, [] { Quit(); });
  // The claim is cut short; the move itself still answers 1.
  EXPECT_EQ(screens::PlayMove(0, 0, 2, 1, true), 1);
  EXPECT_EQ(Square(0, 0), 2);
  EXPECT_EQ(Square(0, 1), 0);  // the second neighbour was never reached
}

TEST_F(Minigames, ARightPressOpensTheSettingsScreen) {
  // Without a settings screen the press is consumed and the game goes on.
  At(20, [] { core::Input().rightDown = 1; });
  At(100, [] {
    EXPECT_EQ(core::Input().rightDown, 0);
    Quit();
  });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);

  struct Case {
    int answer, result;
  };
  for (const Case& c : {Case{255, 255}, Case{0, 254}}) {
    SetUp();
    UseSettings(c.answer);
    At(20, [] { core::Input().rightDown = 1; });
    At(5000, [] { Quit(); });
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::ReversiGame(0, 1), c.result) << c.answer;
    EXPECT_LT(platform::TickCount() - start, 100u) << c.answer;
    EXPECT_EQ(settingsCalls, 1);
    EXPECT_EQ(settingsMode, 1);
  }
  // Closed with 1: the same board, the game goes on.
  SetUp();
  UseSettings(1);
  ClockTo(22, 0);
  At(20, [] { core::Input().rightDown = 1; });
  At(40, [] { ClickSquare(2, 3); });
  At(1000, [] { Quit(); });
  EXPECT_EQ(screens::ReversiGame(0, 1), 255);
  EXPECT_EQ(settingsCalls, 1);
  EXPECT_EQ(Square(2, 3), 2);
  EXPECT_EQ(screens::CountDiscs(1), 3);  // the computer replied
}

class Comments : public Minigames {
 protected:
  void SetUp() override {
    Minigames::SetUp();
    CreateFonts();
    screens::ResetBoard();
    Live().cursorX = 100;
    Live().cursorY = 400;
    Live().textLeft = 100;
    Live().lineStep = 30;
    state::Store().systemData.TextDelay = 10;
    background.Into(Canvases().work);
    background.Into(Canvases().screen);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
  }
  // Where the window differs from the background: x range of changed pixels.
  void ChangedColumns(const Pixels& p, int& minX, int& maxX, int& minY, int& maxY) {
    minX = minY = 10000;
    maxX = maxY = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (!(p.Get(x, y) == background.Get(x, y))) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
  }
};

TEST_F(Comments, ACornerCommentIsTypedAndWaitsForAClick) {
  ClockTo(2, 0);  // even: after the computer's move, line 24 (nine characters)
  Pixels typed;
  ShotAt(150, typed);
  At(200, [] { Press(1, 1); });
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::ShowComment(6, 1), 1);
  // Nine characters and the end each pause 10 ms; then the wait.
  EXPECT_EQ(platform::TickCount() - start, 200u);
  int minX, maxX, minY, maxY;
  ChangedColumns(typed, minX, maxX, minY, maxY);
  const int step = Live().charStep;
  EXPECT_GE(minX, 100);
  EXPECT_GE(maxX, 100 + 8 * step);  // the ninth character is drawn
  EXPECT_LT(maxX, 100 + 9 * step);
  EXPECT_GE(minY, 400);
  EXPECT_LT(maxY, 400 + Live().fontHeight);
  // The cursor of the message window is not moved.
  EXPECT_EQ(Live().cursorX, 100);

  // Line 24 itself, on the screen canvas (the window gets each character's
  // cell only): the same picture as drawing its characters one by one.
  Pixels expected = background;
  const std::string line = resources::CommentLine(24);
  ASSERT_EQ(line.size(), 18u);
  for (size_t i = 0; i < line.size(); i += 2)
    graphics::DrawGlyph(Canvases().screen, 100 + int(i / 2) * step, 400, Live().fontDescent,
                        Live().fontHeight, graphics::kWhite, line.substr(i, 2),
                        expected.bytes.data());
  const Pixels screen(Canvases().screen);
  EXPECT_TRUE(screen == expected) << screen.FirstDifference(expected);
}

TEST_F(Comments, APressWhileTypingShowsTheRestAtOnceAndStillWaits) {
  ClockTo(2, 0);
  At(30, [] { Press(1, 1); });
  Pixels typed;
  ShotAt(40, typed);
  At(300, [] { Press(1, 1); });
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::ShowComment(7, 0), 1);
  EXPECT_EQ(platform::TickCount() - start, 300u);
  int minX, maxX, minY, maxY;
  ChangedColumns(typed, minX, maxX, minY, maxY);
  // Line 12 is typed to its end by 40 ms.
  const int chars = static_cast<int>(std::string(resources::CommentLine(12)).size() / 2);
  EXPECT_GE(maxX, 100 + (chars - 1) * Live().charStep);
}

TEST_F(Comments, WhatIsNotSaid) {
  struct Case {
    int category;
    uint32_t parity;
    const char* what;
  };
  for (const Case& c : {Case{0, 0, "category 0"}, Case{3, 1, "odd clock"},
                        Case{31, 1, "a pass on an odd clock"}, Case{40, 0, "no such line"}}) {
    SetUp();
    ClockTo(2, c.parity);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::ShowComment(c.category, 0), 1) << c.what;
    EXPECT_EQ(platform::TickCount() - start, 0u) << c.what;
    EXPECT_TRUE(Pixels::Window() == background) << c.what;
  }
  // Nobody can move: nothing is said, even of a corner.
  SetUp();
  screens::ResetMinigame();
  Square(0, 0) = 1;
  EXPECT_EQ(screens::ShowComment(6, 0), 1);
  EXPECT_TRUE(Pixels::Window() == background);
  // A pass on an even clock is said.
  SetUp();
  ClockTo(2, 0);
  At(500, [] { Press(1, 1); });
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::ShowComment(31, 0), 1);
  EXPECT_EQ(platform::TickCount() - start, 500u);
}

TEST_F(Comments, FastForwardAndTheSettingsScreenInTheWait) {
  ClockTo(2, 0);
  core::Input().skipActive = 1;
  uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::ShowComment(6, 0), 1);
  EXPECT_EQ(platform::TickCount() - start, 0u);
  EXPECT_FALSE(Pixels::Window() == background);  // shown, without a pause

  struct Case {
    int answer, result;
    uint32_t ms;
  };
  for (const Case& c : {Case{1, 1, 300}, Case{255, 255, 250}, Case{0, 0, 250}}) {
    SetUp();
    UseSettings(c.answer);
    ClockTo(2, 0);
    At(250, [] { core::Input().rightDown = 1; });
    At(300, [] { Press(1, 1); });
    start = platform::TickCount();
    EXPECT_EQ(screens::ShowComment(6, 0), c.result) << c.answer;
    EXPECT_EQ(platform::TickCount() - start, c.ms) << c.answer;
    EXPECT_EQ(settingsCalls, 1);
  }
  // A right press while typing only hurries the line.
  SetUp();
  UseSettings(0);
  ClockTo(2, 0);
  At(20, [] { core::Input().rightDown = 1; });
  At(300, [] { Press(1, 1); });
  EXPECT_EQ(screens::ShowComment(6, 0), 1);
  EXPECT_EQ(settingsCalls, 0);
}

TEST_F(Comments, TheClickWaitIconBlinksAtTheEndOfTheLine) {
  ClockTo(2, 0);
  state::WaitIcon& icon = Live().waitIcon;
  icon = {600, 900, 10, 10, 2, 100};
  graphics::Canvas& sheet = Canvases().sheet;
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        uint8_t* p = sheet.At(600 + 10 * f + x, 900 + y);
        const bool key = y == 9 && x == 0;
        p[0] = key ? 255 : 40 + f;
        p[1] = key ? 0 : 50;
        p[2] = key ? 255 : 60;
      }
  // Line 24 is nine characters: the pen ends nine steps on.
  const int iconX = 100 + 9 * Live().charStep;
  Pixels first, second;
  ShotAt(100 + 105, first);   // first frame after more than 100 ms of waiting
  ShotAt(100 + 210, second);  // the second frame
  At(400, [] { Press(1, 1); });
  EXPECT_EQ(screens::ShowComment(6, 1), 1);
  const Pixels after = Pixels::Window();
  EXPECT_EQ(first.Get(iconX + 5, 405), (Bgr{40, 50, 60}));
  EXPECT_EQ(second.Get(iconX + 5, 405), (Bgr{41, 50, 60}));
  EXPECT_EQ(after.Get(iconX + 5, 405), background.Get(iconX + 5, 405));
}

TEST_F(Minigames, CommentLinesAreASettingWithDefaults) {
  EXPECT_EQ(std::string(resources::CommentLine(24)),
            "\xA1\xB8\xD2\xAE\xA3\xA1\xD5\xBC\xB5\xBD\xBD\xC7\xC0\xB2\xA3\xA1\xA1\xB9");
  for (int n = 0; n < 32; ++n) {
    const std::string line = resources::CommentLine(n);
    EXPECT_GT(line.size(), 0u) << n;
    EXPECT_LE(line.size(), 42u) << n;
    EXPECT_EQ(line.size() % 2, 0u) << n;
    EXPECT_EQ(line.substr(0, 2), "\xA1\xB8") << n;
  }
  EXPECT_EQ(resources::SetCommentLine(3, "「好」"), 1);
  EXPECT_EQ(std::string(resources::CommentLine(3)), "\xA1\xB8\xBA\xC3\xA1\xB9");
  // Too long for its 100 bytes, or not in the code page: the line stays.
  EXPECT_EQ(resources::SetCommentLine(3, std::string(60, '\xE5') + "x"), 0);
  EXPECT_EQ(resources::SetCommentLine(3, std::string(100, 'a')), 0);
  EXPECT_EQ(resources::SetCommentLine(32, "a"), 0);
  EXPECT_EQ(resources::SetCommentLine(-1, "a"), 0);
  EXPECT_EQ(std::string(resources::CommentLine(3)), "\xA1\xB8\xBA\xC3\xA1\xB9");
  EXPECT_EQ(std::string(resources::CommentLine(32)), "");

  {
    std::ofstream ini("RUMO.INI", std::ios::binary);
    ini << "[INST_DAT]\nCOMMENT05=「嗯」\nCOMMENT07=" << std::string(120, 'b') << "\n";
  }
  resources::LoadCommentLineSettings("RUMO.INI");
  EXPECT_EQ(std::string(resources::CommentLine(5)), "\xA1\xB8\xE0\xC5\xA1\xB9");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("COMMENT07"), std::string::npos);
  resources::ResetCommentLines();
  EXPECT_NE(std::string(resources::CommentLine(5)), "\xA1\xB8\xE0\xC5\xA1\xB9");
}

// ZOTH: the register arguments, the result register and the thread's end.
class Zoth : public Minigames {};

TEST_F(Zoth, ConstantArgumentsAreReadAsRegisterNumbers) {
  R(0) = 1;  // "5" without its first byte names R0: the player moves first
  R(2) = 0;
  R(3) = 77;
  core::Input().autoSkip = 1;
  At(100, [] { Quit(); });
  script::Flow flow;
  Statement("ZOTH(5,R2,R3)", &flow);
  EXPECT_EQ(flow, script::Flow::Next);
  EXPECT_EQ(R(3), 77);  // 255 leaves the result register alone
  EXPECT_EQ(core::Input().autoSkip, 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "ZOTH()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  EXPECT_EQ(screens::CountDiscs(1) + screens::CountDiscs(2), 4);  // nobody moved

  SetUp();
  R(1) = 0;  // the computer opens
  At(1000, [] { Quit(); });
  Statement("ZOTH(R1,7,R3)", &flow);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0],
            "ZOTH()命令の第二引数が定数になっています\nレジスタナンバーに変換します。");
  EXPECT_EQ(screens::CountDiscs(2), 4);
}

// A step back never reaches across a game: the pages before it are gone.
TEST_F(Zoth, AGameEmptiesTheRingOfStepsBack) {
  for (int page = 1; page <= 3; ++page) {
    R(5) = page;
    save::TakeCheckpoint();
    script::NoteClickWait();
  }
  ASSERT_EQ(script::StepCount(), 3);
  R(1) = 1;
  At(100, [] { Quit(); });
  script::Flow flow;
  Statement("ZOTH(R1,R2,R3)", &flow);
  EXPECT_EQ(script::StepCount(), 0);
}

TEST_F(Zoth, ClosingEndsTheThreadExceptAtTheEndOfAPass) {
  struct Case {
    int settings;  // -1: no right press
    uint32_t quitAt;
    script::Flow flow;
    const char* what;
  };
  for (const Case& c : {Case{-1, 60, script::Flow::EndThread, "during the player's move: 0"},
                        Case{0, 1000, script::Flow::EndThread, "settings answered 0: 254"},
                        Case{255, 1000, script::Flow::Next, "return to start: 255"}}) {
    SetUp();
    R(1) = 1;
    R(3) = 77;
    if (c.settings >= 0) {
      UseSettings(c.settings);
      At(20, [] { core::Input().rightDown = 1; });
    } else {
      At(20, [] { ClickSquare(2, 3); });
    }
    At(c.quitAt, [] { Quit(); });
    script::Flow flow;
    Statement("ZOTH(R1,R2,R3)", &flow);
    EXPECT_EQ(flow, c.flow) << c.what;
    EXPECT_EQ(R(3), 77) << c.what;
  }
}

}  // namespace
}  // namespace vok::test

// A whole game of Reversi in a run of vok: a player who holds Ctrl and
// keeps clicking every square of the board in turn plays to the end, and
// ZOTH leaves the result in its third register; the last board stays on
// the screen, and its discs agree with the result.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kBoardGreen{30, 120, 60};
constexpr Rgb kDisc1{240, 240, 230};
constexpr Rgb kDisc2{20, 20, 40};

void Put(Bytes& p, int w, int h, int x, int y, Rgb c) {
  uint8_t* q = &p[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
  q[0] = c.b;
  q[1] = c.g;
  q[2] = c.r;
}
void Rect(Bytes& p, int w, int h, int x0, int y0, int rw, int rh, Rgb c) {
  for (int y = y0; y < y0 + rh; ++y)
    for (int x = x0; x < x0 + rw; ++x) Put(p, w, h, x, y, c);
}

void AddPicture(const GameDir& game, const std::string& name, const Bytes& p, int w, int h) {
  fs::create_directories(game / "pictures");
  ASSERT_TRUE(
      archive::WriteBmpFile((game / "pictures" / (name + ".bmp")).string(), p.data(), w, h, w * 3));
}

int SquareX(int x) { return 197 + 31 * x; }
int SquareY(int y) { return 56 + 31 * y; }

// The colour of the disc on a square of the snapshot: 0 none, 1 or 2.
int DiscAt(const Bytes& shot, int x, int y) {
  const uint8_t* q =
      &shot[(static_cast<size_t>(479 - (SquareY(y) + 15)) * 640 + SquareX(x) + 15) * 3];
  if (q[2] == kDisc1.r && q[1] == kDisc1.g && q[0] == kDisc1.b) return 1;
  if (q[2] == kDisc2.r && q[1] == kDisc2.g && q[0] == kDisc2.b) return 2;
  EXPECT_TRUE(q[2] == kBoardGreen.r && q[1] == kBoardGreen.g && q[0] == kBoardGreen.b)
      << "square " << x << "," << y;
  return 0;
}

class MinigameGame : public ::testing::Test {
 protected:
  void MakeGame(int humanFirst, int depth) {
    // The board picture: flat green.
    Bytes bg(640 * 480 * 3);
    Rect(bg, 640, 480, 0, 0, 640, 480, {60, 40, 30});
    Rect(bg, 640, 480, 196, 55, 249, 249, kBoardGreen);
    AddPicture(game_, "mg3_bg", bg, 640, 480);
    // The parts sheet: magenta (the key) with a flat inside on every piece
    // of the disc row; the turning frames are a grey of their own.
    Bytes sheet(1280 * 960 * 3);
    Rect(sheet, 1280, 960, 0, 0, 1280, 960, {255, 0, 255});
    Rect(sheet, 1280, 960, 147, 792, 26, 26, kDisc1);
    Rect(sheet, 1280, 960, 177, 792, 26, 26, kDisc2);
    for (int f = 0; f < 8; ++f)
      Rect(sheet, 1280, 960, 207 + 30 * f, 792, 26, 26, {128, 128, static_cast<uint8_t>(f)});
    AddPicture(game_, "mgsheet", sheet, 1280, 960);
    game_.WriteIni("INSTMODE=0\n");
    RunResult p = game_.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;
    RunResult c = game_.CompileScript(
        "&初期設定&\nSTW(1500)\nGSPS(mgsheet)\nCS(24,30,1,18,4)\nCPS(44,350)\n"
        "RIC(R1,=," +
        std::to_string(humanFirst) + ")\nRIC(R2,=," + std::to_string(depth) +
        ")\nRIC(R3,=,77)\nZOTH(R1,R2,R3)\nRIC(R4,=,1)\nSTW(200000)\n%\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  GameDir game_;
};

TEST_F(MinigameGame, ClicksPlayAGameToItsEndAndZothStoresTheResult) {
  struct Case {
    int humanFirst, depth;
  };
  for (const Case& c : {Case{1, 1}, Case{0, 2}}) {
    SCOPED_TRACE(c.humanFirst);
    MakeGame(c.humanFirst, c.depth);
    // Ctrl held: animations take 1 ms steps and comments pass by
    // themselves. Clicks sweep the 64 squares, one every 4 ms.
    std::string events = "1600 ctrl down\n";
    int t = 2000;
    while (t < 60000) {
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y, t += 4)
          events += std::to_string(t) + " click " + std::to_string(SquareX(x) + 15) + " " +
                    std::to_string(SquareY(y) + 15) + "\n";
    }
    WriteFileText(game_ / "events.txt", events);
    RunResult r =
        game_.RunVok("--stop-at 65000 --events " + Quote((game_ / "events.txt").string()) +
                     " --snapshot 64000=" + Quote((game_ / "end.png").string()) + " --dump-state " +
                     Quote((game_ / "state.json").string()));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const std::string& report : r.reports) EXPECT_EQ(report.find("ZOTH"), std::string::npos);
    Json state = Json::Parse(ReadFileText(game_ / "state.json"));
    const Json& reg = state["SceneState"]["registers"];
    EXPECT_EQ(reg[4].Int(), 1) << "the game never ended";
    const int result = static_cast<int>(reg[3].Int());

    Bytes shot;
    int w = 0, h = 0;
    ASSERT_TRUE(formats::ReadPng((game_ / "end.png").string(), shot, w, h));
    int discs[3] = {0, 0, 0};
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) ++discs[DiscAt(shot, x, y)];
    const int player = c.humanFirst == 1 ? 2 : 1;
    const int computer = 3 - player;
    EXPECT_GT(discs[1] + discs[2], 4);
    const int expected = discs[player] > discs[computer]   ? 1
                         : discs[computer] > discs[player] ? 2
                                                           : 3;
    EXPECT_EQ(result, expected) << discs[player] << " player discs, " << discs[computer]
                                << " computer discs";
  }
}

TEST_F(MinigameGame, CommentLinesFromTheSettingsFileAreCheckedAtStartUp) {
  MakeGame(1, 0);
  game_.WriteIni("INSTMODE=0\nCOMMENT07=" + std::string(120, 'b') + "\nCOMMENT08=「好」\n");
  RunResult r = game_.RunVok("--stop-at 1000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  int mentions = 0;
  for (const std::string& report : r.reports) {
    if (report.find("COMMENT07") != std::string::npos) ++mentions;
    EXPECT_EQ(report.find("COMMENT08"), std::string::npos) << report;
  }
  EXPECT_EQ(mentions, 1) << r.err;
}

}  // namespace
}  // namespace vok::test

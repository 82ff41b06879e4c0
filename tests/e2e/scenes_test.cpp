// Scenes, transitions, choices and tiles in whole runs of vok, headless on
// the simulated clock: snapshots compared to the byte with pictures
// computed here from the same arithmetic, and the state dump.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "graphics/canvas.h"
#include "graphics/transitions.h"
#include "json_lite.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 640x480 picture with a distinct value in every byte position.
Bytes Pattern(int seed) {
  Bytes p(640 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Rows lie bottom-up, as in a BMP: the picture's top row y = 0 goes to buffer row 479, so
      // its first pixel starts at byte 479 * 640 * 3 = 919,680.
      uint8_t* q = &p[(static_cast<size_t>(479 - y) * 640 + x) * 3];
      q[0] = static_cast<uint8_t>(x * 5 + y + seed);
      // The seed moves this byte by 40 in every pixel, so patterns of neighbouring seeds differ
      // everywhere and a half-drawn window cannot pass for either.
      q[1] = static_cast<uint8_t>(y * 3 + 40 * seed);
      q[2] = static_cast<uint8_t>(120 + (x / 16) * 2 - y / 8 + seed);
    }
  return p;
}

// The canvas borrows the bytes: b must hold 640 * 480 * 3 of them and must neither be resized nor
// destroyed while the canvas is in use.
graphics::Canvas View(Bytes& b) {
  graphics::Canvas c;
  c.pixels = b.data();
  c.width = 640;
  c.height = 480;
  c.stride = 1920;
  return c;
}

// Takes tightly packed rows of w * 3 bytes. Tests call it before MakeGame, which builds the pack
// from the game directory.
void AddPicture(const GameDir& game, const std::string& name, const Bytes& p, int w = 640,
                int h = 480) {
  fs::create_directories(game / "pictures");
  ASSERT_TRUE(
      archive::WriteBmpFile((game / "pictures" / (name + ".bmp")).string(), p.data(), w, h, w * 3));
}

void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\n");
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(script);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

// The leading space lets calls be chained with +. The file name, s2400.png for t = 2400, is the
// one ReadShot builds again from the same t.
std::string Shot(const GameDir& game, int t) {
  return " --snapshot " + std::to_string(t) + "=" +
         Quote((game / ("s" + std::to_string(t) + ".png")).string());
}

Bytes ReadShot(const GameDir& game, int t) {
  Bytes px;
  int w = 0, h = 0;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a caller
  // that indexes the result has to check that it isn't empty.
  EXPECT_TRUE(formats::ReadPng((game / ("s" + std::to_string(t) + ".png")).string(), px, w, h))
      << t;
  return px;
}

// The script waits until start-up's display switch is over, so that the
// events arrive on time.
const std::string kHead = "&初期設定&\nSTW(1500)\n";

// The shots are 500 ms apart, like the script's two short waits, so one falls after the first GF,
// one after GT and one after the second GF.
TEST(Scenes, DarkeningBy128ThenGfHalvesEveryByteOfTheScene) {
  GameDir game;
  const Bytes bg = Pattern(1);
  AddPicture(game, "bg", bg);
  MakeGame(game,
           kHead + "GS(bg)\nGPL()\nGF()\nSTW(500)\nGT(128,0)\nSTW(500)\nGF()\nSTW(5000)\n%\n");
  RunResult r = game.RunVok(Shot(game, 2400) + Shot(game, 2900) + Shot(game, 3400) +
                            " --stop-at 4000 --dump-state " + Quote((game / "s.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Bytes half = bg;
  // The shift rounds down, 255 to 127 and 1 to 0; the comparison is exact, so the rounding counts.
  for (uint8_t& b : half) b = static_cast<uint8_t>(b >> 1);
  EXPECT_TRUE(ReadShot(game, 2400) == bg);
  EXPECT_TRUE(ReadShot(game, 2900) == bg) << "GT with mode 0 shows nothing";
  EXPECT_TRUE(ReadShot(game, 3400) == half);
  Json dump = Json::Parse(ReadFileText(game / "s.json"));
  EXPECT_EQ(dump["SceneState"]["tone"].Int(), 128);
  EXPECT_EQ(dump["SceneState"]["layerCount"].Int(), 1);
}

// Snapshots every millisecond across a transition: each shows the old
// picture, one of the frames in order, or the new picture; every frame
// stays on screen for exactly `frameMs`.
void ExpectFrames(const GameDir& game, int from, int to, const Bytes& old, const Bytes& next,
                  const std::vector<Bytes>& frames, int frameMs) {
  // Index of the picture in the previous snapshot: -1 for the old one, 0 and up for the frames,
  // frames.size() for the new one. In the loop, -2 means that nothing has matched yet.
  int last = -1;
  std::vector<int> seen(frames.size(), 0);
  for (int t = from; t <= to; ++t) {
    const Bytes s = ReadShot(game, t);
    int index = -2;
    // The old picture counts only until something else has been shown, so falling back to it in
    // mid-transition fails.
    if (s == old && last < 0) index = -1;
    // The first match wins, so a frame equal to another, or to the old or new picture, would spoil
    // the counts; callers leave such frames out.
    for (size_t k = 0; k < frames.size() && index == -2; ++k)
      if (s == frames[k]) index = static_cast<int>(k);
    if (index == -2 && s == next) index = static_cast<int>(frames.size());
    ASSERT_NE(index, -2) << "at " << t << " the window shows no frame of the transition";
    // This catches steps backwards only. A skipped frame passes here and fails below, where its
    // count is 0 instead of frameMs.
    ASSERT_GE(index, last) << "at " << t;
    if (index >= 0 && index < static_cast<int>(frames.size())) ++seen[index];
    last = index;
  }
  EXPECT_EQ(last, static_cast<int>(frames.size())) << "the transition ends on the new picture";
  for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(seen[k], frameMs) << "frame " << k;
}

TEST(Scenes, CrossFadeShowsItsSixteenFramesAndTheExactFinalPicture) {
  GameDir game;
  Bytes old = Pattern(2), next = Pattern(3);
  AddPicture(game, "old", old);
  AddPicture(game, "new", next);
  // MW holds the script until the click at 3000, which fixes the start of the transition on the
  // clock.
  MakeGame(game, kHead + "GS(old)\nGPL()\nGF()\nMW()\nGS(new)\nGPL()\nGE(1,,0)\nSTW(3000)\n%\n");
  WriteFileText(game / "events.txt", "3000 click 5 5\n");
  std::string shots;
  // Sixteen steps of 11 ms take 176 ms, so shots up to 3200 also cover the finished picture.
  for (int t = 2995; t <= 3200; ++t) shots += Shot(game, t);
  RunResult r =
      game.RunVok("--events " + Quote((game / "events.txt").string()) + shots + " --stop-at 3300");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  std::vector<Bytes> frames;
  for (int alpha = 16; alpha <= 256; alpha += 16) {
    Bytes f(old.size());
    graphics::Canvas d = View(f), a = View(next), b = View(old);
    // Alpha is the weight of the new picture, a, out of 256; d writes through into f.
    graphics::CrossFadeRows(0, d, a, b, 0, 480, alpha);
    frames.push_back(f);
  }
  // Left in, it would match the final picture as frame 15, and ExpectFrames would never reach its
  // closing index.
  frames.pop_back();  // alpha 256 is the new picture itself
  // 15 frames of 11 ms, then alpha 256 (the new picture) and the cut.
  ExpectFrames(game, 2995, 3200, old, next, frames, 11);
}

TEST(Scenes, RuleWipeOnAllZeroAndAllFullRules) {
  struct Case {
    uint8_t rule;
    int firstNew, lastOld;  // frame numbers (0-18)
  };
  // The threshold below is -32 + 16 * k. Rule 0 is all new from frame 2 (threshold 0), leaving 0
  // and 1 as mixtures; rule 255 is all old up to frame 14 (192) and all new at 18 (256), leaving
  // 15 to 17.
  for (const Case& c : {Case{0, 2, -1}, Case{255, 18, 14}}) {
    GameDir game;
    Bytes old = Pattern(4), next = Pattern(5), rule(640 * 480 * 3, c.rule);
    AddPicture(game, "old", old);
    AddPicture(game, "new", next);
    AddPicture(game, "rule", rule);
    MakeGame(game,
             kHead + "GS(old)\nGPL()\nGF()\nMW()\nGS(new)\nGPL()\nGE(2,rule,0)\nSTW(3000)\n%\n");
    WriteFileText(game / "events.txt", "3000 click 5 5\n");
    std::string shots;
    // Nineteen frames of 11 ms take 209 ms, hence the longer range than for the cross-fade.
    for (int t = 2995; t <= 3230; ++t) shots += Shot(game, t);
    RunResult r = game.RunVok("--events " + Quote((game / "events.txt").string()) + shots +
                              " --stop-at 3300");
    ASSERT_EQ(r.exitCode, 1) << r.err;
    // The distinct pictures of the wipe in order: frames equal to the old
    // or the new picture merge with them.
    std::vector<Bytes> frames;
    for (int k = 0; k < 19; ++k) {
      Bytes f(old.size());
      graphics::Canvas d = View(f), a = View(next), b = View(old), ru = View(rule);
      graphics::RuleWipe(0, d, a, b, ru, 0, 480, -32 + 16 * k);
      if (k <= c.lastOld) {
        EXPECT_TRUE(f == old) << int(c.rule) << " frame " << k;
      }
      if (k >= c.firstNew) {
        EXPECT_TRUE(f == next) << int(c.rule) << " frame " << k;
      }
      if (k > c.lastOld && k < c.firstNew) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), static_cast<size_t>(c.firstNew - c.lastOld - 1));
    ExpectFrames(game, 2995, 3230, old, next, frames, 11);
  }
}

// The button art of the parts sheet: a 200 x 40 frame whose bottom-left
// corner is the transparent colour, at (0, 0) and (0, 40).
Bytes Sheet() {
  Bytes s(1280 * 960 * 3, 0);
  auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* q = &s[(static_cast<size_t>(959 - y) * 1280 + x) * 3];
    q[0] = b;
    q[1] = g;
    q[2] = r;
  };
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) put(x, y, 90, 60, 30);
  // No other pixel of the sheet has this colour, so just the two corners are transparent.
  put(0, 39, 1, 2, 3);
  put(0, 79, 1, 2, 3);
  return s;
}

TEST(Scenes, AChoiceStoresTheClickedButtonAndBranchesTheStory) {
  for (int button : {0, 1}) {
    GameDir game;
    AddPicture(game, "parts", Sheet(), 1280, 960);
    AddPicture(game, "bg", Pattern(6));
    AddPicture(game, "left", Bytes(640 * 480 * 3, 40));
    AddPicture(game, "right", Bytes(640 * 480 * 3, 200));
    // When R5 is 1 the story jumps to the second branch. Otherwise it falls into the first, whose
    // wait of 5000 keeps it from running on into the second before the shot at 4500.
    MakeGame(game, kHead +
                       "GSPS(parts)\nGS(bg)\nGPL()\nGF()\n"
                       "SEGS(0,100,100,0,0,200,40,128,110,108)\n"
                       "SEGS(1,100,200,0,40,200,40,128,110,208)\n"
                       "SEP(2,はい,いいえ,,,R5)\n"
                       "RICJ(R5,=,1,右)\nGS(left)\nGPL()\nGF()\nSTW(5000)\n"
                       "&右&\nGS(right)\nGPL()\nGF()\nSTW(5000)\n%\n");
    // Both heights lie inside their button: 40 rows from y = 100 for button 0, from y = 200 for
    // button 1.
    const int y = button == 0 ? 120 : 220;
    WriteFileText(game / "events.txt", "2600 move 150 " + std::to_string(y) + "\n2700 click 150 " +
                                           std::to_string(y) + "\n");
    RunResult r =
        game.RunVok("--events " + Quote((game / "events.txt").string()) + Shot(game, 4500) +
                    " --stop-at 4600 --dump-state " + Quote((game / "s.json").string()));
    ASSERT_EQ(r.exitCode, 1) << r.err;
    Json dump = Json::Parse(ReadFileText(game / "s.json"));
    EXPECT_EQ(dump["SceneState"]["registers"][5].Int(), button);
    const Bytes s = ReadShot(game, 4500);
    ASSERT_FALSE(s.empty());
    // Each branch shows a picture of one byte value, so a single byte tells them apart.
    EXPECT_EQ(s[0], button == 0 ? 40 : 200) << "the branch of button " << button;
  }
}

TEST(Scenes, ClickOnAHitMapAndACounterOfTiles) {
  GameDir game;
  Bytes map(640 * 480 * 3, 0);
  // The square from (300, 200) to (399, 299) gets 3 in the first byte of each pixel; everything
  // else stays 0.
  for (int y = 200; y < 300; ++y)
    for (int x = 300; x < 400; ++x) map[(static_cast<size_t>(479 - y) * 640 + x) * 3] = 3;
  AddPicture(game, "hits", map);
  // Each MI takes one click: (350, 250) is inside the square and puts 3 in R7, (10, 10) is outside
  // and puts 0 in R8.
  MakeGame(game, kHead + "MI(hits,R7)\nMI(hits,R8)\nSTW(1000)\n%\n");
  WriteFileText(game / "events.txt", "2600 click 350 250\n2800 click 10 10\n");
  RunResult r = game.RunVok("--events " + Quote((game / "events.txt").string()) +
                            " --stop-at 3500 --dump-state " + Quote((game / "s.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json dump = Json::Parse(ReadFileText(game / "s.json"));
  EXPECT_EQ(dump["SceneState"]["registers"][7].Int(), 3);
  EXPECT_EQ(dump["SceneState"]["registers"][8].Int(), 0);
}

}  // namespace
}  // namespace vok::test

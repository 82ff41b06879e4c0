// Message text in whole runs of vok: typing at the text delay of a new save
// file (30 ms), a click that finishes the text without ending the click
// wait, new pages, fast-forward with Ctrl, register displays in CP and CPL
// compared pixel for pixel with glyphs drawn here in the same font, and the
// cursor of the state dump.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "formats/image_io.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "json_lite.h"
#include "platform/fonts.h"
#include "state/store.h"

namespace vok::test {
namespace {

// The loading picture: a distinct value in every byte position, so that
// text drawn over it shows wherever it lands.
std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> p(640 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(479 - y) * 640 + x) * 3];
      q[0] = static_cast<uint8_t>(x * 5 + y);
      q[1] = static_cast<uint8_t>(y * 3 + 40);
      q[2] = static_cast<uint8_t>(120 + (x / 16) * 2 - y / 8);
    }
  return p;
}

// Ten hanzi, as UTF-8 for the script source.
const char* const kTen = "雨停了站台上只剩下我";
constexpr int kLeft = 20, kTop = 100, kStep = 24;

// A game with the pattern as its loading picture and the script.
void MakeGame(const GameDir& game, const std::string& script) {
  game.WriteIni("INSTMODE=0\n");
  const std::vector<uint8_t> nowload = Pattern();
  ASSERT_TRUE(
      archive::WriteBmpFile((game / "nowload.bmp").string(), nowload.data(), 640, 480, 640 * 3));
  RunResult p = game.BuildPack();
  ASSERT_EQ(p.exitCode, 0) << p.err;
  RunResult c = game.CompileScript(script);
  ASSERT_EQ(c.exitCode, 0) << c.err;
}

struct Shot {
  std::vector<uint8_t> pixels;
  bool ok = false;
};
Shot ReadShot(const fs::path& png) {
  Shot s;
  int w = 0, h = 0;
  s.ok = formats::ReadPng(png.string(), s.pixels, w, h) && w == 640 && h == 480;
  return s;
}

// The pixels of the character cell k of the text line (24 wide, 24 high).
std::vector<uint8_t> CellOf(const std::vector<uint8_t>& pixels, int k, int top = kTop) {
  std::vector<uint8_t> out;
  for (int y = top; y < top + 24; ++y) {
    const uint8_t* row = &pixels[(static_cast<size_t>(479 - y) * 640 + kLeft + k * kStep) * 3];
    out.insert(out.end(), row, row + kStep * 3);
  }
  return out;
}

// How many of the ten cells show text: they differ from the loading picture
// (and from the black screen before it).
int CellsTyped(const Shot& shot, const std::vector<uint8_t>& background, int top = kTop) {
  int n = 0;
  const std::vector<uint8_t> black(kStep * 24 * 3, 0);  // before the loading picture
  for (int k = 0; k < 10; ++k) {
    const std::vector<uint8_t> cell = CellOf(shot.pixels, k, top);
    n += cell != CellOf(background, k, top) && cell != black;
  }
  return n;
}

const std::string kHead = "&初期設定&\nCS(24,30,1,18,4)\nCPS(20,100)\n";

TEST(Text, TypingTakesTheTextDelayPerCharacterAndAClickShowsTheRest) {
  const std::vector<uint8_t> background = Pattern();
  // First run: snapshots every 10 ms find when the first and the last of
  // the ten characters appear. The text waits until start-up's display
  // switch is over, so that the events of the second run arrive on time.
  GameDir game;
  MakeGame(game,
           kHead + "STW(1500)\nCP(" + kTen + ")\nCW(1)\nCPS(20,200)\nCP(" + kTen + ")\nCW(1)\n%\n");
  std::string shots;
  for (int t = 1500; t <= 3000; t += 10)
    shots += " --snapshot " + std::to_string(t) + "=" +
             Quote((game / ("t" + std::to_string(t) + ".png")).string());
  RunResult r = game.RunVok(shots + " --stop-at 3100");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  int first = -1, last = -1;
  for (int t = 1500; t <= 3000; t += 10) {
    Shot s = ReadShot(game / ("t" + std::to_string(t) + ".png"));
    ASSERT_TRUE(s.ok) << t;
    const int n = CellsTyped(s, background);
    if (n >= 1 && first < 0) first = t;
    if (n == 10 && last < 0) last = t;
    EXPECT_EQ(CellsTyped(s, background, 200), 0) << t;  // the click wait holds the second text
  }
  ASSERT_GE(first, 0);
  ASSERT_GE(last, 0);
  // The tenth character comes 9 x 30 ms after the first.
  EXPECT_GE(last - first, 260);
  EXPECT_LE(last - first, 280);

  // Second run, repeatable to the millisecond: a click after the third
  // character; the rest appears at once and the click wait stays.
  GameDir again;
  MakeGame(again,
           kHead + "STW(1500)\nCP(" + kTen + ")\nCW(1)\nCPS(20,200)\nCP(" + kTen + ")\nCW(1)\n%\n");
  const int t0 = first - 10;  // the first character is drawn in (t0, first]
  WriteFileText(again / "events.txt", std::to_string(t0 + 75) + " click 300 300\n" +
                                          std::to_string(t0 + 900) + " click 300 300\n");
  auto at = [&](int t) {
    return std::to_string(t) + "=" + Quote((again / (std::to_string(t) + ".png")).string());
  };
  r = again.RunVok("--events " + Quote((again / "events.txt").string()) + " --snapshot " +
                   at(t0 + 40) + " --snapshot " + at(t0 + 120) + " --snapshot " + at(t0 + 800) +
                   " --snapshot " + at(t0 + 1400) + " --stop-at " + std::to_string(t0 + 1500));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Shot early = ReadShot(again / (std::to_string(t0 + 40) + ".png"));
  const Shot clicked = ReadShot(again / (std::to_string(t0 + 120) + ".png"));
  const Shot waiting = ReadShot(again / (std::to_string(t0 + 800) + ".png"));
  const Shot after = ReadShot(again / (std::to_string(t0 + 1400) + ".png"));
  ASSERT_TRUE(early.ok && clicked.ok && waiting.ok && after.ok);
  EXPECT_LT(CellsTyped(early, background), 4);
  EXPECT_EQ(CellsTyped(clicked, background), 10);
  EXPECT_EQ(CellsTyped(waiting, background, 200), 0);
  EXPECT_EQ(CellsTyped(after, background, 200), 10);
}

TEST(Text, NewPageClearsTheTextAndPutsTheCursorAtTheOrigin) {
  GameDir game;
  MakeGame(game, kHead + "STW(1500)\nCP(" + kTen + "\n" + kTen + ")\nCW(1)\nCP(\n雨)\nCW(2)\n%\n");
  WriteFileText(game / "events.txt", "3000 click 300 300\n3500 click 300 300\n");
  const fs::path mid = game / "mid.png", end = game / "end.png", dump = game / "state.json";
  RunResult r = game.RunVok("--events " + Quote((game / "events.txt").string()) +
                            " --snapshot 3300=" + Quote(mid.string()) +
                            " --snapshot 3800=" + Quote(end.string()) + " --dump-state " +
                            Quote(dump.string()) + " --stop-at 3900");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const std::vector<uint8_t> background = Pattern();
  const Shot m = ReadShot(mid), e = ReadShot(end);
  ASSERT_TRUE(m.ok && e.ok);
  // CW(1): the text stays and the next CP goes on from the cursor, a line
  // below the two lines.
  EXPECT_EQ(CellsTyped(m, background), 10);
  EXPECT_EQ(CellsTyped(m, background, 130), 10);
  EXPECT_NE(CellOf(m.pixels, 0, 160), CellOf(background, 0, 160));
  // CW(2): the page is the work canvas again, with no text (black here).
  EXPECT_EQ(std::count(e.pixels.begin(), e.pixels.end(), 0), static_cast<long>(e.pixels.size()));
  const Json state = Json::Parse(ReadFileText(dump));
  EXPECT_EQ(state["SceneState"]["cursorX"].Int(), kLeft);
  EXPECT_EQ(state["SceneState"]["cursorY"].Int(), kTop);
  EXPECT_EQ(state["SceneState"]["textLeft"].Int(), kLeft);
  EXPECT_EQ(state["SceneState"]["charStep"].Int(), kStep);
  EXPECT_EQ(state["SceneState"]["lineStep"].Int(), 30);
}

TEST(Text, CtrlHeldSkipsTheTextAndTheClickWaits) {
  GameDir game;
  // Ctrl goes down while the first STW waits.
  MakeGame(game,
           kHead + "STW(1000)\nCP(" + kTen + ")\nCW(1)\nCP(\n" + kTen + ")\nCW(1)\nCP(\n雨)\n%\n");
  WriteFileText(game / "events.txt", "50 ctrl down\n");
  const fs::path shot = game / "skip.png", dump = game / "state.json";
  RunResult r = game.RunVok("--events " + Quote((game / "events.txt").string()) +
                            " --snapshot 2500=" + Quote(shot.string()) + " --dump-state " +
                            Quote(dump.string()) + " --stop-at 2600");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Shot s = ReadShot(shot);
  ASSERT_TRUE(s.ok);
  const std::vector<uint8_t> background = Pattern();
  EXPECT_EQ(CellsTyped(s, background), 10);
  EXPECT_EQ(CellsTyped(s, background, 130), 10);
  const Json state = Json::Parse(ReadFileText(dump));
  // Three lines typed: the cursor after the one character of the third.
  EXPECT_EQ(state["SceneState"]["cursorX"].Int(), kLeft + kStep);
  EXPECT_EQ(state["SceneState"]["cursorY"].Int(), kTop + 60);
}

// Register displays: 0, 120, 1205 and -7 in CP (the command's colour) and
// in CPL (white digits), against the same glyphs drawn in this process.
TEST(Text, RegisterDisplaysInCpAndCplArePixelExact) {
  GameDir game;
  MakeGame(game, kHead +
                     "RIC(R1,=,0)\nRIC(R2,=,120)\nRIC(R3,=,1205)\nRIC(R4,=,-7)\n"
                     "CPC(255,200,0,R1　R2　R3　R4)\n"
                     "CPL(0,255,0,20,300,雨R1　R2　R3　R4)\nCW(1)\n%\n");
  const fs::path shot = game / "registers.png", dump = game / "state.json";
  RunResult r = game.RunVok("--snapshot 2000=" + Quote(shot.string()) + " --dump-state " +
                            Quote(dump.string()) + " --stop-at 2100");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const Shot s = ReadShot(shot);
  ASSERT_TRUE(s.ok);

  // The same font here: the window's fonts give FontScale, then size 18.
  graphics::AllocateCanvases();
  int failed = 0;
  ASSERT_EQ(graphics::CreateTextFonts(failed), 1);
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  ASSERT_EQ(graphics::SelectScaledFont(18, 400, graphics::kFaceHeiti, screen), 1);
  state::Store().systemData.GlyphOutlineOk = graphics::ProbeGlyphOutline();
  ASSERT_EQ(state::Store().systemData.GlyphOutlineOk, 1);
  const platform::TextMetrics tm = platform::GetTextMetrics(*screen.font);
  std::vector<uint8_t> want = Pattern();
  auto draw = [&](int x, int y, const std::string& ch, uint32_t colour) {
    graphics::DrawGlyph(screen, x, y, tm.descent, tm.height, colour, ch, want.data());
  };
  auto digits = [&](int x, int y, const char* text, uint32_t colour) {
    for (const char* d = text; *d; ++d, x += kStep) {
      if (*d != ' ') draw(x, y, std::string{'\xA3', static_cast<char>(0xB0 + *d - '0')}, colour);
    }
  };
  // "0 120 1205 0": the full-width spaces only advance.
  digits(kLeft, kTop, "0 120 1205 0", 255u + 256u * 200u);
  draw(kLeft, 300, "\xD3\xEA", 256u * 255u);  // 雨 in green
  digits(kLeft + kStep, 300, "0 120 1205 0", graphics::kWhite);
  graphics::ReleaseTextFonts();
  graphics::ReleaseCanvases();

  size_t diff = 0;
  while (diff < want.size() && want[diff] == s.pixels[diff]) ++diff;
  EXPECT_EQ(diff, want.size()) << "first difference at x " << diff / 3 % 640 << ", y "
                               << 479 - diff / 1920;
  const Json state = Json::Parse(ReadFileText(dump));
  EXPECT_EQ(state["SceneState"]["cursorX"].Int(), kLeft + 12 * kStep);  // CPL does not move it
  EXPECT_EQ(state["SceneState"]["cursorY"].Int(), kTop);
}

}  // namespace
}  // namespace vok::test

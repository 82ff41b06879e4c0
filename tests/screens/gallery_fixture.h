// The extras screens in-process: their page pictures and region maps
// written by the test as loose pictures, the caller's canvases set to
// patterns, input latched at chosen times of the simulated clock.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/audio.h"
#include "script/scene_fixture.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::test {

struct Box {
  int x, y, w, h;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

// Grid of buttons 1..n: six a row, 80x80, 100 apart, rows 150 apart.
inline Box GridBox(int n) { return {((n - 1) % 6) * 100 + 10, ((n - 1) / 6) * 150 + 50, 80, 80}; }
// Top-page button k (1..6) of the gallery: a row at the bottom.
inline Box RowBox(int k) { return {(k - 1) * 100 + 10, 400, 80, 40}; }
// The back button of the grid pages (region 120).
inline const Box kBackBox{500, 400, 100, 50};

class ExtrasTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    script::ResetTextCommands();
    pics_.clear();
    next_ = 0;
    Sd().TransitionStyle = 2;
    Sd().MusicOn = 1;
    screen_ = Pixels::Pattern(1);
    work_ = Pixels::Pattern(2);
    background_ = Pixels::Pattern(3);
    transition_ = Pixels::Pattern(4);
    screen_.Into(Canvases().screen);
    work_.Into(Canvases().work);
    background_.Into(Canvases().background);
    transition_.Into(Canvases().transition);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
    // A screen that misses its way out ends as the program closes, and
    // its test fails instead of hanging.
    QuitAt(60000);
  }
  state::SystemData& Sd() { return state::Store().systemData; }

  // A picture of one colour of its own, written as NAME.bmp.
  const Pixels& Flat(const std::string& name) {
    ++next_;
    Pixels p(640, 480,
             {uint8_t(next_ * 37 + 11), uint8_t(next_ * 13 + 3), uint8_t(250 - next_ * 5)});
    // A second colour in one corner: a picture is not taken for another
    // by its fill alone.
    p.Rect(0, 0, 4, 4, {uint8_t(next_), 1, 2});
    return Keep(name, p);
  }
  const Pixels& Keep(const std::string& name, const Pixels& p) {
    WritePicture(name, p);
    return pics_[name] = p;
  }
  // A region map: 255 everywhere but the boxes, each of its region value.
  const Pixels& Map(const std::string& name, const std::vector<std::pair<int, Box>>& regions) {
    Pixels p(640, 480, {255, 0, 0});
    for (const auto& [value, b] : regions) p.Rect(b.x, b.y, b.w, b.h, {uint8_t(value), 0, 0});
    return Keep(name, p);
  }
  // base with the pixels of lit wherever map holds r.
  static Pixels Lit(Pixels base, const Pixels& lit, const Pixels& map, int r) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (map.At(x, y)[0] == r) base.Set(x, y, lit.Get(x, y));
    return base;
  }
  const Pixels& P(const std::string& name) { return pics_.at(name); }

  static void ClickAt(uint32_t ms, const Box& b) {
    At(ms, [b] { Click(b.cx(), b.cy()); });
  }
  static void HoverAt(uint32_t ms, const Box& b) {
    At(ms, [b] { MoveCursor(b.cx(), b.cy()); });
  }
  static void RightAt(uint32_t ms) {
    At(ms, [] { core::Input().rightDown = 1; });
  }
  static void QuitAt(uint32_t ms) {
    At(ms, [] { core::QuitRequested() = 1; });
  }
  // The caller's background and transition canvases are back.
  void ExpectCallerCanvasesBack() {
    EXPECT_EQ(Pixels(Canvases().background), background_);
    EXPECT_EQ(Pixels(Canvases().transition), transition_);
  }

  // A short WAV file of 16-bit mono samples at 44,100 Hz.
  static void WriteWav(const std::string& path, int samples = 4096) {
    auto le = [](uint32_t v, int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
      return s;
    };
    const uint32_t data = uint32_t(samples) * 2;
    std::ofstream(path, std::ios::binary)
        << "RIFF" << le(36 + data, 4) << "WAVEfmt " << le(16, 4) << le(1, 2) << le(1, 2)
        << le(44100, 4) << le(88200, 4) << le(2, 2) << le(16, 2) << "data" << le(data, 4)
        << std::string(data, '\x01');
  }

  std::map<std::string, Pixels> pics_;
  int next_ = 0;
  Pixels screen_, work_, background_, transition_;
};

}  // namespace vok::test

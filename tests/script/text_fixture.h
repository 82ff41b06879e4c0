// Message-text commands run in-process: the canvases and the window's text
// fonts, a known picture in the work canvas (and so on the screen and the
// window), and the script run either statement by statement on this thread
// or on the script thread of the simulated clock while this thread acts at
// chosen virtual times (presses, Ctrl, looking at the window).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "script/script_fixture.h"
#include "script/text_commands.h"

namespace vok::test {

// The pixels of a rectangle of a 640x480 bottom-up buffer, top row first.
inline std::vector<uint8_t> RectOf(const uint8_t* pixels, int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  for (int r = y; r < y + h; ++r) {
    const uint8_t* row = pixels + static_cast<size_t>(479 - r) * 1920 + static_cast<size_t>(x) * 3;
    out.insert(out.end(), row, row + static_cast<size_t>(w) * 3);
  }
  return out;
}

class TextTest : public ScriptTest {
 protected:
  struct Step {
    uint64_t atMs;  // after the start of the run
    std::function<void()> action;
  };

  void SetUp() override {
    ScriptTest::SetUp();
    graphics::AllocateCanvases();
    int failed = 0;
    ASSERT_EQ(graphics::CreateTextFonts(failed), 1);
    state::Store().systemData.GlyphOutlineOk = 1;
    // Metrics as CS would leave them for the window's font.
    const platform::TextMetrics tm = platform::GetTextMetrics(*Screen().font);
    Live().fontHeight = tm.height;
    Live().fontDescent = tm.descent;
    Live().charStep = 32;
    Live().lineStep = 40;
    // A picture that differs in every byte, so that any misplaced copy shows.
    graphics::Canvas& work = Work();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint8_t* p = work.At(x, y);
        p[0] = static_cast<uint8_t>(x * 3 + y);
        p[1] = static_cast<uint8_t>(x + y * 7);
        p[2] = static_cast<uint8_t>(90 + x - 2 * y);
      }
    }
    graphics::Present(Screen(), work);
    graphics::Present(graphics::kWindowDC, Screen());
  }
  void TearDown() override {
    graphics::ReleaseTextFonts();
    graphics::ReleaseCanvases();
    script::ResetTextCommands();
    ScriptTest::TearDown();
  }

  // A script from its first byte, whatever ran before it.
  void LoadText(const std::string& text, bool crlf = true) {
    Live().position = 0;
    script::Runtime().ended = false;
    Load(text, crlf);
  }

  graphics::Canvas& Screen() { return graphics::ProgramCanvases().screen; }
  graphics::Canvas& Work() { return graphics::ProgramCanvases().work; }
  const uint8_t* Window() { return platform::WindowSurfacePixels(); }
  std::vector<uint8_t> WindowRect(int x, int y, int w, int h) {
    return RectOf(Window(), x, y, w, h);
  }
  std::vector<uint8_t> ScreenRect(int x, int y, int w, int h) {
    return RectOf(Screen().pixels, x, y, w, h);
  }
  std::vector<uint8_t> WorkRect(int x, int y, int w, int h) {
    return RectOf(Work().pixels, x, y, w, h);
  }
  bool WindowIs(const graphics::Canvas& c) {
    return std::memcmp(Window(), c.pixels, c.Bytes()) == 0;
  }

  // Runs the loaded script on the script thread; this thread performs each
  // step at its time, then waits for the end of the script. A script still
  // waiting at `limitMs` is ended as the program's closing ends it.
  // Returns the virtual time (from the start) at which the thread ended.
  uint64_t RunThreaded(const std::vector<Step>& steps, uint64_t limitMs = 20000) {
    std::atomic<bool> done{false};
    std::atomic<uint64_t> endedAt{0};
    const uint64_t start = platform::ElapsedMs();
    platform::ThreadHandle thread = platform::StartThread(platform::ThreadRole::Script, [&] {
      while (!script::Runtime().ended) {
        if (script::ExecuteStatement() == script::Flow::EndThread) break;
        if (!script::WaitStep()) break;
      }
      endedAt = platform::ElapsedMs() - start;
      done = true;
    });
    auto sleepUntil = [&](uint64_t at) {
      while (!done && platform::ElapsedMs() - start < at) {
        platform::SleepMs(static_cast<uint32_t>(at - (platform::ElapsedMs() - start)));
      }
    };
    for (const Step& s : steps) {
      sleepUntil(s.atMs);
      s.action();
    }
    while (!done && platform::ElapsedMs() - start < limitMs) platform::SleepMs(1);
    if (!done) core::QuitRequested() = 1;
    platform::JoinThread(thread);
    core::QuitRequested() = 0;
    return endedAt;
  }

  // What glyphs drawn at the given places leave on a copy of the screen.
  struct Placed {
    int x, y;
    std::string ch;
    uint32_t colour;
  };
  std::vector<uint8_t> ScreenWith(const std::vector<Placed>& glyphs) {
    std::vector<uint8_t> ref(Screen().pixels, Screen().pixels + Screen().Bytes());
    for (const Placed& g : glyphs) {
      graphics::DrawGlyph(Screen(), g.x, g.y, Live().fontDescent, Live().fontHeight, g.colour, g.ch,
                          ref.data());
    }
    return ref;
  }
  bool ScreenEquals(const std::vector<uint8_t>& ref) {
    return std::memcmp(Screen().pixels, ref.data(), ref.size()) == 0;
  }
};

// Ten different hanzi of code page 936.
inline std::string Hanzi(int k) {
  return std::string{static_cast<char>(0xB0 + k / 10), static_cast<char>(0xA1 + k % 10 * 7)};
}
inline std::string TenHanzi() {
  std::string s;
  for (int k = 0; k < 10; ++k) s += Hanzi(k);
  return s;
}
inline std::string FullWidthDigit(int d) {
  return std::string{'\xA3', static_cast<char>(0xB0 + d)};
}

}  // namespace vok::test

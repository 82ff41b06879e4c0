// Scene, choice and canvas commands run in-process on the simulated clock:
// pictures written by the test as loose files of a scratch directory, the
// headless window surface read back, input latched at chosen virtual times.
#pragma once
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "script/script_fixture.h"

namespace vok::test {

namespace fs = std::filesystem;

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Bgr&) const = default;
};
inline void PrintTo(const Bgr& p, std::ostream* os) {
  *os << "(b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << ")";
}

// A picture or canvas copy of its own: bottom-up rows of width * 3 bytes.
struct Pixels {
  int width = 640, height = 480;
  std::vector<uint8_t> bytes;
  Pixels(int w = 640, int h = 480, Bgr fill = {}) : width(w), height(h), bytes(size_t(w) * h * 3) {
    Fill(fill);
  }
  explicit Pixels(const graphics::Canvas& c)
      : width(c.width), height(c.height), bytes(c.pixels, c.pixels + c.Bytes()) {}
  static Pixels Window() {
    Pixels p;
    const uint8_t* s = platform::WindowSurfacePixels();
    p.bytes.assign(s, s + p.bytes.size());
    return p;
  }
  void Fill(Bgr c) {
    for (size_t i = 0; i < bytes.size(); i += 3) {
      bytes[i] = c.b;
      bytes[i + 1] = c.g;
      bytes[i + 2] = c.r;
    }
  }
  uint8_t* At(int x, int y) { return bytes.data() + (size_t(height - 1 - y) * width + x) * 3; }
  const uint8_t* At(int x, int y) const {
    return bytes.data() + (size_t(height - 1 - y) * width + x) * 3;
  }
  Bgr Get(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Bgr c) {
    uint8_t* p = At(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  void Rect(int x, int y, int w, int h, Bgr c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  // A pattern that differs in every byte position that matters.
  static Pixels Pattern(int seed, int w = 640, int h = 480) {
    Pixels p(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        p.Set(x, y,
              {uint8_t(x * 7 + y + seed), uint8_t(y * 3 + seed * 5),
               uint8_t((x / 8) ^ (y / 8) ^ seed)});
    return p;
  }
  void Into(graphics::Canvas& c) const { std::copy(bytes.begin(), bytes.end(), c.pixels); }
  graphics::Canvas View() {
    graphics::Canvas c;
    c.pixels = bytes.data();
    c.width = width;
    c.height = height;
    c.stride = width * 3;
    return c;
  }
  bool operator==(const Pixels& o) const { return bytes == o.bytes; }
  // The first differing pixel, for messages.
  std::string FirstDifference(const Pixels& o) const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (!(Get(x, y) == o.Get(x, y))) {
          std::ostringstream s;
          s << "first difference at (" << x << ", " << y << ")";
          return s.str();
        }
    return "equal";
  }
};

// A loose picture NAME.bmp in the current directory.
inline void WritePicture(const std::string& name, const Pixels& p) {
  ASSERT_TRUE(archive::WriteBmpFile(name + ".bmp", p.bytes.data(), p.width, p.height, p.width * 3));
}

class SceneTest : public ScriptTest {
 protected:
  static void SetUpTestSuite() {
    ScriptTest::SetUpTestSuite();
    static bool backend = [] {
      EXPECT_TRUE(platform::SelectBackend("headless", {}));
      return true;
    }();
    (void)backend;
  }
  void SetUp() override {
    ++generation;
    ScriptTest::SetUp();
    // A test may start over with SetUp() for each of its cases.
    if (fonts_) graphics::ReleaseTextFonts();
    fonts_ = false;
    if (dir_.empty()) {
      saved_ = platform::CurrentDir();
    } else {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("vok_scenes_" + std::to_string(random()) + "_" + std::to_string(random()));
    fs::create_directories(dir_);
    ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
    graphics::AllocateCanvases();
    graphics::Canvases& c = graphics::ProgramCanvases();
    std::fill(c.storage.get(), c.storage.get() + 640 * 480 * 3 * 6 + 1280 * 1200 * 3, 0);
    graphics::Present(graphics::kWindowDC, c.screen);
    state::Store().systemData.MmxEnabled = 1;
    MoveCursor(-50, -50);
  }
  void TearDown() override {
    ++generation;
    if (fonts_) graphics::ReleaseTextFonts();
    platform::InjectAllocFailures(0, 0);
    platform::SetCurrentDir(saved_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ScriptTest::TearDown();
  }

  // The text fonts of the window, as start-up creates them.
  void CreateFonts() {
    int failed = 0;
    ASSERT_EQ(graphics::CreateTextFonts(failed), 1);
    fonts_ = true;
    platform::TextMetrics tm = platform::GetTextMetrics(*graphics::ProgramCanvases().screen.font);
    Live().fontHeight = tm.height;
    Live().fontDescent = tm.descent;
    Live().charStep = 24;
    state::Store().systemData.GlyphOutlineOk = 1;
  }

  // A new script text from position 0, ended by the end marker.
  void Fresh(const std::string& text) {
    std::memset(script::ScriptData().text, 0, text.size() + 16);
    std::memset(script::ScriptData().labels, 0, sizeof script::ScriptData().labels);
    script::Runtime().ended = false;
    Live().position = 0;
    Load(text + "\n%");
  }
  // Runs the script's statements, each followed by its statement-end wait.
  int RunScript(const std::string& text) {
    Fresh(text);
    return Run();
  }
  // Runs one statement without the statement-end wait; its duration in
  // milliseconds of the clock.
  uint32_t Statement(const std::string& text, script::Flow* flow = nullptr) {
    Fresh(text);
    const uint32_t start = platform::TickCount();
    script::Flow f = script::ExecuteStatement();
    if (flow) *flow = f;
    return platform::TickCount() - start;
  }

  // fn runs when the clock is about to pass now + ms (it must not read the
  // clock). Hooks left over from an earlier case never run.
  static void At(uint32_t ms, std::function<void()> fn) {
    platform::AtElapsed(platform::ElapsedMs() + ms, [gen = generation, fn = std::move(fn)] {
      if (gen == generation) fn();
    });
  }
  // The window surface as it stands at now + ms, into `out`.
  static void ShotAt(uint32_t ms, Pixels& out) {
    At(ms, [&out] { out = Pixels::Window(); });
  }
  static void MoveCursor(int x, int y) {
    platform::ClientToScreen(x, y);
    platform::SetCursorScreen(x, y);
  }
  // A left press latched at (x, y) of the client area.
  static void Press(int x, int y) {
    core::InputState& in = core::Input();
    in.leftDownX = x;
    in.leftDownY = y;
    in.leftDown = 1;
  }
  static void Click(int x, int y) {
    MoveCursor(x, y);
    Press(x, y);
  }
  static graphics::Canvases& Canvases() { return graphics::ProgramCanvases(); }
  static inline int generation = 0;

 private:
  fs::path dir_;
  std::string saved_;
  bool fonts_ = false;
};

}  // namespace vok::test

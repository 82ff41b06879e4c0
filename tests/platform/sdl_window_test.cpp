// The real window on a display (run under an X server such as Xvfb; skipped
// when there is none; one window test only, so that parallel runs do not
// put two windows on one screen): what the screen shows after the surface is drawn,
// windowed and full screen, the screen's size while full screen is on, and
// the cursor's client position in both modes. The screen is read back with
// ImageMagick's `import` (the checks that need it are skipped without it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/image_io.h"
#include "platform/clock.h"
#include "platform/picture_view.h"
#include "platform/window.h"

// (The session bus library that SDL starts keeps a buffer to the process
// end; the platform layer tells the leak checker so.)

namespace vok::platform {
namespace {

int32_t Proc(Message& m) { return DefaultWindowProc(m); }

// A picture of four flat quadrants with a white 8x8 square at (0, 0) and a
// black one at (632, 472), so that position, orientation and colour order
// are all visible.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb PatternAt(int x, int y) {
  if (x < 8 && y < 8) return {255, 255, 255};
  if (x >= 632 && y >= 472) return {0, 0, 0};
  if (y < 240) return x < 320 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  return x < 320 ? Rgb{0, 0, 255} : Rgb{255, 255, 0};
}
std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> px(640 * 480 * 3);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      Rgb c = PatternAt(x, y);
      uint8_t* p = &px[static_cast<size_t>(479 - y) * 1920 + x * 3];
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return px;
}

void PumpFor(int ms) {
  uint64_t end = ElapsedMs() + static_cast<uint64_t>(ms);
  while (ElapsedMs() < end) {
    Message m;
    while (PeekMessage(m)) DispatchMessage(m);
    SleepMs(5);
  }
}

struct Screenshot {
  std::vector<uint8_t> px;  // bottom-up BGR
  int w = 0, h = 0;
  Rgb At(int x, int y) const {
    const uint8_t* p = &px[static_cast<size_t>(h - 1 - y) * w * 3 + x * 3];
    return {p[2], p[1], p[0]};
  }
};

bool HaveImport() { return std::system("command -v import >/dev/null 2>&1") == 0; }

bool TakeScreenshot(Screenshot& s) {
  std::string path = std::string(VOK_BINARY_DIR) + "/sdl_window_test_screen.png";
  std::string cmd = "import -window root '" + path + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  bool ok = formats::ReadPng(path, s.px, s.w, s.h);
  std::remove(path.c_str());
  return ok;
}

bool Near(Rgb a, Rgb b) {
  auto d = [](int p, int q) { return p > q ? p - q : q - p; };
  return d(a.r, b.r) <= 8 && d(a.g, b.g) <= 8 && d(a.b, b.b) <= 8;
}

class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    InitClock(false);
    if (!SelectBackend("sdl", {})) GTEST_SKIP() << "the display cannot be opened";
    ASSERT_TRUE(CreateMainWindow("VOK \xe8\xa9\xa6\xe9\xa8\x93", Proc));
  }
  void TearDown() override {
    if (MainWindowExists()) DestroyMainWindow();
  }
};

TEST(SdlWindowStart, FailsCleanlyWithoutADisplay) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) {
    GTEST_SKIP() << "a display is there";
  }
  InitClock(false);
  EXPECT_FALSE(SelectBackend("sdl", {}));
  EXPECT_EQ(AutomationError(), "cannot open the display");
  // The headless backend still starts afterwards.
  EXPECT_TRUE(SelectBackend("headless", {}));
}

TEST_F(SdlWindow, ShowsTheSurfaceWindowedAndFullScreen) {
  const int desktopW = ScreenWidth(), desktopH = ScreenHeight();
  ASSERT_GT(desktopW, 640);
  EXPECT_GE(ScreenBitsPerPixel(), 16);

  // A captioned window at (100, 50): its client area begins at (103, 73).
  MoveWindow(100, 50, 646, 506);
  int cw = 0, ch = 0;
  GetClientSize(cw, ch);
  ASSERT_EQ(cw, 640);
  ASSERT_EQ(ch, 480);
  std::vector<uint8_t> pattern = Pattern();
  BlitToWindow(pattern.data(), 1920, 480, 0, 0, 640, 480, 0, 0);
  PumpFor(400);

  // With no window manager the client area lies exactly where it was put.
  int cx = 0, cy = 0;
  GetCursorScreen(cx, cy);
  int clientX = cx, clientY = cy;
  ScreenToClient(clientX, clientY);
  EXPECT_EQ(cx - clientX, 103);
  EXPECT_EQ(cy - clientY, 73);

  const bool canLook = HaveImport();
  Screenshot shot;
  if (canLook) {
    ASSERT_TRUE(TakeScreenshot(shot));
    ASSERT_EQ(shot.w, desktopW);
    ASSERT_EQ(shot.h, desktopH);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{8, 0}, std::pair{319, 239},
                        std::pair{320, 239}, std::pair{319, 240}, std::pair{320, 240},
                        std::pair{631, 479}, std::pair{639, 479}, std::pair{100, 400}}) {
      EXPECT_EQ(shot.At(103 + x, 73 + y), PatternAt(x, y)) << x << "," << y;
    }
  }

  // Full screen: the screen reports 640x480, the picture fills the desktop
  // as far as its aspect allows.
  ASSERT_TRUE(SwitchDisplayTo640x480());
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_EQ(ScreenHeight(), 480);
  SetWindowStyle(WindowStyle::Popup);
  MoveWindow(0, 0, 640, 480);
  PumpFor(400);
  view::ViewRect r = view::FitPicture(desktopW, desktopH);
  // The pointer has not moved: its client position is the same desktop
  // point seen through the scaled picture.
  int fx = 0, fy = 0;
  GetCursorScreen(fx, fy);
  ScreenToClient(fx, fy);
  view::PicturePoint want = view::OutputToPicture(r, cx, cy, true);
  EXPECT_EQ(fx, want.x);
  EXPECT_EQ(fy, want.y);
  if (canLook) {
    ASSERT_TRUE(TakeScreenshot(shot));
    ASSERT_EQ(shot.w, desktopW);
    // The middles of the four quadrants.
    for (auto [x, y] :
         {std::pair{160, 120}, std::pair{480, 120}, std::pair{160, 360}, std::pair{480, 360}}) {
      int ox = r.x + x * r.w / 640, oy = r.y + y * r.h / 480;
      EXPECT_TRUE(Near(shot.At(ox, oy), PatternAt(x, y))) << x << "," << y;
    }
    // The bars are black.
    if (r.x > 0) {
      EXPECT_EQ(shot.At(r.x / 2, desktopH / 2), (Rgb{0, 0, 0}));
      EXPECT_EQ(shot.At(desktopW - 1 - r.x / 2, desktopH / 2), (Rgb{0, 0, 0}));
    }
    if (r.y > 0) {
      EXPECT_EQ(shot.At(desktopW / 2, r.y / 2), (Rgb{0, 0, 0}));
    }
  }

  // Back to the desktop and the captioned window.
  ASSERT_TRUE(RestoreDisplayMode());
  EXPECT_EQ(ScreenWidth(), desktopW);
  EXPECT_EQ(ScreenHeight(), desktopH);
  EXPECT_FALSE(RestoreDisplayMode());  // nothing left to restore
  SetWindowStyle(WindowStyle::Captioned);
  MoveWindow(20, 30, 646, 506);
  PumpFor(400);
  if (canLook) {
    ASSERT_TRUE(TakeScreenshot(shot));
    EXPECT_EQ(shot.At(23, 53), PatternAt(0, 0));
    EXPECT_EQ(shot.At(23 + 400, 53 + 300), PatternAt(400, 300));
    // What lies right of the client area is no longer the picture.
    EXPECT_NE(shot.At(23 + 700, 53 + 100), PatternAt(639, 100));
  }

  // A partial copy: only its 16x16 grey block, from (300, 200) of the
  // source to (10, 20) of the window, changes on the screen.
  std::vector<uint8_t> grey(640 * 480 * 3, 0x80);
  BlitToWindow(grey.data(), 1920, 480, 300, 200, 16, 16, 10, 20);
  PumpFor(300);
  if (canLook) {
    ASSERT_TRUE(TakeScreenshot(shot));
    // (Near: a 16-bit display rounds the grey.)
    EXPECT_TRUE(Near(shot.At(23 + 10, 53 + 20), Rgb{128, 128, 128}));
    EXPECT_TRUE(Near(shot.At(23 + 25, 53 + 35), Rgb{128, 128, 128}));
    EXPECT_EQ(shot.At(23 + 26, 53 + 36), PatternAt(26, 36));
    EXPECT_EQ(shot.At(23 + 9, 53 + 20), PatternAt(9, 20));
    EXPECT_EQ(shot.At(23 + 5, 53 + 5), PatternAt(5, 5));
  }
}

}  // namespace
}  // namespace vok::platform

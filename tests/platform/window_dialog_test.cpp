// The program's own dialog publishes its buttons for a game controller while
// it is up: pressed and released at the middle of the second hot spot, a
// yes/no dialog answers no, and what was published before comes back.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/hot_spots.h"
#include "platform/window.h"

namespace vok::platform::detail {
namespace {

// A window that only answers: each pump records the hot spots published,
// then presses and releases the left button at the middle of the last one.
class PressingBackend final : public Backend {
 public:
  bool Start(int) override { return true; }
  bool CreateWindow(const std::string&) override { return true; }
  void HideWindow() override {}
  void ApplyGeometry() override {}
  int ScreenWidth() override { return 1024; }
  int ScreenHeight() override { return 768; }
  int ScreenBitsPerPixel() override { return 24; }
  bool SwitchTo640x480() override { return true; }
  bool RestoreMode() override { return true; }
  bool CursorClient(int&, int&) override { return false; }
  bool ControlDown() override { return false; }
  void Present(const uint8_t*) override {}
  bool MessageBox(const std::string&, const std::string&) override { return true; }
  int YesNo(const YesNoDialogText&) override { return 1; }
  bool ModalDialogsWait() override { return true; }
  void Pump(std::deque<Message>& out) override {
    seen = CurrentHotSpots();
    Message m;
    if (++pumps > 50) {  // no button where it should be: Enter ends it with yes
      m.id = MsgId::KeyDown;
      m.wParam = kKeyEnter;
      out.push_back(m);
      return;
    }
    if (seen.empty()) return;
    m.ptX = HotSpotCentreX(seen.back());
    m.ptY = HotSpotCentreY(seen.back());
    m.id = MsgId::LButtonDown;
    out.push_back(m);
    m.id = MsgId::LButtonUp;
    out.push_back(m);
  }
  std::vector<HotSpot> seen;
  int pumps = 0;
};

TEST(WindowDialog, ItsButtonsAreTheHotSpotsWhileItIsUp) {
  ASSERT_TRUE(SelectBackend("headless", {}));
  const HotSpot before[] = {{1, 1, 5, 5}};
  const HotSpotScope underneath(before);
  PressingBackend backend;
  const YesNoDialogText dialog{"caption", "text", "yes", "no", true};
  EXPECT_EQ(RunWindowDialog(backend, "caption", "quit?", &dialog), 2);
  ASSERT_EQ(backend.seen.size(), 2u);
  EXPECT_LT(backend.seen[0].x + backend.seen[0].w, backend.seen[1].x);  // yes, then no
  EXPECT_EQ(backend.seen[0].y, backend.seen[1].y);
  ASSERT_EQ(CurrentHotSpots().size(), 1u);
  EXPECT_EQ(CurrentHotSpots()[0].x, 1);
}

}  // namespace
}  // namespace vok::platform::detail

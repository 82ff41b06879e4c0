// The buttons of the screen that waits for the player now, in picture
// pixels, so that a game controller's D-pad and stick can jump the pointer
// from one to the next. The screens and the choices above publish them
// when their loop starts (the platform cannot look into them); the window's
// backend reads them on the main thread. Any thread.
#pragma once
#include <span>
#include <vector>

namespace vok::platform {

struct HotSpot {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const HotSpot&) const = default;
};

enum class PadDirection { Up, Down, Left, Right };

// The buttons now (none: the controller moves the pointer freely).
std::vector<HotSpot> CurrentHotSpots();

// Publishes `spots` for the time it lives, and gives back what was
// published before when it ends (a screen opened from another one, the
// system menu from a choice). Empty rectangles are left out.
class HotSpotScope {
 public:
  explicit HotSpotScope(std::span<const HotSpot> spots);
  ~HotSpotScope();
  HotSpotScope(const HotSpotScope&) = delete;
  HotSpotScope& operator=(const HotSpotScope&) = delete;
  // A new set in place of this scope's own (a screen that turned a page).
  void Replace(std::span<const HotSpot> spots);

 private:
  std::vector<HotSpot> before_;
};

// The button to go to from the pointer at (x, y) in direction d: among
// those whose centre lies in the direction's 90-degree cone (seen from the
// centre of the button under the pointer, or from the pointer), the one
// nearest along the direction, an offset across it counting twice. With
// the pointer on no button and none in the cone, the nearest of all. -1
// for none.
int NextHotSpot(std::span<const HotSpot> spots, int x, int y, PadDirection d);

// Where the pointer goes on a button: its centre.
inline int HotSpotCentreX(const HotSpot& s) { return s.x + s.w / 2; }
inline int HotSpotCentreY(const HotSpot& s) { return s.y + s.h / 2; }

}  // namespace vok::platform

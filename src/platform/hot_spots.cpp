/*
 * Keeps one process-wide list of button rectangles behind a mutex, and picks the button that lies
 * in a given direction. A scope swaps its own list in and holds the earlier one until it ends, so
 * nested scopes have to end in reverse order. Readers get a copy, and the search works on the span
 * it is given without the lock.
 */
#include "platform/hot_spots.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace vok::platform {
namespace {

struct Published {
  std::mutex mutex;
  std::vector<HotSpot> spots;
};
Published& PublishedSpots() {
  static Published p;
  return p;
}

std::vector<HotSpot> Usable(std::span<const HotSpot> spots) {
  std::vector<HotSpot> out;
  for (const HotSpot& s : spots) {
    if (s.w > 0 && s.h > 0) out.push_back(s);
  }
  return out;
}

std::vector<HotSpot> Swap(std::vector<HotSpot> spots) {
  Published& p = PublishedSpots();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.spots.swap(spots);
  return spots;
}

// The right and bottom edges are outside: x = 10, w = 5 covers 10 to 14. The sums are 64-bit so
// that they cannot overflow.
bool Inside(const HotSpot& s, int x, int y) {
  return x >= s.x && y >= s.y && int64_t{x} < int64_t{s.x} + s.w && int64_t{y} < int64_t{s.y} + s.h;
}

}  // namespace

std::vector<HotSpot> CurrentHotSpots() {
  Published& p = PublishedSpots();
  std::lock_guard<std::mutex> lock(p.mutex);
  return p.spots;
}

HotSpotScope::HotSpotScope(std::span<const HotSpot> spots) : before_(Swap(Usable(spots))) {}

HotSpotScope::~HotSpotScope() { Swap(std::move(before_)); }

// Drops the set swapped out, this scope's own; before_ stays untouched for the destructor.
void HotSpotScope::Replace(std::span<const HotSpot> spots) { Swap(Usable(spots)); }

int NextHotSpot(std::span<const HotSpot> spots, int x, int y, PadDirection d) {
  int from = -1;
  for (size_t i = 0; i < spots.size() && from < 0; ++i) {
    if (Inside(spots[i], x, y)) from = static_cast<int>(i);
  }
  int64_t ox = x, oy = y;
  if (from >= 0) {
    ox = HotSpotCentreX(spots[from]);
    oy = HotSpotCentreY(spots[from]);
  }
  const int dx = d == PadDirection::Left ? -1 : d == PadDirection::Right ? 1 : 0;
  const int dy = d == PadDirection::Up ? -1 : d == PadDirection::Down ? 1 : 0;
  int best = -1, nearest = -1;
  int64_t bestScore = std::numeric_limits<int64_t>::max();
  int64_t nearestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < spots.size(); ++i) {
    if (static_cast<int>(i) == from) continue;
    const int64_t cx = int64_t{HotSpotCentreX(spots[i])} - ox;
    const int64_t cy = int64_t{HotSpotCentreY(spots[i])} - oy;
    const int64_t along = cx * dx + cy * dy;
    const int64_t across = std::llabs(cx * dy - cy * dx);
    // Going Right, a centre offset by (30, 10) scores 30 + 2 * 10 = 50 and beats (60, 0); (10, 20)
    // is outside the cone. On a tie the earlier button stays.
    if (along > 0 && across <= along && along + 2 * across < bestScore) {
      bestScore = along + 2 * across;
      best = static_cast<int>(i);
    }
    const int64_t distance = cx * cx + cy * cy;
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = static_cast<int>(i);
    }
  }
  if (best < 0 && from < 0) return nearest;
  return best;
}

}  // namespace vok::platform

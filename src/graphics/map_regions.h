// The regions of a hit map (a picture whose blue byte names the region
// under each pixel), as the buttons a game controller steps between.
#pragma once
#include <vector>

#include "graphics/canvas.h"
#include "platform/hot_spots.h"

namespace vok::graphics {

struct MapRegion {
  int value = 0;
  platform::HotSpot spot;  // where the pointer goes to reach it
};

// Each value of `map` but 0 and 255 (no region), in the order of the values:
// its bounding rectangle, or a single pixel of the region where the
// rectangle's centre lies outside it (a ring, an L). None for a canvas that
// is not 640x480.
std::vector<MapRegion> MapRegions(const Canvas& map);

// The spots of `regions`, in their order.
std::vector<platform::HotSpot> SpotsOf(const std::vector<MapRegion>& regions);

}  // namespace vok::graphics

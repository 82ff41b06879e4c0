/*
 * Turns a hit map into a list of targets in one pass over its pixels, then one pass over the
 * values. The first gathers a bounding box and first pixel per blue byte; the second makes a
 * region of each value found and checks its centre against the map.
 */
#include "graphics/map_regions.h"

#include <algorithm>
#include <array>

#include "graphics/primitives.h"

namespace vok::graphics {

std::vector<MapRegion> MapRegions(const Canvas& map) {
  std::vector<MapRegion> out;
  if (!map.pixels || map.width != kCanvasWidth || map.height != kCanvasHeight) return out;
  struct Box {
    int x0 = kCanvasWidth, y0 = kCanvasHeight, x1 = -1, y1 = -1;
    int firstX = 0, firstY = 0;
  };
  std::array<Box, 256> boxes{};
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      Box& b = boxes[map.At(x, y)[0]];
      // x1 stays -1 until a value is first seen, which also marks absent values below.
      if (b.x1 < 0) {
        b.firstX = x;
        b.firstY = y;
      }
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  for (int v = 1; v < 255; ++v) {
    const Box& b = boxes[v];
    if (b.x1 < 0) continue;
    MapRegion r;
    r.value = v;
    r.spot = {b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
    if (GetMaskValue(platform::HotSpotCentreX(r.spot), platform::HotSpotCentreY(r.spot), map) !=
        v) {
      // The first pixel met in the scan is certain to carry the value.
      r.spot = {b.firstX, b.firstY, 1, 1};
    }
    out.push_back(r);
  }
  return out;
}

std::vector<platform::HotSpot> SpotsOf(const std::vector<MapRegion>& regions) {
  std::vector<platform::HotSpot> out;
  for (const MapRegion& r : regions) out.push_back(r.spot);
  return out;
}

}  // namespace vok::graphics

/*
 * Keeps one program-wide set of eight pixel buffers, all of them slices of a single zeroed block.
 * AllocateCanvases has to run before anything draws, since until then each canvas has null pixels
 * and zero size. ReleaseCanvases goes back to that state, so the two calls can alternate.
 */
#include "graphics/canvas.h"

#include <cstdlib>
#include <new>

namespace vok::graphics {

Canvases& ProgramCanvases() {
  static Canvases canvases;
  return canvases;
}

Canvas* CanvasByGdc(int n) {
  Canvases& c = ProgramCanvases();
  switch (n) {
    case 1: return &c.work;
    case 2: return &c.background;
    case 3: return &c.transition;
    case 4: return &c.overlay;
    case 5: return &c.mask;
    case 6: return &c.sheet;
    default: return nullptr;
  }
}

void AllocateCanvases() {
  Canvases& c = ProgramCanvases();
  if (c.created) return;
  constexpr size_t kScreen = 640 * 480 * 3;
  // Must match what the place calls below hand out: 5,529,600 + 3,686,400 + 921,600 = 10,137,600
  // bytes.
  const size_t total = kScreen * 6 + 1280 * 960 * 3 + 1280 * 240 * 3;
  // calloc's fresh pages are zero without being written, unlike a block
  // cleared by hand, which would make all 10 MB resident at once.
  c.storage.reset(static_cast<uint8_t*>(std::calloc(total, 1)));
  if (!c.storage) throw std::bad_alloc();
  uint8_t* p = c.storage.get();
  auto place = [&p](Canvas& canvas, int w, int h) {
    canvas.pixels = p;
    canvas.width = w;
    canvas.height = h;
    canvas.stride = w * 3;
    p += static_cast<size_t>(w) * h * 3;
  };
  place(c.screen, 640, 480);
  place(c.work, 640, 480);
  place(c.background, 640, 480);
  place(c.transition, 640, 480);
  place(c.overlay, 640, 480);
  place(c.mask, 640, 480);
  place(c.sheet, 1280, 960);
  place(c.strip, 1280, 240);
  c.created = true;
}

void Canvases::FreeStorage::operator()(uint8_t* p) const { std::free(p); }

void ReleaseCanvases() {
  Canvases& c = ProgramCanvases();
  // Resetting whole Canvas values also drops their fonts and picture names, and no canvas keeps a
  // pointer into the block once it is freed.
  for (Canvas* canvas : {&c.screen, &c.work, &c.background, &c.transition, &c.overlay, &c.mask,
                         &c.sheet, &c.strip}) {
    *canvas = Canvas{};
  }
  c.storage.reset();
  c.created = false;
}

}  // namespace vok::graphics

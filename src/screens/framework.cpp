/*
 * Backs up and restores canvases, moves pictures to the window and paces the loops of the built-in
 * screens. Drawing goes to the screen canvas first and becomes visible once it is presented. The
 * functions that wait return 0 when a quit is requested, and the transitions pass that 0 up
 * without finishing. EnterScreen and LeaveScreen form a pair around one CanvasBackups: what the
 * first saves, the second restores before RevealBackground reads the background canvas.
 */
#include "screens/framework.h"

#include <cstring>

#include "core/input.h"
#include "core/report.h"
#include "graphics/map_regions.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "state/store.h"

namespace vok::screens {

namespace {

using graphics::kWindowDC;
using graphics::ProgramCanvases;

bool Quitting() { return core::QuitRequested() == 1; }

}  // namespace

// The struct is reset without freeing, so it must not own blocks on entry. If block 2 fails,
// blocks 0 and 1 are freed, because FreeBackups goes by the pointers and not by the count.
int AllocateBackups(CanvasBackups& backups, int count) {
  if (count < 1) count = 1;
  if (count > 4) count = 4;
  backups = {};
  for (int k = 0; k < count; ++k) {
    backups.blocks[k] = static_cast<uint8_t*>(platform::AllocZeroed(kCanvasBytes));
    if (!backups.blocks[k]) {
      core::ReportError("无法创建内存");
      backups.count = k;
      FreeBackups(backups);
      return 0;
    }
  }
  backups.count = count;
  return 1;
}

void SaveCanvas(CanvasBackups& backups, int k, const graphics::Canvas& canvas) {
  if (k < 0 || k >= backups.count || !backups.blocks[k] || !canvas.pixels) return;
  // The copy length is fixed, so a canvas of another size is skipped rather than read past its
  // end.
  if (canvas.Bytes() != kCanvasBytes) return;
  std::memcpy(backups.blocks[k], canvas.pixels, kCanvasBytes);
}

void RestoreCanvas(const CanvasBackups& backups, int k, graphics::Canvas& canvas) {
  if (k < 0 || k >= backups.count || !backups.blocks[k] || !canvas.pixels) return;
  if (canvas.Bytes() != kCanvasBytes) return;
  std::memcpy(canvas.pixels, backups.blocks[k], kCanvasBytes);
}

void FreeBackups(CanvasBackups& backups) {
  // Each pointer is cleared after its block is freed, which makes a second call harmless.
  for (uint8_t*& b : backups.blocks) {
    if (b) platform::FreeBlock(b);
    b = nullptr;
  }
  backups.count = 0;
}

void PresentRect(int x, int y, int w, int h) {
  const graphics::Canvas& s = ProgramCanvases().screen;
  if (!s.pixels) return;
  platform::BlitToWindow(s.pixels, s.stride, s.height, x, y, w, h, x, y);
}

void DropPresses() {
  // The results are dropped on purpose; the calls are made to use up the latches.
  core::LeftPressed();
  core::RightPressed();
}

// Sleeps at least once, even when the time has already passed. With ms 50 the wait ends at a
// difference of 51.
int WaitSince(uint32_t start, uint32_t ms) {
  do {
    core::SkipActive();
    platform::SleepMs(1);
    if (Quitting()) return 0;
  } while (platform::TickCount() - start <= ms);
  return 1;
}

int EndPass() {
  graphics::Present(kWindowDC, ProgramCanvases().screen);
  return EndQuietPass();
}

int EndQuietPass() {
  core::SkipActive();
  platform::SleepMs(1);
  return Quitting() ? 0 : 1;
}

int CellDissolve(const graphics::Canvas& src, uint32_t stepMs) {
  graphics::Canvas& screen = ProgramCanvases().screen;
  for (int s = 0; s < 8; ++s) {
    // Taken before drawing, so the time spent drawing counts towards the step.
    const uint32_t start = platform::TickCount();
    CellDissolveStep(screen, src, s);
    graphics::Present(kWindowDC, screen);
    if (!WaitSince(start, stepMs)) return 0;
  }
  return 1;
}

int RevealBackground() {
  graphics::Canvases& c = ProgramCanvases();
  const state::SystemData& sd = state::Store().systemData;
  if (sd.TransitionStyle == 0) {
    // Alpha runs 16, 32 and so on to 256, the full background. The screen canvas is rewritten at
    // each step, while the work canvas stays as it was.
    for (int alpha = 16; alpha <= 256; alpha += 16) {
      const uint32_t start = platform::TickCount();
      graphics::CrossFadeRows(sd.MmxEnabled == 1 ? 1 : 0, c.screen, c.background, c.work, 0,
                              graphics::kCanvasHeight, alpha);
      graphics::Present(kWindowDC, c.screen);
      if (!WaitSince(start, 20)) return 0;
    }
  } else if (sd.TransitionStyle == 1) {
    for (int s = 0; s < 8; ++s) {
      const uint32_t start = platform::TickCount();
      CellDissolveStep(c.screen, c.background, s);
      graphics::Present(kWindowDC, c.screen);
      if (!WaitSince(start, 50)) return 0;
    }
  }
  // For any other style these copies are the whole transition.
  graphics::Present(c.work, c.background);
  graphics::Present(c.screen, c.work);
  graphics::Present(kWindowDC, c.screen);
  return 1;
}

int RegionUnderCursor(const graphics::Canvas& map) {
  core::Point p;
  core::GetCursorClient(p);
  return graphics::GetMaskValue(p.x, p.y, map);
}

std::vector<platform::HotSpot> MapSpots(const graphics::Canvas& map,
                                        const std::function<bool(int)>& choosable) {
  std::vector<graphics::MapRegion> regions = graphics::MapRegions(map);
  // Calling an empty std::function would throw, hence the test.
  if (choosable) {
    std::erase_if(regions, [&](const graphics::MapRegion& r) { return !choosable(r.value); });
  }
  return graphics::SpotsOf(regions);
}

void HighlightRegion(const graphics::Canvas& lit, const graphics::Canvas& map, int r) {
  // Changes the screen canvas only; the caller has to present it.
  graphics::CopyWhereMask(ProgramCanvases().screen, lit, map, r);
}

int EnterScreen(CanvasBackups& backups) {
  if (!AllocateBackups(backups, 2)) return 0;
  graphics::Canvases& c = ProgramCanvases();
  // LeaveScreen relies on the same block numbers: 0 for the background, 1 for the transition
  // canvas.
  SaveCanvas(backups, 0, c.background);
  SaveCanvas(backups, 1, c.transition);
  graphics::Present(c.work, c.screen);
  return 1;
}

int LeaveScreen(CanvasBackups& backups, int closing) {
  graphics::Canvases& c = ProgramCanvases();
  RestoreCanvas(backups, 0, c.background);
  RestoreCanvas(backups, 1, c.transition);
  graphics::Present(kWindowDC, c.screen);
  FreeBackups(backups);
  int result = 1;
  if (!closing) result = RevealBackground();
  // Done last, so that a click made during the reveal does not reach the caller.
  DropPresses();
  return result;
}

}  // namespace vok::screens

// Lines of UTF-8 text drawn over a picture laid out as the window surface
// (640x480, 24-bit bottom-up), in a font of its own: what the program
// itself says over the game (a reload's errors) without touching the
// game's fonts or canvases. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vok::graphics {

struct OverlayLine {
  std::string utf8;
  uint32_t colour = 0xFFFFFF;  // a colour reference: red in the low byte
};

// Draws the lines from the top left, `em` pixels high, each wrapped at the
// right margin; lines that do not fit below are left out. Characters the
// font lacks are skipped. Returns the number of rows drawn.
int DrawOverlayLines(uint8_t* picture, const std::vector<OverlayLine>& lines, int em = 16);

}  // namespace vok::graphics

// vok-icon-png SIZE OUT.png: the program's own icon as a PNG of SIZE x SIZE
// pixels (scaled from its 32 x 32 pixels, nearest neighbour, so that the
// pixel art stays sharp), for the desktop's icon theme. Run by the build.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/image_io.h"
#include "resources/icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vok-icon-png SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "vok-icon-png: SIZE must be 1 to 1024\n");
    return 2;
  }
  const int n = vok::resources::kIconSize;
  const uint32_t* icon = vok::resources::ProgramIcon();
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) out[y * size + x] = icon[(y * n / size) * n + x * n / size];
  }
  if (!vok::formats::WritePngArgb(argv[2], out.data(), size, size)) {
    std::fprintf(stderr, "vok-icon-png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

#include "archive/image.h"
#include "archive/messages.h"
#include "core/report.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace vok::archive {

int64_t DecodeLzss(uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
  uint8_t ring[kLzssRingSize] = {};
  unsigned r = kLzssStart;
  unsigned flags = 0;
  size_t in = 0;
  size_t out = 0;
  while (out < capacity) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= n) break;
      flags = src[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= n) break;
      const uint8_t c = src[in++];
      dst[out++] = c;
      ring[r] = c;
      r = (r + 1) & (kLzssRingSize - 1);
    } else {
      if (n - in < 2) break;
      const unsigned lo = src[in];
      const unsigned hi = src[in + 1];
      in += 2;
      const unsigned position = lo | ((hi & 0xF0u) << 4);
      const unsigned length = std::min<size_t>((hi & 0x0Fu) + kLzssThreshold + 1, capacity - out);
      for (unsigned k = 0; k < length; ++k) {
        // Read before write: a match may overlap the bytes it produces.
        const uint8_t c = ring[(position + k) & (kLzssRingSize - 1)];
        dst[out++] = c;
        ring[r] = c;
        r = (r + 1) & (kLzssRingSize - 1);
      }
    }
  }
  return static_cast<int64_t>(out);
}

int64_t DecodeLzssFile(std::string_view name, uint8_t* dst, size_t capacity) {
  // The name comes from the script or a save file.
  auto file = platform::OpenGameDataFile(name);
  if (!file) {
    core::ReportError(FormatMessage(kMsgCannotOpenForDecoding, name));
    return -1;
  }
  // Only the bytes read are decoded, so the block needs no clearing.
  auto* block = static_cast<uint8_t*>(platform::AllocUncleared(kDecodeBufferSize));
  if (!block) {
    core::ReportError(kMsgNoDecodeMemory);
    return -1;
  }
  // A file larger than the block is read as far as the block goes.
  const int64_t size = std::clamp<int64_t>(file->Size(), 0, kDecodeBufferSize);
  const int64_t got = std::max<int64_t>(file->Read(block, size), 0);
  file.reset();
  const int64_t count = DecodeLzss(dst, capacity, block, static_cast<size_t>(got));
  platform::FreeBlock(block);
  return count;
}

}  // namespace vok::archive

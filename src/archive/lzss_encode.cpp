#include "archive/lzss_encode.h"

#include <algorithm>
#include <cstring>

#include "archive/lzss.h"

namespace vok::archive {
namespace {

constexpr int kMinMatch = kLzssThreshold + 1;
constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;
// Candidates looked at per position: enough to find the longest match in
// pictures, bounded so that no input makes the search quadratic.
constexpr int kMaxChain = 1024;
constexpr uint32_t kLiteralBits = 9;  // flag bit + byte
constexpr uint32_t kMatchBits = 17;   // flag bit + two bytes

inline uint32_t Hash(const uint8_t* p) {
  const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> EncodeLzss(const uint8_t* src, size_t n,
                                const std::function<void(size_t done)>& progress) {
  std::vector<uint8_t> out;
  if (n == 0) return out;
  // The history as the decoder sees it: the cleared ring (4,096 zero bytes,
  // the oldest at ring position 4,078) followed by the output itself. Byte v
  // of the history lies at ring position (v + 4078) mod 4096, and while byte
  // i is produced the ring holds bytes i - 4096 to i - 1.
  const size_t ring = kLzssRingSize;
  const size_t total = ring + n;
  std::vector<uint8_t> history(total, 0);
  for (size_t i = 0; i < n; ++i) history[ring + i] = src[i];

  // Longest match at every input position (length 0: none).
  std::vector<uint8_t> matchLength(n, 0);
  std::vector<uint16_t> matchPosition(n, 0);
  std::vector<int32_t> head(kHashSize, -1);
  std::vector<int32_t> prev(total, -1);
  auto insert = [&](size_t v) {
    if (v + 2 >= total) return;
    const uint32_t h = Hash(&history[v]);
    prev[v] = head[h];
    head[h] = static_cast<int32_t>(v);
  };
  for (size_t v = 0; v < ring; ++v) insert(v);
  for (size_t i = 0; i < n; ++i) {
    if (progress && i % 65536 == 0) progress(i);
    const size_t v = ring + i;
    const size_t limit = std::min<size_t>(kLzssMaxMatch, n - i);
    if (limit >= static_cast<size_t>(kMinMatch)) {
      const uint8_t* cur = &history[v];
      size_t best = 0;
      size_t bestFrom = 0;
      int chain = kMaxChain;
      for (int32_t cand = head[Hash(cur)];
           cand >= 0 && v - static_cast<size_t>(cand) <= ring && chain-- > 0; cand = prev[cand]) {
        const uint8_t* from = &history[cand];
        if (from[best] != cur[best]) continue;
        size_t len = 0;
        while (len < limit && from[len] == cur[len]) ++len;
        if (len > best) {
          best = len;
          bestFrom = cand;
          if (len == limit) break;
        }
      }
      if (best >= static_cast<size_t>(kMinMatch)) {
        matchLength[i] = static_cast<uint8_t>(best);
        matchPosition[i] = static_cast<uint16_t>((bestFrom + kLzssStart) & (ring - 1));
      }
    }
    insert(v);
  }

  // Fewest bits from each position to the end: a literal, or any length up
  // to the longest match (every shorter prefix of a match is a match too).
  std::vector<uint32_t> cost(n + 1, 0);
  std::vector<uint8_t> choice(n, 1);
  for (size_t i = n; i-- > 0;) {
    uint32_t best = kLiteralBits + cost[i + 1];
    uint8_t take = 1;
    for (int len = kMinMatch; len <= matchLength[i]; ++len) {
      const uint32_t c = kMatchBits + cost[i + len];
      if (c < best) {
        best = c;
        take = static_cast<uint8_t>(len);
      }
    }
    cost[i] = best;
    choice[i] = take;
  }

  out.reserve(cost[0] / 8 + 2);
  size_t flagAt = 0;
  int tokens = 8;
  for (size_t i = 0; i < n;) {
    if (tokens == 8) {
      flagAt = out.size();
      out.push_back(0);
      tokens = 0;
    }
    const int len = choice[i];
    if (len == 1) {
      out[flagAt] |= static_cast<uint8_t>(1u << tokens);
      out.push_back(src[i]);
    } else {
      const unsigned position = matchPosition[i];
      out.push_back(static_cast<uint8_t>(position & 0xFF));
      out.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (len - kMinMatch)));
    }
    ++tokens;
    i += len;
  }
  return out;
}

}  // namespace vok::archive

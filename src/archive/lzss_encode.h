// The LZSS encoder of the .gr pictures: streams that DecodeLzss reads back
// exactly. Matches are searched over the whole 4,096-byte ring (its zero
// prefill included) and the parse is chosen for the fewest output bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vok::archive {

// `progress`, when given, hears now and then how many input bytes the
// match search has passed (of n), for a tool's progress line.
std::vector<uint8_t> EncodeLzss(const uint8_t* src, size_t n,
                                const std::function<void(size_t done)>& progress = {});

}  // namespace vok::archive

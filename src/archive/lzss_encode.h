// The LZSS encoder of the .gr pictures: streams that DecodeLzss reads back
// exactly. Matches are searched over the whole 4,096-byte ring (its zero
// prefill included) and the parse is chosen for the fewest output bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vok::archive {

std::vector<uint8_t> EncodeLzss(const uint8_t* src, size_t n);

}  // namespace vok::archive

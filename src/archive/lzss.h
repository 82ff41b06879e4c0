// LZSS as the pictures are stored (.gr): a 4,096-byte ring, cleared to zero,
// written from position 4,078; flag bits read least significant first, a set
// bit a literal byte, a clear one a two-byte match of 3 to 18 bytes at an
// absolute ring position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vok::archive {

inline constexpr int kLzssRingSize = 4096;
inline constexpr int kLzssMaxMatch = 18;
inline constexpr int kLzssThreshold = 2;                          // matches are longer than this
inline constexpr int kLzssStart = kLzssRingSize - kLzssMaxMatch;  // 4,078

// The most that n input bytes can decode to (eight 18-byte matches for every
// 17 input bytes), for callers that size the output by the input.
inline constexpr size_t LzssMaxDecodedSize(size_t n) { return (n / 17 + 1) * 8 * kLzssMaxMatch; }

// Decodes the n bytes at src into dst. Decoding ends when a byte is needed
// beyond the input (a token cut off by the end produces nothing), or when
// dst holds `capacity` bytes. Returns the number of bytes written.
int64_t DecodeLzss(uint8_t* dst, size_t capacity, const uint8_t* src, size_t n);

// DecodeLzss's paths, all giving the same bytes: moves of 8 and 16 bytes, and
// (where the processor has byte shuffles) short repeats by one shuffle.
// DecodeLzss takes the fastest that runs; tests and benchmarks name one.
enum class LzssPath { Portable, Shuffle };
bool LzssPathRuns(LzssPath path);
int64_t DecodeLzssOn(LzssPath path, uint8_t* dst, size_t capacity, const uint8_t* src, size_t n);

// Reads the loose file `name` (at most 4,000,000 bytes of it) and decodes it
// into dst. Returns the number of bytes written, or -1 (reported) when the
// file cannot be opened or the read buffer cannot be had.
int64_t DecodeLzssFile(std::string_view name, uint8_t* dst, size_t capacity);

}  // namespace vok::archive

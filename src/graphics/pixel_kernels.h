// The inner loops of the drawing primitives and the transitions, in three
// paths that give the same bytes for every input: the plain scalar code
// (portable, and the yardstick the others are tested against), SSE2 (which
// every x86-64 processor has) and AVX2. The fastest path the processor runs
// is chosen once, on first use; tests and benchmarks may switch paths.
//
// Each kernel works on rectangles already clipped by its caller: rows are
// `stride` bytes apart and walked upwards in memory from the given pointers.
#pragma once
#include <cstddef>
#include <cstdint>

// The SSE2 path is built on x86, and in a WebAssembly build made with its
// 128-bit vectors (-msimd128 -msse2), where the compiler maps the SSE2
// intrinsics onto them.
#if defined(__x86_64__) || defined(__i386__) || (defined(__wasm_simd128__) && defined(__SSE2__))
#define VOK_SSE2_PATH 1
#endif

namespace vok::graphics {

enum class KernelPath { Scalar, Sse2, Avx2 };

// A colour compared on all three bytes, in memory order.
struct KernelColour {
  uint8_t b, g, r;
};

struct PixelKernels {
  // Pixels other than the key colour are copied from s to d.
  void (*keyedRows)(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int64_t w,
                    int64_t h, KernelColour key);
  // Non-key pixels: d := ((base * (256 - alpha)) >> 8) + ((s * alpha) >> 8)
  // per byte in wrapping 32-bit arithmetic, kept to 8 bits. d, base and s
  // share one stride; d may be base.
  void (*blendRows)(uint8_t* d, const uint8_t* base, const uint8_t* s, ptrdiff_t stride, int64_t w,
                    int64_t h, KernelColour key, int alpha);
  // Every byte b of `bytes` per row becomes (b * factor) >> 8, unsigned.
  void (*darkenRows)(uint8_t* d, ptrdiff_t stride, size_t bytes, int64_t h, int factor);
  // Key pixels are skipped, marker pixels darken d by factor, the rest are
  // copied.
  void (*shadedRows)(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int64_t w,
                     int64_t h, KernelColour key, KernelColour mark, int factor);
  // Over `pixels` contiguous pixels: where m's blue byte equals value, the
  // pixel of s is copied to d.
  void (*copyWhereMask)(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels, int value);
  // d := (a * alpha + b * (256 - alpha)) >> 8 per byte, alpha in 0-256.
  void (*crossFade)(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes, int alpha);
  // One row of the rule wipe over `pixels` pixels (see RuleWipe).
  void (*ruleWipeRow)(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* rule,
                      size_t pixels, int64_t threshold);
  // The mosaic of a whole canvas of `width` x `rows` pixels with blocks of
  // n (see Mosaic); d may be s.
  void (*mosaic)(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int width,
                 int rows, int n);
  // The box blur of `rows` rows from d and s upwards: columns x0 to x1 - 1
  // of rows `width` pixels wide, radius r >= 0 (see BlurRows). d and s are
  // distinct canvases.
  void (*blurRows)(uint8_t* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows,
                   int width, int x0, int x1, int r);
  // One step of the 4x4 cell dissolve over a canvas of 640x480 pixels, rows
  // `stride` bytes apart from the bottom line: positions 2s and 2s + 1.
  void (*cellDissolveStep)(uint8_t* d, const uint8_t* s, ptrdiff_t stride, int step);
};

// The kernels in use.
const PixelKernels& Kernels();
KernelPath ActiveKernelPath();
// Whether this processor runs the path (the scalar path always).
bool KernelPathSupported(KernelPath path);
// Switches to `path`; false, and nothing changed, when it is not supported.
bool SetKernelPath(KernelPath path);
const char* KernelPathName(KernelPath path);

// The kernels of each path (null where the build has none).
const PixelKernels& ScalarKernels();
const PixelKernels* Sse2Kernels();
const PixelKernels* Avx2Kernels();

}  // namespace vok::graphics

// Zero-initialised temporary blocks, as the system takes them for picture
// loading, canvas backups and the save scrambler; with failure injection.
#pragma once
#include <cstddef>

namespace vok::platform {

// A zeroed block of `size` bytes, or null when memory cannot be had.
void* AllocZeroed(size_t size);
// As AllocZeroed, but the bytes are left as they come, for callers that
// clear what they read beyond what they wrote (counted by the failure
// injection alike).
void* AllocUncleared(size_t size);
void FreeBlock(void* block);

// Test hook: uncleared blocks come filled with `pattern` (negative: as
// the allocator gives them), so that a test sees any byte read uncleared.
void FillUnclearedBlocksForTests(int pattern);

// Test hook: the next `count` allocations after `skip` successful ones fail.
void InjectAllocFailures(int skip, int count);

}  // namespace vok::platform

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

// Whole pages from the system for the long-lived big blocks (the script
// store): zero, and costing no memory until written. Not counted by the
// failure injection; FreePages takes the size given to AllocPages.
void* AllocPages(size_t size);
void FreePages(void* block, size_t size);
// Zeroes `size` bytes of a block from the heap, AllocZeroed, AllocUncleared
// or AllocPages (never static data): the whole pages inside go back to the
// system, so that a cleared block costs no memory until written again.
void ClearPages(void* block, size_t size);

}  // namespace vok::platform

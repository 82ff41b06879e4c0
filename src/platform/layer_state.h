// The platform layer's test switches back to where a fresh run begins: no
// injected allocation failures, uncleared blocks as the allocator gives
// them, the window focused and shown. What lives for the whole process
// (the clock, the window, the backends, the font caches, the shaper) is not
// state a run starts afresh and is left alone. The switches are atomics
// beside the code that reads them (memory.cpp, focus.cpp), which other
// threads may read, so they are stored one by one rather than assigned.
#pragma once

namespace vok::platform {

void ResetPlatformLayer();

}  // namespace vok::platform

// The archive layer's mutable state in one struct: the open pack and its
// index (Archive() returns a reference into it). ResetArchiveLayer closes
// pack.dat and forgets the index, as a fresh run begins.
#pragma once
#include "archive/pack.h"

namespace vok::archive {

struct ArchiveLayerState {
  ArchiveState pack;
};
ArchiveLayerState& ArchiveLayer();

void ResetArchiveLayer();

}  // namespace vok::archive

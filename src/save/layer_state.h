// The save layer's mutable state in one struct: where the save file is,
// whether this run has kept its backup, and the test hooks. TestHooks()
// and the save file's own accessor return references into it;
// ResetSaveLayer puts all of it back to where a fresh run begins.
#pragma once
#include <atomic>
#include <string>

#include "save/save_file.h"

namespace vok::save {

struct SaveFileState {
  std::string directory;  // "" for the current directory; set at start-up only
  // Save.sav.bak kept this run (the script thread and the shutdown write).
  std::atomic<bool> backedUp{false};
};

struct SaveLayerState {
  SaveFileHooks hooks;
  // Holds an atomic, which cannot be assigned: ResetSaveFileState puts
  // back each member.
  SaveFileState files;
};
SaveLayerState& SaveLayer();

void ResetSaveLayer();

}  // namespace vok::save

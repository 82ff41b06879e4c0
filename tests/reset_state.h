// ResetAllState: every long-lived state of the program back to where a
// fresh run begins, and every hook back to null. Each fixture calls it
// first in SetUp, then installs what its tests need.
//
// A test program links only its own layer and those below
// (tests/CMakeLists.txt defines VOK_TEST_LINKS_<LAYER> for each), so only
// their state is reset here: one call for each layer, which resets all of
// that layer's modules (src/<layer>/layer_state.h). The modules' headers
// stay included for the fixtures that use them through this one.
#pragma once
#include "core/comfort.h"
#include "core/input.h"
#include "core/layer_state.h"
#include "core/report.h"
#include "platform/layer_state.h"
#include "platform/memory.h"
#ifdef VOK_TEST_LINKS_STATE
#include "state/layer_state.h"
#include "state/store.h"
#endif
#ifdef VOK_TEST_LINKS_RESOURCES
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "resources/items.h"
#include "resources/layer_state.h"
#endif
#ifdef VOK_TEST_LINKS_ARCHIVE
#include "archive/layer_state.h"
#include "archive/pack.h"
#endif
#ifdef VOK_TEST_LINKS_SOUND
#include "sound/layer_state.h"
#include "sound/wave_stream.h"
#endif
#ifdef VOK_TEST_LINKS_SAVE
#include "save/layer_state.h"
#include "save/save_file.h"
#endif
#ifdef VOK_TEST_LINKS_SCRIPT
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "script/quick_saves.h"
#include "script/read_skip.h"
#include "script/reload.h"
#include "script/save_thumbs.h"
#include "script/script_store.h"
#include "script/step_back.h"
#include "script/text_commands.h"
#include "script/text_log.h"
#include "script/title_commands.h"
#include "script/warp.h"
#endif
#ifdef VOK_TEST_LINKS_SCREENS
#include "screens/console.h"
#include "screens/layer_state.h"
#include "screens/minigame.h"
#include "screens/scene_replay.h"
#endif

namespace vok::test {

inline void ResetAllState() {
  core::ResetCoreLayer();
  platform::ResetPlatformLayer();
#ifdef VOK_TEST_LINKS_STATE
  state::ResetStateLayer();
#endif
#ifdef VOK_TEST_LINKS_RESOURCES
  resources::ResetResourcesLayer();
#endif
#ifdef VOK_TEST_LINKS_ARCHIVE
  archive::ResetArchiveLayer();
#endif
#ifdef VOK_TEST_LINKS_SAVE
  save::ResetSaveLayer();
#endif
#ifdef VOK_TEST_LINKS_SCRIPT
  script::ResetScriptLayer();
#endif
#ifdef VOK_TEST_LINKS_SCREENS
  screens::ResetScreensLayer();
#endif
#ifdef VOK_TEST_LINKS_SOUND
  sound::ResetSoundLayer();
#endif
}

}  // namespace vok::test

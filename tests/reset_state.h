// ResetAllState: every long-lived state of the program back to where a
// fresh run begins, and every hook back to null. Each fixture calls it
// first in SetUp, then installs what its tests need.
//
// A test program links only its own layer and those below
// (tests/CMakeLists.txt defines VOK_TEST_LINKS_<LAYER> for each), so only
// their state is reset here.
#pragma once
#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "platform/memory.h"
#ifdef VOK_TEST_LINKS_STATE
#include "state/store.h"
#endif
#ifdef VOK_TEST_LINKS_RESOURCES
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "resources/items.h"
#endif
#ifdef VOK_TEST_LINKS_ARCHIVE
#include "archive/pack.h"
#endif
#ifdef VOK_TEST_LINKS_SOUND
#include "sound/wave_stream.h"
#endif
#ifdef VOK_TEST_LINKS_SAVE
#include "save/save_file.h"
#endif
#ifdef VOK_TEST_LINKS_SCRIPT
#include "script/commands.h"
#include "script/interpreter.h"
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
#include "screens/minigame.h"
#include "screens/scene_replay.h"
#endif

namespace vok::test {

inline void ResetAllState() {
  core::ResetInput();
  core::ResetComfort();
  core::ResetReportRepeats();
  core::Reports().enabled = false;
  core::Reports().lines.clear();
  core::Reports().boxes = 0;
  platform::InjectAllocFailures(0, 0);
#ifdef VOK_TEST_LINKS_STATE
  state::ResetStore();
#endif
#ifdef VOK_TEST_LINKS_RESOURCES
  resources::Settings() = resources::GameSettings{};
  resources::ResetCommentLines();
  resources::Items() = resources::DefaultItemTable();
#endif
#ifdef VOK_TEST_LINKS_ARCHIVE
  archive::ResetArchiveForTests();
#endif
#ifdef VOK_TEST_LINKS_SAVE
  save::TestHooks() = {};
  save::ResetSaveFileState();
#endif
#ifdef VOK_TEST_LINKS_SCRIPT
  script::ResetScriptData();
  script::Runtime().ended = false;
  script::ResetTextCommands();
  script::ResetQuickSaves();
  script::ResetSaveThumbs();
  script::ClearTextLog();
  script::ResetCommandRows();
  script::ResetWarp();
  script::ResetReadSkip();
  script::ResetStepBack();
  script::ResetReload();
#endif
#ifdef VOK_TEST_LINKS_SCREENS
  screens::ReturnToExtras() = 0;
  screens::ResetMinigame();
  screens::ResetConsole();
#endif
#ifdef VOK_TEST_LINKS_SOUND
  sound::WaveSetDirectory("");
#endif
}

}  // namespace vok::test

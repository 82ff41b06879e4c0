// ResetAllState: every long-lived state of the program back to where a
// fresh run begins, and every hook back to null. Each fixture calls it
// first in SetUp, then installs what its tests need.
#pragma once
#include "archive/pack.h"
#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "platform/memory.h"
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "resources/items.h"
#include "save/save_file.h"
#include "screens/minigame.h"
#include "screens/scene_replay.h"
#include "screens/system_menu.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_store.h"
#include "script/text_commands.h"
#include "script/text_log.h"
#include "script/title_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::test {

inline void ResetAllState() {
  core::ResetInput();
  core::ResetComfort();
  core::ResetReportRepeats();
  core::Reports().enabled = false;
  core::Reports().lines.clear();
  core::Reports().boxes = 0;
  platform::InjectAllocFailures(0, 0);
  state::ResetStore();
  resources::Settings() = resources::GameSettings{};
  resources::ResetCommentLines();
  resources::Items() = resources::DefaultItemTable();
  archive::ResetArchiveForTests();
  save::TestHooks() = {};
  save::ResetSaveFileState();
  script::ResetScriptData();
  script::Runtime().ended = false;
  script::ResetTextCommands();
  script::ClearTextLog();
  script::ResetCommandRows();
  screens::ReturnToExtras() = 0;
  screens::MinigameSettingsHook() = nullptr;
  screens::ResetMinigame();
  sound::WaveSetDirectory("");
}

}  // namespace vok::test

#include "screens/screen_calls.h"

#include "core/comfort.h"
#include "screens/item_screens.h"
#include "screens/map_screen.h"
#include "screens/minigame.h"
#include "screens/scene_replay.h"
#include "screens/text_log_screen.h"
#include "screens/title_screen.h"
#include "script/screen_calls.h"
#include "script/text_commands.h"
#include "script/text_log.h"

namespace vok::screens {

void InstallScreenCalls() {
  script::ScreenCalls& calls = script::Screens();
  calls.titleScreen = TitleScreen;
  calls.itemScreen = ItemScreen;
  calls.mapScreen = MapScreen;
  calls.reversiGame = ReversiGame;
  calls.sceneReplay = SceneReplay;
  script::TextLogHook() = TextLogScreen;
  core::PageTextHook() = script::CurrentPageText;
}

}  // namespace vok::screens

// The message-text commands: CS (font and steps), CPS (text origin), CP and
// CPC (typed text), CPL (a line at once), CWAS (the click-wait icon) and CW
// (the click wait, optionally a new page).
//
// Text is typed into the screen canvas over the picture that the work
// canvas holds without any text; erasing the text is copying the work
// canvas back.
#pragma once
#include <cstdint>
#include <string_view>

#include "script/interpreter.h"
#include "script/screen_result.h"

namespace vok::script {

// 1 while a scene started from the scene replay runs; a new page of CW then
// takes no second checkpoint. The scene replay sets it, ZHSR and the way
// back from the replay clear it.
int32_t& ReplayActive();

// Opens the system menu (Screens().systemMenu) for one right press: its
// answer, or ScreenResult::GoOn without one.
int OpenSystemMenu();

// A click wait's share of the reading comforts: 1 to go on waiting, 0 when
// the thread must end. Opens the text log on a request (adding the time it
// was open to *pausedMs when given).
int ServeTextLog(uint32_t* pausedMs = nullptr);

// The face name used by the last CS (kept outside the scene record); empty
// before the first CS, which lets the platform choose a face.
std::string_view CurrentFaceName();
// Test hook: the face name back to empty, ReplayActive and the menu hook
// back to 0 and null.
void ResetTextCommands();

}  // namespace vok::script

// ConfirmYesNo: the small yes/no panel that the built-in screens draw over
// the darkened current picture to confirm saving, loading or a choice of
// items.
#pragma once

namespace vok::screens {

inline constexpr int kAnswerYes = 0;
inline constexpr int kAnswerNo = 1;
inline constexpr int kAnswerClosing = 255;

// Runs the panel on the script thread until the player presses yes (0) or
// no (1), or the program is closing (255). ScreenCanvas and WorkCanvas hold
// afterwards exactly what they held before, and any latched left or right
// press is dropped. When the two backup blocks cannot be had, the failure
// is reported ("无法创建内存") and the answer is no: nothing unconfirmed is
// ever saved or loaded.
int ConfirmYesNo();

}  // namespace vok::screens

// The item screens: the list of owned curios over the darkened background,
// where the player picks up to five, prices each with the eight-digit price
// editor and confirms the choice with the yes/no panel.
#pragma once
#include <string>

#include "script/screen_result.h"

namespace vok::screens {

// The pick entries keep this value while empty; a choice confirmed with
// fewer than five picks stores it for each empty one (no item has it).
inline constexpr int kNoPick = 255;

// A ScreenResult: GoOn when the choice has been confirmed (or the system
// menu replaced the story's state), Closing when the program is closing or
// the screen's memory cannot be had. With allowFewer 0 the confirm button works only with
// five picks.
int ItemScreen(int allowFewer);

// What the price editor answers.
inline constexpr int kPriceOk = 0;
inline constexpr int kPriceCancel = 1;
inline constexpr int kPriceClosing = 255;
// kPriceOk after OK (the new price is in the item's price word),
// kPriceCancel after cancel (the price unchanged), kPriceClosing when the
// program is closing; kPriceOk as well when its memory cannot be had (the
// price then unchanged).
int PriceEditor(int item);

// The price line under the description, in code page 936: "R999００円",
// the price register's digits and two zeros (prices are in hundreds).
const char* PriceText();
// The price line as shown: PriceText, or, in a translation whose
// vok-screens.LL.po translates it, the translation in the code page as
// message text shows it (its R999 still the price register).
std::string ShownPriceText();

// The stamp of a stamp type (1 to 15) on the parts sheet; false for any
// other type.
bool StampSheetPosition(int stampType, int& sx, int& sy);

}  // namespace vok::screens

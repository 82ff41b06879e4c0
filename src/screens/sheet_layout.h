// Where the built-in screens cut their pieces from the parts sheet (the
// 1,280x960 picture that the scene's GSPS loaded). The screens draw from
// these rectangles and voktool draws the layout pictures of the manual from
// them, so a game maker's sheet and the screens agree by construction.
#pragma once
#include <algorithm>
#include <array>
#include <span>

namespace vok::screens::sheet {

struct SheetPiece {
  const char* name;
  int sheetX, sheetY, width, height;
};

// The digit cells 0 to 9, drawn opaque, shared by the system menu and the
// save and load pages.
inline constexpr std::array<SheetPiece, 10> kDigits = {{
    {"digit 0", 516, 704, 13, 18},
    {"digit 1", 531, 704, 13, 18},
    {"digit 2", 546, 704, 13, 18},
    {"digit 3", 561, 704, 13, 18},
    {"digit 4", 576, 704, 13, 18},
    {"digit 5", 591, 704, 13, 18},
    {"digit 6", 606, 704, 13, 18},
    {"digit 7", 621, 704, 13, 18},
    {"digit 8", 636, 704, 13, 18},
    {"digit 9", 651, 704, 13, 18},
}};

// The yes/no panel.
inline constexpr SheetPiece kYesNoPanel{"panel", 519, 611, 162, 48};
inline constexpr SheetPiece kYesLit{"yes, lit", 519, 659, 34, 22};
inline constexpr SheetPiece kNoLit{"no, lit", 555, 659, 34, 22};

// The system menu: the button bar (each button normal and lit), the
// heading, the return-to-title button, the page tabs, the status panels'
// portraits, labels and marks, the item boxes, the story panel of mode 1
// and the completion bar's step.
inline constexpr SheetPiece kMenuView{"view", 0, 195, 96, 32};
inline constexpr SheetPiece kMenuViewLit{"view, lit", 0, 227, 96, 32};
inline constexpr SheetPiece kMenuSave{"save", 96, 195, 96, 32};
inline constexpr SheetPiece kMenuSaveLit{"save, lit", 96, 227, 96, 32};
inline constexpr SheetPiece kMenuLoad{"load", 192, 195, 96, 32};
inline constexpr SheetPiece kMenuLoadLit{"load, lit", 192, 227, 96, 32};
inline constexpr SheetPiece kMenuSettings{"settings", 288, 195, 96, 32};
inline constexpr SheetPiece kMenuSettingsLit{"settings, lit", 288, 227, 96, 32};
inline constexpr SheetPiece kMenuSkip{"skip", 384, 195, 154, 32};
inline constexpr SheetPiece kMenuSkipLit{"skip, lit", 384, 227, 154, 32};
inline constexpr SheetPiece kMenuReturn{"return to title", 540, 256, 292, 32};
inline constexpr SheetPiece kMenuReturnLit{"return to title, lit", 540, 224, 292, 32};
inline constexpr SheetPiece kMenuHeading{"heading", 1041, 252, 201, 42};
inline constexpr SheetPiece kMenuTabStatus{"tab 1, page 1", 840, 0, 201, 42};
inline constexpr SheetPiece kMenuTabStatusOff{"tab 1, page 2", 840, 42, 201, 42};
inline constexpr SheetPiece kMenuTabItems{"tab 2, page 1, mode 0", 840, 126, 201, 42};
inline constexpr SheetPiece kMenuTabStory{"tab 2, page 1, mode 1", 840, 210, 201, 42};
inline constexpr SheetPiece kMenuTabItemsOn{"tab 2, page 2, mode 0", 840, 84, 201, 42};
inline constexpr SheetPiece kMenuTabStoryOn{"tab 2, page 2, mode 1", 840, 168, 201, 42};
inline constexpr SheetPiece kMenuStoryPanel{"story panel, mode 1", 840, 442, 390, 48};
inline constexpr SheetPiece kMenuItemBox{"item box", 0, 323, 194, 32};
inline constexpr SheetPiece kMenuBarStep{"completion step", 399, 681, 2, 23};
inline constexpr SheetPiece kMenuSecondLabel{"panel second label", 1041, 210, 160, 42};
// The five status panels, in the order of their registers R100, R250,
// R300, R200, R150.
inline constexpr std::array<SheetPiece, 5> kMenuPortraits = {{
    {"portrait 1", 0, 704, 86, 86},
    {"portrait 2", 86, 704, 86, 86},
    {"portrait 3", 258, 704, 86, 86},
    {"portrait 4", 172, 704, 86, 86},
    {"portrait 5", 344, 704, 86, 86},
}};
inline constexpr std::array<SheetPiece, 5> kMenuPanelLabels = {{
    {"panel label 1", 1041, 0, 160, 42},
    {"panel label 2", 1041, 42, 160, 42},
    {"panel label 3", 1041, 126, 160, 42},
    {"panel label 4", 1041, 84, 160, 42},
    {"panel label 5", 1041, 168, 160, 42},
}};
inline constexpr std::array<SheetPiece, 5> kMenuMarks = {{
    {"mark 1", 277, 680, 24, 24},
    {"mark 2", 301, 680, 24, 24},
    {"mark 3", 349, 680, 24, 24},
    {"mark 4", 325, 680, 24, 24},
    {"mark 5", 373, 680, 24, 24},
}};

// The save and load pages.
inline constexpr SheetPiece kPageOrnament{"ornament", 368, 259, 145, 32};
inline constexpr SheetPiece kPageSaveTitle{"save title", 0, 259, 96, 32};
inline constexpr SheetPiece kPageLoadTitle{"load title", 0, 291, 96, 32};
inline constexpr SheetPiece kPageDetails{"details panel", 840, 378, 390, 64};
inline constexpr SheetPiece kPageSlotBox{"slot box", 277, 611, 194, 64};
inline constexpr SheetPiece kPageSlotBoxChosen{"slot box, chosen", 277, 547, 194, 64};

// The settings screen: the heading, the eight row labels, the looks of
// the choices (opaque), the bar step and the return-to-title button.
inline constexpr SheetPiece kSettingsHeading{"heading", 840, 252, 201, 42};
inline constexpr std::array<SheetPiece, 8> kSettingsLabels = {{
    {"row: display", 540, 0, 300, 32},
    {"row: text speed", 540, 32, 300, 32},
    {"row: transitions", 540, 64, 300, 32},
    {"row: music", 540, 96, 300, 32},
    {"row: effects", 540, 128, 300, 32},
    {"row: voice", 540, 160, 300, 32},
    {"row: volume", 540, 192, 300, 32},
    {"row: option", 540, 352, 300, 32},
}};
inline constexpr SheetPiece kSettingsWindow{"window", 194, 323, 61, 32};
inline constexpr SheetPiece kSettingsFullScreen{"full screen", 256, 323, 92, 32};
inline constexpr SheetPiece kSettingsAsDesigned{"as designed", 349, 323, 37, 32};
inline constexpr SheetPiece kSettingsDissolve{"dissolve", 387, 323, 37, 32};
inline constexpr SheetPiece kSettingsCut{"cut", 425, 323, 37, 32};
inline constexpr SheetPiece kSettingsOn{"on", 463, 323, 31, 32};
inline constexpr SheetPiece kSettingsOff{"off", 495, 323, 45, 32};
inline constexpr SheetPiece kSettingsBar{"bar", 403, 694, 100, 10};
inline constexpr SheetPiece kSettingsReturn{"return to title", 540, 320, 292, 32};
inline constexpr SheetPiece kSettingsReturnLit{"return to title, lit", 540, 288, 292, 32};

// The item screen: the item boxes, the heading, the description panel and
// its stamp frame, the price label, the confirm button, the price editor
// (its panel, the lit arrows, ok and cancel) and the fifteen stamps.
inline constexpr SheetPiece kItemBox{"item box", 0, 323, 194, 32};
inline constexpr SheetPiece kItemBoxPicked{"item box, picked", 0, 355, 194, 32};
inline constexpr SheetPiece kItemHeading{"heading", 840, 336, 254, 42};
inline constexpr SheetPiece kItemDescription{"description panel", 840, 490, 390, 64};
inline constexpr SheetPiece kItemStampFrame{"stamp frame", 471, 611, 48, 48};
inline constexpr SheetPiece kItemPriceLabel{"price label", 368, 291, 113, 32};
inline constexpr SheetPiece kItemConfirm{"confirm", 96, 291, 272, 32};
inline constexpr SheetPiece kItemConfirmLit{"confirm, lit", 96, 259, 272, 32};
inline constexpr SheetPiece kItemPricePanel{"price editor", 0, 611, 276, 92};
inline constexpr SheetPiece kItemUpLit{"up, lit", 472, 660, 17, 15};
inline constexpr SheetPiece kItemDownLit{"down, lit", 491, 660, 17, 15};
inline constexpr SheetPiece kItemOkLit{"ok, lit", 591, 659, 32, 20};
inline constexpr SheetPiece kItemCancelLit{"cancel, lit", 591, 681, 74, 20};
// By stamp type 1 to 15, 48x19 each.
inline constexpr std::array<SheetPiece, 15> kItemStamps = {{
    {"stamp 1", 516, 829, 48, 19},
    {"stamp 2", 566, 829, 48, 19},
    {"stamp 3", 616, 829, 48, 19},
    {"stamp 4", 516, 808, 48, 19},
    {"stamp 5", 566, 808, 48, 19},
    {"stamp 6", 616, 808, 48, 19},
    {"stamp 7", 516, 787, 48, 19},
    {"stamp 8", 566, 787, 48, 19},
    {"stamp 9", 616, 787, 48, 19},
    {"stamp 10", 616, 766, 48, 19},
    {"stamp 11", 566, 766, 48, 19},
    {"stamp 12", 566, 745, 48, 19},
    {"stamp 13", 516, 745, 48, 19},
    {"stamp 14", 616, 745, 48, 19},
    {"stamp 15", 516, 766, 48, 19},
}};

// The Reversi board: the discs by colour and the four frames of a turning
// disc and of the hidden square, 30x30 each, on one row.
inline constexpr SheetPiece kReversiDisc1{"disc, colour 1", 145, 790, 30, 30};
inline constexpr SheetPiece kReversiDisc2{"disc, colour 2", 175, 790, 30, 30};
inline constexpr std::array<SheetPiece, 4> kReversiTurnFrames = {{
    {"turning 1", 205, 790, 30, 30},
    {"turning 2", 235, 790, 30, 30},
    {"turning 3", 265, 790, 30, 30},
    {"turning 4", 295, 790, 30, 30},
}};
inline constexpr std::array<SheetPiece, 4> kReversiHiddenFrames = {{
    {"hidden 1", 325, 790, 30, 30},
    {"hidden 2", 355, 790, 30, 30},
    {"hidden 3", 385, 790, 30, 30},
    {"hidden 4", 415, 790, 30, 30},
}};

// The scene replay: the look of a scene not yet unlocked, drawn keyed over
// the top-left corner of its button (where the page's region map puts it),
// so that a sheet without the piece leaves the page as it is.
inline constexpr SheetPiece kReplayLocked{"locked scene", 0, 820, 130, 60};

// One screen's pieces, for the tools and the manual.
struct ScreenLayout {
  const char* file;   // the picture voktool draws, without ".png"
  const char* title;  // the screen's name in the manual
  std::span<const SheetPiece> pieces;
};

namespace detail {
template <size_t... N>
constexpr auto Join(const std::array<SheetPiece, N>&... parts) {
  std::array<SheetPiece, (N + ...)> out{};
  size_t k = 0;
  ((std::copy_n(parts.begin(), N, out.begin() + k), k += N), ...);
  return out;
}
template <typename... P>
constexpr std::array<SheetPiece, sizeof...(P)> List(const P&... p) {
  return {p...};
}
}  // namespace detail

inline constexpr auto kYesNoPieces = detail::List(kYesNoPanel, kYesLit, kNoLit);
inline constexpr auto kSystemMenuPieces = detail::Join(
    detail::List(kMenuView, kMenuViewLit, kMenuSave, kMenuSaveLit, kMenuLoad, kMenuLoadLit,
                 kMenuSettings, kMenuSettingsLit, kMenuSkip, kMenuSkipLit, kMenuReturn,
                 kMenuReturnLit, kMenuHeading, kMenuTabStatus, kMenuTabStatusOff, kMenuTabItems,
                 kMenuTabStory, kMenuTabItemsOn, kMenuTabStoryOn, kMenuStoryPanel, kMenuItemBox,
                 kMenuBarStep, kMenuSecondLabel),
    kMenuPortraits, kMenuPanelLabels, kMenuMarks, kDigits);
inline constexpr auto kSavePagePieces =
    detail::Join(detail::List(kPageOrnament, kPageSaveTitle, kPageLoadTitle, kPageDetails,
                              kPageSlotBox, kPageSlotBoxChosen),
                 kDigits);
inline constexpr auto kSettingsPieces =
    detail::Join(detail::List(kSettingsHeading), kSettingsLabels,
                 detail::List(kSettingsWindow, kSettingsFullScreen, kSettingsAsDesigned,
                              kSettingsDissolve, kSettingsCut, kSettingsOn, kSettingsOff,
                              kSettingsBar, kSettingsReturn, kSettingsReturnLit));

inline constexpr auto kItemPieces = detail::Join(
    detail::List(kItemBox, kItemBoxPicked, kItemHeading, kItemDescription, kItemStampFrame,
                 kItemPriceLabel, kItemConfirm, kItemConfirmLit, kItemPricePanel, kItemUpLit,
                 kItemDownLit, kItemOkLit, kItemCancelLit),
    kItemStamps, kDigits);
inline constexpr auto kReplayPieces = detail::List(kReplayLocked);
inline constexpr auto kReversiPieces = detail::Join(detail::List(kReversiDisc1, kReversiDisc2),
                                                    kReversiTurnFrames, kReversiHiddenFrames);

inline constexpr std::array<ScreenLayout, 8> kScreenLayouts = {{
    {"system-menu", "System menu", kSystemMenuPieces},
    {"save-load", "Save and load pages", kSavePagePieces},
    {"yes-no", "Yes/no panel", kYesNoPieces},
    {"settings", "Settings screen", kSettingsPieces},
    {"items", "Item screen", kItemPieces},
    {"map", "Map screen", kDigits},
    {"scene-replay", "Scene replay", kReplayPieces},
    {"reversi", "Reversi", kReversiPieces},
}};

}  // namespace vok::screens::sheet

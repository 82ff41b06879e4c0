// The pictures of the saves, for the save browser: each save (a slot of the
// save page, the quick save, an automatic save) also writes a PNG of the
// picture, scaled to 160x120, into "thumbs/" of the save directory
// ("slot-1.png" to "slot-10.png", "quick.png", "auto-1.png" ...). Its text
// chunks hold the save's date, its chapter (the caption the save pages
// show) and the last line of the page, in UTF-8. What is saved is the
// story at its last checkpoint, so the picture and the line are the ones of
// that moment: the scene that a load of the save comes back to. Written
// through a temporary file and a rename, never through a link; nothing is
// written with thumbs=off. Save.sav and the one-slot files are never
// touched here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state/records.h"

namespace vok::script {

inline constexpr int kThumbWidth = 160;
inline constexpr int kThumbHeight = 120;
inline constexpr const char* kThumbDirName = "thumbs";

// The script's save.CheckPoint with what a save made from it shows: the
// screen canvas scaled down and the page's last line. Every checkpoint of
// the script goes through here.
void TakeCheckpointWithPicture();

// The file name stem of a save: "slot-N" for the player's slot N, "quick",
// "auto-K".
std::string SlotThumbStem(int slot);
std::string OneSlotThumbStem(const std::string& saveFileName);

// Writes thumbs/STEM.png for the save `saved` just made (its saveTime and
// caption) with the checkpoint's picture and line. 1 when written; 0 when
// switched off, when no checkpoint picture was taken, or when it cannot be
// written (said on standard error: a link or another odd file in the way,
// a full disk).
int WriteSaveThumb(const std::string& stem, const state::SceneState& saved);

// A thumbnail read back: 160x120 24-bit bottom-up pixels and the texts.
struct SaveThumb {
  std::vector<uint8_t> pixels;
  std::string date, chapter, line;  // UTF-8
};
// thumbs/STEM.png when it is a sound thumbnail of the save made at `time`
// (a picture of another save in that place, one left from before thumbs
// were switched off, is not). False when there is none.
bool ReadSaveThumb(const std::string& stem, const state::SaveTime& time, SaveThumb& out);

// The save time as the thumbnails write it: "YYYY-MM-DD HH:MM:SS".
std::string SaveDateText(const state::SaveTime& t);
// A save's chapter: its caption (what the save pages show), as UTF-8.
std::string SaveChapterText(const state::SceneState& saved);

}  // namespace vok::script

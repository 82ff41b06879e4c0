// The quick save and the automatic saves: files of their own beside
// Save.sav ("quick.sav", "auto-1.sav" to "auto-3.sav"). Each is a save file
// of the same 264,749-byte layout whose slot 1 holds the one save and whose
// other slots are empty, so that whatever reads Save.sav (voktool save dump
// among them) reads these unchanged. Save.sav and the player's ten slots
// are never touched by them.
#pragma once
#include <string>
#include <string_view>

#include "state/store.h"

namespace vok::save {

constexpr const char* kQuickSaveName = "quick.sav";
constexpr int kAutoSaveCount = 3;
// The slot of a one-slot file that holds its save.
constexpr int kOneSlotIndex = 1;

// "auto-K.sav" for K from 1 to kAutoSaveCount.
std::string AutoSaveName(int k);

// The save directory's file `name` made a one-slot file of `record`, with
// the local time and inUse 1 stamped in it and the current SystemData
// beside it: written through a temporary file, flushed and renamed, never
// through a link. 1 on success; 0 with a line on standard error. The time
// stamped goes to *stamped when given.
int WriteOneSlotSave(std::string_view name, const state::SceneState& record,
                     state::SaveTime* stamped = nullptr);

// The save held by the one-slot file `name` of the save directory. 1 when
// the file is a sound save file whose slot 1 is in use; else 0 with `why`
// saying what is wrong.
int ReadOneSlotSave(std::string_view name, state::SceneState& record, std::string& why);

// Which automatic file the next automatic save replaces (1 to
// kAutoSaveCount): the first that is missing or unreadable, else the one
// holding the oldest save (the lowest number of equals).
int OldestAutoSave();

}  // namespace vok::save

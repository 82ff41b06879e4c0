// Warping: the story played unseen, fast-forwarded, to a statement after a
// label, and the scene as it then stands carried into another run.
//
// The run that warps watches every statement; at the target it hands the
// scene (the live record, the checkpoint and resume slots, and every
// canvas) to a file. The run that plays on reads that file before its
// script thread starts, and the thread takes the scene up instead of
// starting at the top of the script.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vok::script {

struct WarpTarget {
  std::string label;         // the label's name as the script holds it (CP932)
  int32_t statement = 0;     // statements run after the label before the stop
  std::vector<int> choices;  // 1-based buttons, in the order of the choices met
};

enum class WarpEnd {
  Reached,  // the statement is next to run
  NoLabel,  // the script has no label of that name
};

// Arms the warp: from now on every statement is weighed against the target,
// and `end` is called on the script thread once the target is met (or is
// found not to be there). While armed, Warping() is true.
void ArmWarp(const WarpTarget& target, std::function<void(WarpEnd)> end);
bool Warping();
// The 0-based button for a choice of `count` buttons: the next of the
// target's list while it lasts and names one of them, else the first.
int WarpChoice(int count);
// Called by the interpreter before each command runs.
void WarpBeforeStatement();

// Writes the scene as it stands; false when the file cannot be written.
bool WriteWarpScene(const std::string& path);
// Reads a scene written by WriteWarpScene, to be taken up when the script
// thread starts; false (with why) for a file that is not one.
bool LoadWarpScene(const std::string& path, std::string& why);
// On the script thread at its start: the loaded scene back in place (live
// record, slots, canvases, fonts, looping sounds, the window's picture).
// False when no scene was loaded.
bool TakeUpWarpScene();

// Test hook: nothing armed, nothing loaded.
void ResetWarp();

}  // namespace vok::script

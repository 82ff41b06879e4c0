// The calls that commands make upward: the built-in screens that ZTIT, EFM,
// EMOV, ZOTH and ZHSS hand the story to. The screens sit above the script,
// so they fill these in at start-up (screens::InstallScreenCalls), as they
// do the system menu's hook.
#pragma once
#include <cstdint>

namespace vok::script {

// What SceneReplay answers when the program is closing.
inline constexpr int kSceneReplayClosing = 255;

// A null entry: the command has read its arguments and the story goes on
// as if the screen had been closed.
struct ScreenCalls {
  int (*titleScreen)() = nullptr;                           // 0 when the program is closing
  int (*itemScreen)(int allowFewer) = nullptr;              // 0 when the program is closing
  int (*mapScreen)(int registerNumber) = nullptr;           // 0 when the program is closing
  int (*reversiGame)(int depth, int humanFirst) = nullptr;  // 1, 2, 3 or 255; else closing
  int (*sceneReplay)() = nullptr;                           // kSceneReplayClosing when closing
};
ScreenCalls& Screens();

}  // namespace vok::script

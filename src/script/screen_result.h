// What a built-in screen answers the story that opened it. The screens sit
// above the script and answer through hooks that carry a plain int, so the
// codes are plain enumerators (they convert to int); each struct only gives
// them a scope.
#pragma once

namespace vok::script {

// The common answers: the title screen, the system menu and its pages, the
// settings screen, the text log, the CG gallery, the music room and the
// item and map screens.
struct ScreenResult {
  enum : int {
    // The program is closing: the caller ends the script thread.
    Closing = 0,
    // Closed: the story goes on where it was.
    GoOn = 1,
    // The title screen loaded a slot: the story goes on at the restored position.
    Loaded = 254,
    // The system menu or the settings screen replaced the position: the
    // current command is abandoned.
    Replaced = 255,
  };
};

// What the scene replay (ZHSS) answers.
struct SceneReplayResult {
  enum : int {
    // The position is at the chosen scene's label.
    Chosen = 0,
    // The back button: the position is at the start label.
    Back = 1,
    // The program is closing, or there was no memory: the thread ends.
    Closing = 255,
  };
};

// What one game of the minigame (ZOTH) answers. Where a closing program is
// noticed decides which code it gets.
struct ReversiResult {
  enum : int {
    // The program began closing during the animation of the player's move.
    ClosingInMove = 0,
    // The game is over: the player has more discs, the computer has, or a draw.
    PlayerWins = 1,
    ComputerWins = 2,
    Draw = 3,
    // A comment or the settings screen ended for the closing program.
    ClosingInComment = 254,
    // The settings screen's return to the start, or a closing seen at the end
    // of a pass: the story goes on and nothing is stored.
    Abandoned = 255,
  };
};

}  // namespace vok::script

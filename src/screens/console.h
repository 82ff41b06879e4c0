// The console (F8): a line of commands over the game for its maker, off
// unless console=on in the player's settings or --console. It shows where
// the script is, the registers (to read, set, and watch in the window's
// corner while it is closed), the pictures on the canvases and the sound
// channels, and jumps to a label. Typed lines keep a history (Up, Down);
// Tab completes command and label names; Escape or F8 closes it.
//
// The console lives on the main thread; what it reads and sets of the
// game is done while the script thread waits (platform's
// WhileScriptThreadWaits), and a jump is made before the next statement.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vok::screens {

void EnableConsole();
bool ConsoleEnabled();
bool ConsoleOpen();

// The window procedure's share (main thread): a key, a character typed.
// True when the console took it; while it is open it takes every key,
// character and button.
bool ConsoleKey(int32_t key);
bool ConsoleChar(char32_t ch);
// Each pass of the main loop: answers that came in, the watched registers.
void ConsolePass();

// Runs one command line at once, on the calling thread (which must be the
// script thread or one that it waits for); the lines it answers.
std::vector<std::string> RunConsoleCommand(const std::string& line);
// What Tab makes of a line, given the script's label names (UTF-8); the
// names that fit, when more than one does, go into `choices`.
std::string CompleteConsoleLine(const std::string& line, const std::vector<std::string>& labels,
                                std::vector<std::string>& choices);

// Test hook: off, closed, nothing watched or remembered.
void ResetConsole();

}  // namespace vok::screens

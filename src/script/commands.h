// The script commands as rows: each command family lists its commands
// beside their functions, one row {number, name, argument count, handler}
// each. The compiler's name table, the interpreter's dispatch table and the
// tools all read these rows, so a command is written down once.
#pragma once
#include <span>

namespace vok::script {

// What a command handler tells the loop.
enum class Flow { Next, EndThread };

using CommandHandler = Flow (*)();

// Command numbers run from 1 to 99; 0 and the numbers no row names are
// the table's empty entries.
inline constexpr int kCommandTableSize = 100;
// The commands that scripts can name.
inline constexpr int kNamedCommandCount = 68;

struct CommandRow {
  int number;
  const char* name;
  int args;  // read by the interpreter, all but the last up to ',', the last up to ')'
  // Called once the arguments are read; null for a name that is in the
  // table but does nothing (the statement is reported as invalid text).
  CommandHandler handler;
};

// The rows of each family, in its own source file.
std::span<const CommandRow> SceneCommands();     // scene_commands.cpp
std::span<const CommandRow> TextCommands();      // text_commands.cpp
std::span<const CommandRow> SoundCommands();     // sound_commands.cpp
std::span<const CommandRow> CanvasCommands();    // canvas_commands.cpp
std::span<const CommandRow> ControlCommands();   // control_commands.cpp
std::span<const CommandRow> ChoiceCommands();    // choice_commands.cpp
std::span<const CommandRow> TitleCommands();     // title_commands.cpp
std::span<const CommandRow> ItemMapCommands();   // item_map_commands.cpp
std::span<const CommandRow> MinigameCommands();  // minigame_commands.cpp
std::span<const CommandRow> ReplayCommands();    // replay_commands.cpp

// The handler of a command that opens a built-in screen (ZTIT, EFM, EMOV,
// ZOTH) while no screens are registered: fast-forward off, and the story
// goes on as if the screen had been closed at once.
Flow NoScreen();

// The screens sit above the script and carry out the commands that open
// them: at start-up they register their rows, each of which replaces the
// handler of the row with its number (name and argument count must agree;
// a row that names no such command is ignored).
void RegisterCommandRows(std::span<const CommandRow> rows);
// Back to the script's own handlers.
void ResetCommandRows();

// Every family's rows together, in number order.
std::span<const CommandRow> CommandRows();
// The row of a command number, or null for an empty entry.
const CommandRow* CommandRowOf(int number);
// The argument count of a command name, or -1 when the name is none.
int CommandArgCount(const char* name);

}  // namespace vok::script

// Running another program of ours (the demo builder) and waiting for it;
// what a process forked from ours by a library keeps of it.
#pragma once
#include <string>
#include <vector>

namespace vok::platform {

// Runs argv[0] with the arguments (no shell), waits, and returns its exit
// code; -1 when it cannot be started or does not end normally.
int RunProcess(const std::vector<std::string>& argv);

// A library may fork a child that goes on without starting another program
// (the desktop's message box runs so). Every forked child gets the quit
// signals back (a thread of ours takes them in the program itself, which
// the child does not have). While `on`, a child forked from now on also
// ends with the program: a box left behind would outlive it with no way
// for anyone to answer it.
void SetForkedChildrenEndWithProgram(bool on);

}  // namespace vok::platform

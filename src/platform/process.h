// Running another program of ours (the demo builder) and waiting for it.
#pragma once
#include <string>
#include <vector>

namespace vok::platform {

// Runs argv[0] with the arguments (no shell), waits, and returns its exit
// code; -1 when it cannot be started or does not end normally.
int RunProcess(const std::vector<std::string>& argv);

}  // namespace vok::platform

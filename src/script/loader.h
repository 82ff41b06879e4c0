// Loading the script at start-up.
#pragma once

namespace vok::script {

// Reads script.chs from the current directory into the label table and the
// text, descrambles the text, clears the registers and starts the script
// thread. 0 (after reporting) when the file cannot be opened.
int LoadScript();

}  // namespace vok::script

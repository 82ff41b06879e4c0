// Loading the script at start-up.
#pragma once

namespace vok::script {

// Start-up reads the script in two steps, so that it knows the script is
// there before it touches the save file. First script.chs from the current
// directory into the label table and the text, descrambled; 0 (after
// reporting) when the file cannot be opened.
int ReadScript();
// Then, once the save file is in, the registers cleared and the script
// thread started. 1.
int StartScript();

}  // namespace vok::script

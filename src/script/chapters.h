// A game's script as its maker writes it: chapter files (.txt) in a folder,
// joined in name order into one text, each ending with a line break. The
// build joins them so, and so does the program when it reloads them while
// playing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "script/script_compiler.h"

namespace vok::script {

// The files of `dir` whose names end in `extension` (".po"), in name order.
std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir,
                                                      const char* extension);
// The .txt files of a directory in name order (the chapters of script/).
std::vector<std::filesystem::path> TextFilesOf(const std::filesystem::path& dir);

// The chapters joined into one text as the build joins them, in the order
// given (the build's is name order): each ends with a line break.
struct JoinedScript {
  std::string text;
  std::vector<SourcePart> parts;
  int nextLine = 1;
};
void AppendChapter(JoinedScript& joined, const std::string& file, std::string text);

// Every chapter of `dir` read and joined in name order; false (with why)
// when there is none or one cannot be read.
bool JoinChapters(const std::filesystem::path& dir, JoinedScript& joined, std::string& why);

}  // namespace vok::script

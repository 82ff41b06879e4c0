/*
 * Collects a folder's files of one extension, sorted by path, and strings the text files together
 * into a single script, noting for each the line of the joined text where it begins.
 */
#include "script/chapters.h"

#include <algorithm>
#include <system_error>

#include "platform/files.h"

namespace vok::script {

namespace fs = std::filesystem;

std::vector<fs::path> FilesWithExtension(const fs::path& dir, const char* extension) {
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code given, a folder that cannot be opened yields an empty list, not an
  // exception.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == extension) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> TextFilesOf(const fs::path& dir) { return FilesWithExtension(dir, ".txt"); }

void AppendChapter(JoinedScript& joined, const std::string& file, std::string text) {
  joined.parts.push_back({file, joined.nextLine});
  if (!text.empty() && text.back() != '\n') text += '\n';
  joined.nextLine += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  joined.text += text;
}

bool JoinChapters(const fs::path& dir, JoinedScript& joined, std::string& why) {
  const std::vector<fs::path> chapters = TextFilesOf(dir);
  if (chapters.empty()) {
    why = "no script chapters in " + dir.string();
    return false;
  }
  for (const fs::path& c : chapters) {
    std::string text;
    if (!platform::ReadWholeFile(c.string(), text)) {
      why = "cannot read " + c.string();
      // The chapters read before this one stay in `joined`.
      return false;
    }
    AppendChapter(joined, c.string(), std::move(text));
  }
  return true;
}

}  // namespace vok::script

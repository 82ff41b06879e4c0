// PO files read through gettext's own library, so that we read what every
// tool of the translators' trade writes. The tools and the program share
// this reader.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vok::resources {

struct PoEntry {
  std::string context;                                     // msgctxt
  std::string id;                                          // msgid (UTF-8)
  std::string str;                                         // msgstr; empty when untranslated
  std::vector<std::pair<std::string, size_t>> references;  // file, line
  std::string extractedComment;                            // "#." lines
  bool fuzzy = false;
};

// Reads every entry but the header and the obsolete ones; `header`, when
// given, receives the header entry's msgstr. False, with the parser's
// messages in `error` ("FILE:LINE: ..."), when the file cannot be read or
// is not a PO file (a damaged file is refused, never the end of the
// program). A build without gettext's library reads none.
bool ReadPoFile(const std::string& path, std::vector<PoEntry>& entries, std::string& error,
                std::string* header = nullptr);

// Whether this build reads PO files (the web build goes without).
bool PoFilesReadable();

// A message of the library as the reader and writer give it: "FILE:LINE: TEXT\n".
std::string PoMessage(const char* file, size_t line, const char* text);

}  // namespace vok::resources

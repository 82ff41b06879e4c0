// PO files for the translators' commands, read and written through
// gettext's own library, so that every tool of the translators' trade reads
// what we write and we read what they write.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output_file.h"

namespace vok::tool {

struct PoEntry {
  std::string context;                                     // msgctxt
  std::string id;                                          // msgid (UTF-8)
  std::string str;                                         // msgstr; empty when untranslated
  std::vector<std::pair<std::string, size_t>> references;  // file, line
  std::string extractedComment;                            // "#." lines
  bool fuzzy = false;
};

// Writes the entries after a header entry in UTF-8 into `out` (begun, not
// yet committed). False, reported, when the file cannot be written.
bool WritePoFile(OutputFile& out, const std::vector<PoEntry>& entries);

// Reads every entry but the header and the obsolete ones. False, with the
// parser's messages in `error` ("FILE:LINE: ..."), when the file cannot be
// read or is not a PO file.
bool ReadPoFile(const std::string& path, std::vector<PoEntry>& entries, std::string& error);

// The msgstr of the file's header entry ("" when it has none). False, with
// the parser's messages in `error`, as ReadPoFile.
bool ReadPoHeader(const std::string& path, std::string& header, std::string& error);
// A field of a header ("X-Vok-Font"), its value without the spaces around
// it; "" when the header has none.
std::string PoHeaderField(const std::string& header, const char* field);

}  // namespace vok::tool

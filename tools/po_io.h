// PO files for the translators' commands, written through gettext's own
// library (and read by the program's reader, which uses it too), so that
// every tool of the translators' trade reads what we write and we read what
// they write.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output_file.h"
#include "resources/po_file.h"

namespace vok::tool {

using resources::PoEntry;
using resources::ReadPoFile;

// Writes the entries after a header entry in UTF-8 into `out` (begun, not
// yet committed). False, reported, when the file cannot be written.
bool WritePoFile(OutputFile& out, const std::vector<PoEntry>& entries);

// The msgstr of the file's header entry ("" when it has none). False, with
// the parser's messages in `error`, as ReadPoFile.
bool ReadPoHeader(const std::string& path, std::string& header, std::string& error);
// A field of a header ("X-Vok-Font"), its value without the spaces around
// it; "" when the header has none.
std::string PoHeaderField(const std::string& header, const char* field);

}  // namespace vok::tool

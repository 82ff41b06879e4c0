#include "po_io.h"

#include <gettext-po.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vok::tool {
namespace {

// The library reports through callbacks; they collect the text here. A
// fatal error must not return to the library.
std::string* gErrors = nullptr;
// The file being written: a fatal error while writing says which and why,
// and leaves no temporary file behind.
OutputFile* gWriting = nullptr;
int gWriteError = 0;

void Collect(int severity, const char* file, size_t line, const char* text) {
  const std::string m = resources::PoMessage(file, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    if (gWriting) {
      gWriting->LibraryWriteFailed(gWriteError ? gWriteError : errno);
    } else {
      std::fputs(m.c_str(), stderr);
    }
    std::exit(1);
  }
  if (gErrors && severity != PO_SEVERITY_WARNING) *gErrors += m;
}

void XError(int severity, po_message_t, const char* file, size_t line, size_t, int,
            const char* text) {
  Collect(severity, file, line, text);
}

void XError2(int severity, po_message_t, const char* file1, size_t line1, size_t, int,
             const char* text1, po_message_t, const char* file2, size_t line2, size_t, int,
             const char* text2) {
  Collect(severity == PO_SEVERITY_FATAL_ERROR ? PO_SEVERITY_ERROR : severity, file1, line1, text1);
  Collect(severity, file2, line2, text2);
}

const po_xerror_handler kHandler = {XError, XError2};

// Stored as the msgstr of the entry with the empty msgid, which is how a PO file declares its
// charset.
constexpr char kHeader[] =
    "Project-Id-Version: \n"
    "Language: \n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: 8bit\n";

// The entries read back from a file are those written (the reader leaves
// out an entry with an empty msgid, as it does the header).
bool SameEntries(const std::vector<PoEntry>& read, const std::vector<PoEntry>& written) {
  size_t at = 0;
  for (const PoEntry& w : written) {
    if (w.id.empty()) continue;
    if (at == read.size()) return false;
    const PoEntry& r = read[at++];
    if (r.context != w.context || r.id != w.id || r.str != w.str || r.fuzzy != w.fuzzy) {
      return false;
    }
  }
  return at == read.size();
}

}  // namespace

bool WritePoFile(OutputFile& out, const std::vector<PoEntry>& entries) {
  std::string error;
  gErrors = &error;
  po_file_t file = po_file_create();
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  po_message_t header = po_message_create();
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, kHeader);
  po_message_insert(it, header);
  for (const PoEntry& e : entries) {
    po_message_t m = po_message_create();
    if (!e.context.empty()) po_message_set_msgctxt(m, e.context.c_str());
    po_message_set_msgid(m, e.id.c_str());
    po_message_set_msgstr(m, e.str.c_str());
    for (const auto& [name, line] : e.references) po_message_add_filepos(m, name.c_str(), line);
    if (!e.extractedComment.empty()) {
      po_message_set_extracted_comments(m, e.extractedComment.c_str());
    }
    if (e.fuzzy) po_message_set_fuzzy(m, 1);
    po_message_insert(it, m);
  }
  po_message_iterator_free(it);
  gWriting = &out;
  gWriteError = 0;
  errno = 0;
  bool ok = po_file_write(file, out.TemporaryPath().c_str(), &kHandler) != nullptr && error.empty();
  gWriteError = errno;
  po_file_free(file);
  gErrors = nullptr;
  // The library does not always notice a write that failed (a full disk):
  // the file must read back as what was written.
  std::vector<PoEntry> back;
  std::string readError;
  ok = ok && ReadPoFile(out.TemporaryPath(), back, readError) && SameEntries(back, entries);
  gWriting = nullptr;
  return ok || out.LibraryWriteFailed(gWriteError);
}

namespace {

// The file parsed; null, with the parser's messages in `error`, when it
// cannot be read.
po_file_t ReadPo(const std::string& path, std::string& error) {
  error.clear();
  gErrors = &error;
  po_file_t file = po_file_read(path.c_str(), &kHandler);
  gErrors = nullptr;
  if (!file && error.empty()) error = "cannot read " + path + "\n";
  return file;
}

}  // namespace

bool ReadPoHeader(const std::string& path, std::string& header, std::string& error) {
  header.clear();
  po_file_t file = ReadPo(path, error);
  if (!file) return false;
  if (const char* h = po_file_domain_header(file, nullptr)) header = h;
  po_file_free(file);
  return error.empty();
}

std::string PoHeaderField(const std::string& header, const char* field) {
  std::string out;
  if (char* value = po_header_field(header.c_str(), field)) {
    out = value;
    std::free(value);
  }
  const size_t begin = out.find_first_not_of(" \t");
  const size_t end = out.find_last_not_of(" \t\r");
  return begin == std::string::npos ? "" : out.substr(begin, end - begin + 1);
}

}  // namespace vok::tool

/*
 * Reads a PO file through gettext's library into plain entries, or, in a build without that
 * library, refuses each read with a message. ReadPoFile points the error collector at the caller's
 * string, ReadFile runs the parser, and the handlers gather its messages or jump out on a fatal
 * one. The collector and the jump target are shared globals, so two reads must not overlap.
 */
#include "resources/po_file.h"

#ifdef VOK_HAVE_GETTEXTPO
#include <gettext-po.h>

#include <csetjmp>
#endif

namespace vok::resources {

// A line of -1 is the library's "no line known". "a.po", 12 and "bad" give "a.po:12: bad"; without
// a file the line number is dropped too. A line break is added only if the text lacks one.
std::string PoMessage(const char* file, size_t line, const char* text) {
  std::string m;
  if (file) m += std::string(file) + ":";
  if (file && line != static_cast<size_t>(-1)) m += std::to_string(line) + ":";
  if (!m.empty()) m += " ";
  m += text ? text : "";
  if (!m.empty() && m.back() != '\n') m += '\n';
  return m;
}

bool PoFilesReadable() {
#ifdef VOK_HAVE_GETTEXTPO
  return true;
#else
  return false;
#endif
}

#ifdef VOK_HAVE_GETTEXTPO
namespace {

// The library reports through callbacks; they collect the text here. A
// fatal error must not return to the library: it jumps back to the read,
// which then fails.
std::string* gErrors = nullptr;
std::jmp_buf gFatal;

void Collect(int severity, const char* file, size_t line, const char* text) {
  // Warnings are left out because any text in the error string makes ReadPoFile return false.
  if (gErrors && severity != PO_SEVERITY_WARNING) *gErrors += PoMessage(file, line, text);
}

[[noreturn]] void Abandon() { std::longjmp(gFatal, 1); }

void XError(int severity, po_message_t, const char* file, size_t line, size_t, int,
            const char* text) {
  Collect(severity, file, line, text);
  // Collect has returned by now, so its temporary strings are destroyed before the jump, which
  // would skip their destructors.
  if (severity == PO_SEVERITY_FATAL_ERROR) Abandon();
}

void XError2(int severity, po_message_t, const char* file1, size_t line1, size_t, int,
             const char* text1, po_message_t, const char* file2, size_t line2, size_t, int,
             const char* text2) {
  Collect(severity, file1, line1, text1);
  Collect(severity, file2, line2, text2);
  if (severity == PO_SEVERITY_FATAL_ERROR) Abandon();
}

const po_xerror_handler kHandler = {XError, XError2};

// The file as the library reads it; null after a fatal error.
po_file_t ReadFile(const char* path) {
  // The jump is valid only while this function is still running, so the read must be called from
  // here. Keep objects with destructors out of this function.
  if (setjmp(gFatal) != 0) return nullptr;
  return po_file_read(path, &kHandler);
}

}  // namespace

bool ReadPoFile(const std::string& path, std::vector<PoEntry>& entries, std::string& error,
                std::string* header) {
  error.clear();
  entries.clear();
  if (header) header->clear();
  gErrors = &error;
  po_file_t file = ReadFile(path.c_str());
  gErrors = nullptr;
  if (!file) {
    // A failed read may have reported nothing; the caller still gets a reason.
    if (error.empty()) error = "cannot read " + path + "\n";
    return false;
  }
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  for (po_message_t m; (m = po_next_message(it)) != nullptr;) {
    if (po_message_is_obsolete(m)) continue;
    const char* id = po_message_msgid(m);
    // An empty msgid marks the header, whatever its context.
    if (!id || !*id) {  // the header
      if (header && po_message_msgstr(m)) *header = po_message_msgstr(m);
      continue;
    }
    PoEntry e;
    if (const char* c = po_message_msgctxt(m)) e.context = c;
    e.id = id;
    if (const char* s = po_message_msgstr(m)) e.str = s;
    e.fuzzy = po_message_is_fuzzy(m) != 0;
    // The library has no count of references; a null position ends them.
    for (int i = 0;; ++i) {
      po_filepos_t pos = po_message_filepos(m, i);
      if (!pos) break;
      e.references.emplace_back(po_filepos_file(pos), po_filepos_start_line(pos));
    }
    entries.push_back(std::move(e));
  }
  po_message_iterator_free(it);
  po_file_free(file);
  // An error that was not fatal still gives false, though entries may then be filled.
  return error.empty();
}

#else

bool ReadPoFile(const std::string& path, std::vector<PoEntry>& entries, std::string& error,
                std::string* header) {
  entries.clear();
  if (header) header->clear();
  error = path + ": this build of the program reads no translations\n";
  return false;
}

#endif

}  // namespace vok::resources

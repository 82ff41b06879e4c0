// Skipping only what was read. Each text statement (CP, CPC, CPL) shown up
// to its click wait is kept in read.dat (save/read_record.h). With skip=read,
// the first text of a page not yet read holds fast-forward off (Ctrl held,
// or the system menu's skip, which it also ends) until that page's click
// wait ends; with skip=all nothing is kept and fast-forward runs through
// everything, as it always has. A warp runs through everything either way.
#pragma once
#include <string_view>

namespace vok::script {

// Start-up, once the save directory is settled: read.dat is read (skip=read
// only; a damaged file is set aside).
void LoadPagesRead();
// CP, CPC and CPL, before their text: the statement being run joins the
// page, and a statement not yet read stops skipping here.
void NoteShownText(std::string_view text);
// CW, as its wait begins: the page noted so far has been read. A page read
// for the first time is marked in the text log and kept in read.dat.
void PageShown();
// CW, once its wait has ended, however it ended; and a loaded game: what
// was noted and not read is dropped, and the next text decides again.
void ClickWaitEnded();
// Test hook: nothing read, nothing noted, the script's index dropped.
// The statements are numbered again from the script's text at the next
// page: the reload calls it when it has replaced the script.
void ForgetReadSkipIndex();

}  // namespace vok::script

// The longer texts of "voktool GROUP VERB --help": what each command does,
// its options and its exit codes. The usage lines stay with the commands.
#include <string>

#include "tool_registry.h"

namespace vok::tool {
namespace {

// Keeps the long help texts in one constant table and finds them by command. Each entry pairs a
// group and a verb with its finished text, and CommandHelp walks the table until both words match,
// handing out a pointer to the text or null. All three fields point to string literals, so nothing
// is allocated or freed and the table has no state that changes.
struct HelpText {
  // The first word after "voktool", spelled exactly as typed. Several entries may share it, as the
  // three of "pack" do.
  const char* group;
  // The second word, or "" for a command of one word such as "graph". It is never null: the lookup
  // compares it with a std::string, which needs a real string.
  const char* verb;
  // The whole text, line breaks included; each one ends with a newline, so it can be printed
  // without adding another. Some texts hold a percent sign (the end mark of a script), so print
  // them as an argument of "%s" and not as the format itself.
  const char* text;
};

// Neighbouring literals are joined by the compiler with nothing between them, so each line needs
// its own \n, and a comma belongs only between the fields. A forgotten \n runs two lines together;
// a comma too many inside a text gives the entry too many fields, and it does not compile. Being
// constexpr, the table is ready before any object with a constructor is set up at program start.
// One text names a font in Chinese characters, so this source has to stay UTF-8. Options, defaults
// and exit codes are written out by hand here: whoever changes a command changes its entry too.
constexpr HelpText kHelp[] = {
    {"script", "compile",
     "Compiles UTF-8 script source into the script file the program reads: CR LF line\n"
     "ends, label marks and label arguments in code page 932, all other text in code page\n"
     "936, one label-table record per label mark.\n"
     "\n"
     "  -o FILE       the script file to write (default script.chs)\n"
     "  --key KEY     the six-character key the text is scrambled with\n"
     "  --fullwidth   write the ASCII letters, digits, punctuation and spaces of CP, CPC\n"
     "                and CPL text as their full-width forms (R12 stays a register display)\n"
     "\n"
     "Warnings (FILE:LINE:COLUMN): single-byte characters in message text (read two bytes\n"
     "a character), a command with the wrong number of arguments, a missing label mark of\n"
     "the labels the program jumps to itself, unknown commands, no end mark '%'.\n"
     "Exit codes: 0 compiled, 1 errors in the source or a file that cannot be read or\n"
     "written, 2 bad options.\n"},
    {"script", "decompile",
     "Turns a script file back into UTF-8 source; compiling the result gives the same bytes\n"
     "(a warning says when it would not).\n"
     "\n"
     "  -o FILE       the source to write (default: the input's name with .txt)\n"
     "  --key KEY     the key the text is scrambled with\n"
     "\n"
     "Exit codes: 0 done, 1 bytes that do not decode or a file error, 2 bad options.\n"},
    {"pack", "build",
     "Packs the .bmp files of DIR into index.idx and pack.dat (at most 10,000 pictures).\n"
     "\n"
     "  -o OUTDIR     where to write the pack (default: the current directory)\n"
     "  --lzss        store each picture LZSS-coded as NAME.gr\n"
     "  --jobs N      read and code N pictures at once (default: one a core); the pack\n"
     "                is the same whatever N\n"
     "\n"
     "On a terminal a progress line counts the pictures.\n"
     "Exit codes: 0 packed, 1 a file error, 2 bad options.\n"},
    {"pack", "list",
     "Lists the records of the pack in PACKDIR (index.idx and pack.dat): name, offset and\n"
     "size.\n"
     "Exit codes: 0 listed, 1 a pack that cannot be read, 2 bad options.\n"},
    {"pack", "extract",
     "Writes the pictures of the pack in PACKDIR, all of them or the NAMEs given, as files.\n"
     "\n"
     "  -o DIR        where to write them (default: the current directory)\n"
     "\n"
     "Exit codes: 0 extracted, 1 a pack or file error, 2 bad options.\n"},
    {"lzss", "encode",
     "Codes the file IN with the LZSS coder of the .gr pictures into OUT. On a terminal a\n"
     "progress line follows a big file.\n"
     "Exit codes: 0 done, 1 a file error, 2 bad arguments.\n"},
    {"lzss", "decode",
     "Expands the LZSS-coded file IN (a .gr picture) into OUT.\n"
     "Exit codes: 0 done, 1 a file error, 2 bad arguments.\n"},
    {"save", "dump",
     "Shows the settings, the non-zero registers and the slots in use of a save file.\n"
     "\n"
     "  --json        everything, as JSON, text decoded to UTF-8\n"
     "  --key KEY     the key the save file is scrambled with\n"
     "\n"
     "Exit codes: 0 shown, 1 a file that is no save file, 2 bad options.\n"},
    {"build", "",
     "Builds a game from its sources into DIR, ready for 'vok DIR': the chapters of\n"
     "SRC/script joined in name order into script.chs (with script.map, which says\n"
     "which chapter each line came from), the pictures of SRC/pictures.txt and\n"
     "SRC/pictures.d/*.txt into the pack, and the sounds of SRC/sounds.txt. Only what\n"
     "changed since the last build is made again. The game's RUMO.INI is kept (its\n"
     "SCRIPTKEY scrambles the script); a first build writes one, titled after DIR.\n"
     "Compiler messages name the chapter file, line and column.\n"
     "\n"
     "  --from SRC    the game's sources (default: DIR/source)\n"
     "\n"
     "Exit codes: 0 built, 1 a recipe or script error or a file error, 2 bad arguments.\n"},
    {"demo", "build",
     "Builds the demo game from its sources (script chapters, picture and sound recipes)\n"
     "into OUTDIR, ready for 'vok OUTDIR', as 'voktool build' does, titled 'VOK Demo'.\n"
     "It refuses an OUTDIR that holds a game of another title (build that with\n"
     "'voktool build').\n"
     "\n"
     "  --from DIR    the demo's sources (default: the demo/ of this build)\n"
     "\n"
     "Exit codes: 0 built, 1 a recipe or script error, a file error or another game.\n"},
    {"sheet", "layout",
     "Draws, for each built-in screen that cuts pieces from the parts sheet (system menu,\n"
     "save and load pages, yes/no panel, settings), a 1,280x960 picture of the sheet with\n"
     "every piece's rectangle outlined and labelled, from the rectangles the screens use.\n"
     "\n"
     "  -o DIR        where to write the pictures (default: the current directory)\n"
     "  --markdown    print the pieces as tables instead (the manual's)\n"
     "\n"
     "Exit codes: 0 done, 1 a file error, 2 bad options.\n"},
    {"check", "",
     "Checks a game directory as the program would read it: RUMO.INI, the script, the pack\n"
     "and loose pictures, and the WAV files. Each problem is one line, FILE:LINE: message:\n"
     "unknown commands and commands given more or fewer arguments than they read,\n"
     "pictures the script names (and the CG pictures ZCGF marks as seen) that are neither\n"
     "in the pack nor loose, WAV files missing\n"
     "or in a format the player refuses, jumps to labels that do not exist, a missing\n"
     "loading picture nowload, a script without its end mark. For a game that\n"
     "'voktool build' made, FILE:LINE:COLUMN is the place in the chapter file.\n"
     "\n"
     "  --key KEY     the script key (default: RUMO.INI's SCRIPTKEY, else the built-in one)\n"
     "\n"
     "Exit codes: 0 no errors, 1 errors found, 2 bad arguments.\n"},
    {"graph", "",
     "Draws the story graph of a game: a node for each label the script marks, and an\n"
     "edge for each way from one to another: a jump (SJ), a comparison (RICJ, captioned\n"
     "with its condition), a choice (RICJ on the register an SEP stored its choice in,\n"
     "captioned with the choice's text), a click (MC), the statements running on into the\n"
     "next label (dashed), and a call of a built-in screen (dotted), with the labels the\n"
     "title and the scene replay send the story to. A jump to a label the script does not\n"
     "mark ends in a red dashed node; statements after an unconditional jump draw nothing.\n"
     "Graphviz lays the graph out. Each label and arrow has the place it comes from as\n"
     "its tooltip (FILE:LINE in the chapter file for a game that 'voktool build' made).\n"
     "\n"
     "  -o FILE          FILE.svg: the graph drawn as SVG; FILE.dot (or FILE.gv): the\n"
     "                   graph as DOT, not laid out, for Graphviz's own tools (default\n"
     "                   story.svg)\n"
     "  --unreached FILE the labels to colour as never reached, one name a line as the\n"
     "                   script marks it (for example the list of a run that explored\n"
     "                   every route); a name the script does not mark is reported\n"
     "  --key KEY        the script key (default: RUMO.INI's SCRIPTKEY, else the built-in one)\n"
     "\n"
     "Exit codes: 0 drawn, 1 no game, a script that does not decode or a file error, 2 bad\n"
     "arguments.\n"},
    {"new", "",
     "Writes a small game into DIR (which must be empty or missing): RUMO.INI, a script\n"
     "with a title screen, a page of text, a choice and a save, pictures drawn from\n"
     "recipes (the pieces of the system menu, the save and load pages and the settings\n"
     "screen are the demo's) and a sound. 'vok DIR' plays it at once; its sources are\n"
     "kept in DIR/source\n"
     "('voktool build DIR' builds them again).\n"
     "Exit codes: 0 written, 1 a file error or a DIR that is not empty, 2 bad arguments.\n"},
    {"web-package", "",
     "Writes SITE: a web page that plays the game of GAME_DIR in a browser. It holds the\n"
     "page (index.html, vok-page.js), the WebAssembly build of vok (vok.js, vok.wasm,\n"
     "vok.worker.js, from scripts/build web) and one package of the game's files and a\n"
     "Chinese font (game.data and its list game.json); the player's Save.sav files are\n"
     "left out. Serve SITE with the headers Cross-Origin-Opener-Policy: same-origin and\n"
     "Cross-Origin-Embedder-Policy: require-corp (node web/serve.js SITE does).\n"
     "\n"
     "  -o SITE         the folder to write (required)\n"
     "  --runtime DIR   where vok.js, vok.wasm and vok.worker.js are (default: build/web/src\n"
     "                  of the source tree)\n"
     "  --font FILE     the font (default: the installed face that stands for 黑体)\n"
     "\n"
     "Exit codes: 0 written, 1 a missing game, font or runtime file, or a write error,\n"
     "2 bad arguments.\n"},
    {"lsp", "",
     "Speaks the Language Server Protocol on standard input and output, for an editor\n"
     "to start (editors/vscode/ holds an extension that does). While the maker types it\n"
     "sends the compiler's errors and warnings (a jump to a label that is not marked\n"
     "among them) and the checker's problems (pictures and sounds the game lacks or\n"
     "cannot play) for the open document; it completes the command names with their\n"
     "arguments (the labels, in a jump's label argument), shows the manual's text of a\n"
     "command under the pointer, goes to a label's mark and finds its jumps, and lists\n"
     "the document's labels. A chapter in a script/ folder is read together with the\n"
     "other chapters, joined as 'voktool build' joins them; the game is the one whose\n"
     "RUMO.INI lies beside the file or up to two folders above it.\n"
     "\n"
     "  --stdio       accepted and ignored (editors' client libraries add it)\n"
     "\n"
     "Exit codes: 0 after the editor's shutdown and exit, 1 when the input ends before\n"
     "or is not framed by Content-Length headers, 2 bad arguments.\n"},
    {"text", "extract",
     "Writes every piece of text the player sees (CP, CPC and CPL texts, ST captions, the\n"
     "captions of SEP's choice buttons, and the comment lines, title line and item texts\n"
     "of the settings) as a PO template in UTF-8, and beside it vok-screens.pot, the texts\n"
     "that the built-in screens draw themselves (message boxes and dialogs, the slot boxes\n"
     "of the save pages, the item screen's price line). Each entry has the label and\n"
     "statement number as its context (and the button's number after a ':' for a choice\n"
     "caption) and the source line as its reference.\n"
     "\n"
     "  -o FILE       the template to write (default game.pot)\n"
     "  --key KEY     the script key\n"
     "\n"
     "Exit codes: 0 written, 1 a file error, 2 bad arguments.\n"},
    {"text", "apply",
     "Writes a new script file with the translations of a PO file in place of the texts\n"
     "they translate; labels are re-pointed, untranslated and fuzzy entries, and those\n"
     "whose msgstr is their msgid (as msginit fills them), keep the original text and are\n"
     "counted as untranslated. A character that the code page lacks is reported with its\n"
     "PO line. Item texts are counted and left out: no file of the game holds them.\n"
     "A link or a special file where it would write script.chs or RUMO.INI is refused.\n"
     "\n"
     "  -o FILE       the script file to write (required)\n"
     "  --key KEY     the script key\n"
     "  --fullwidth   write ASCII in the translated message texts and choice captions as\n"
     "                full-width forms\n"
     "\n"
     "On a terminal a progress line counts the statements.\n"
     "Exit codes: 0 written, 1 untranslatable text or a file error, 2 bad arguments.\n"},
    {"text", "check",
     "Typesets every translated message text of GAME_DIR/lang/LL.po in the layout its\n"
     "statement has (the CS font size and line step, the CPS origin, the cursor that the\n"
     "text before it on the page left, found by walking the script in order) and reports\n"
     "each page that runs past its text area as\n"
     "\n"
     "  lang/LL.po:LINE: page overflows by N lines\n"
     "\n"
     "at the msgstr line of the translation that took it there, and each translated\n"
     "choice caption wider than its SEP button. The text area is the header's\n"
     "X-Vok-Text-Area: LEFT,TOP,RIGHT,BOTTOM, else the page origin's default: from the\n"
     "origin to 640 minus its left, down to the lowest line that the longest original page\n"
     "from that origin reaches. The face is --latin-font, else the header's X-Vok-Font (a\n"
     "file in lang/ or a family name), else DejaVu Sans; X-Vok-Font-Scale scales the size.\n"
     "A register display (R12) is measured as four digits. The overflowing pages are drawn\n"
     "into a contact sheet, as the player sees them over a plain background.\n"
     "\n"
     "  --lang LL          the language: lang/LL.po of the game (required)\n"
     "  --latin-font FILE  the font file (or family name) of translated text\n"
     "  --sheet FILE.png   the contact sheet (default LL-overflow.png in the current\n"
     "                     directory; written only when a page overflows, at most 64 pages)\n"
     "  --key KEY          the script key\n"
     "\n"
     "On a terminal a progress line counts the statements.\n"
     "Exit codes: 0 every page fits, 1 a page overflows, a caption is too wide or a file\n"
     "error, 2 bad arguments.\n"},
};

}  // namespace

// Pass "" as the verb of a one-word command: ("build", "") finds the game builder, while ("demo",
// "build") and ("pack", "build") are entries of their own. The words must match exactly, upper and
// lower case included. The result points into static storage, so it stays valid for the whole run
// and the caller must not free it.
const char* CommandHelp(const std::string& group, const std::string& verb) {
  // Entries are tried in table order and the first match wins, so a second entry with the same two
  // words would never be shown. The order otherwise has no effect on the result.
  for (const HelpText& h : kHelp) {
    // With a std::string on the left, == compares the characters and not the addresses. Both words
    // have to agree: for ("text", "check") the earlier entry "check" with an empty verb is passed
    // over, since its group differs, and so are "text extract" and "text apply", whose verbs
    // differ.
    if (group == h.group && verb == h.verb) return h.text;
  }
  // Means that the table has no entry for the pair, as for a group given without its verb:
  // ("demo", "") ends here because only "demo build" is listed. The caller has to test for null
  // before printing.
  return nullptr;
}

}  // namespace vok::tool

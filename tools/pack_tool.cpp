// voktool pack build|list|extract: the pack archive (index.idx + pack.dat).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/image.h"
#include "archive/lzss.h"
#include "archive/lzss_encode.h"
#include "archive/pack.h"
#include "formats/text.h"
#include "output_file.h"
#include "platform/files.h"
#include "printable.h"
#include "progress.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxNameBytes = sizeof(archive::PackEntry::name) - 1;  // room for the NUL

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string Lower(std::string_view name) {
  std::string s(name);
  archive::LowerSystemCodePage(s.data(), s.size());
  return s;
}

std::string Utf8Name(std::string_view systemName) {
  return formats::ToUtf8(formats::CodePage::Cp936, systemName);
}

bool EndsWithBmp(const std::string& name) {
  return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".bmp";
}
// A picture already LZSS-coded (NAME.gr), which --lzss packs as it is.
bool EndsWithGr(const std::string& name) {
  return name.size() > 3 && Lower(name.substr(name.size() - 3)) == ".gr";
}

uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Why the runtime could not show this file as a picture; "" when it can.
std::string BitmapProblem(const std::string& data) {
  if (data.size() < archive::kBitmapPixelOffset) return "shorter than a bitmap header";
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (p[0] != 'B' || p[1] != 'M') return "not a bitmap file";
  if (Get32(p + 14) != 40) return "the information header is not 40 bytes";
  if (Get16(p + 28) != 24 || Get32(p + 30) != 0) return "not an uncompressed 24-bit bitmap";
  if (Get32(p + 10) != archive::kBitmapPixelOffset) return "the pixels do not start at offset 54";
  const auto width = static_cast<int32_t>(Get32(p + 18));
  const auto height = static_cast<int32_t>(Get32(p + 22));
  if (width <= 0 || height <= 0) return "not a bottom-up picture of positive size";
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  if (data.size() < archive::kBitmapPixelOffset + rowBytes * height) return "pixel rows missing";
  if (data.size() > archive::kDecodeBufferSize) return "larger than 4,000,000 bytes";
  return "";
}

// --- build ------------------------------------------------------------------

// The pictures of DIR that go into a pack (with `lzss` the coded ones
// too), sorted; false when the directory cannot be read.
bool ListPictures(const std::string& dir, bool lzss, std::vector<std::string>& files) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && (EndsWithBmp(name) || (lzss && EndsWithGr(name)))) {
      files.push_back(name);
    }
  }
  if (ec) return false;
  std::sort(files.begin(), files.end());
  return true;
}

// The record name of the picture `file` in the system code page, or ""
// (reported) when it cannot be one. `seen` holds the lower-cased names so
// far; a name that differs from one of them only in letter case is refused.
std::string EntryNameFor(const std::string& file, bool lzss,
                         std::unordered_set<std::string>& seen) {
  std::string entryName;
  const std::string stem = file.substr(0, file.size() - (EndsWithGr(file) ? 3 : 4));
  if (!formats::FromUtf8(formats::CodePage::Cp936, lzss ? stem + ".gr" : file, entryName)) {
    std::fprintf(stderr, "voktool pack build: %s: the name has characters outside code page 936\n",
                 Printable(file).c_str());
    return "";
  }
  if (entryName.size() > kMaxNameBytes) {
    std::fprintf(stderr, "voktool pack build: %s: the name is longer than %zu bytes\n",
                 Printable(file).c_str(), kMaxNameBytes);
    return "";
  }
  if (!seen.insert(Lower(entryName)).second) {
    std::fprintf(stderr,
                 "voktool pack build: %s: another picture has the same name but for letter "
                 "case\n",
                 Printable(file).c_str());
    return "";
  }
  return entryName;
}

// What the pack stores for one picture file, or why it cannot.
struct PictureBytes {
  std::string content;
  std::string problem;  // "" when the content is good
};

// Reads, checks and (with `lzss`) codes the picture file `path`. It runs
// on several pictures at once, so it only describes a problem; the caller
// reports them in the pictures' order.
PictureBytes PictureContent(const fs::path& path, const std::string& file, bool lzss) {
  PictureBytes p;
  if (!platform::ReadWholeFile(path.string(), p.content)) {
    p.problem = "cannot read " + Printable(file);
  } else if (EndsWithGr(file)) {
    // Coded already: stored as it is, once it is known to expand to a good
    // bitmap.
    std::string picture(archive::kDecodeBufferSize, '\0');
    const int64_t n =
        archive::DecodeLzss(reinterpret_cast<uint8_t*>(picture.data()), picture.size(),
                            reinterpret_cast<const uint8_t*>(p.content.data()), p.content.size());
    picture.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (const std::string problem = BitmapProblem(picture); !problem.empty()) {
      p.problem = Printable(file) + ": " + problem;
    }
  } else if (const std::string problem = BitmapProblem(p.content); !problem.empty()) {
    p.problem = Printable(file) + ": " + problem;
  } else if (lzss) {
    p.content = std::string(AsText(
        archive::EncodeLzss(reinterpret_cast<const uint8_t*>(p.content.data()), p.content.size())));
  }
  if (!p.problem.empty()) p.content.clear();
  return p;
}

// Prepares the pictures `files[first, first + out.size())` into `out`, on
// up to `jobs` threads. Each result depends only on its own file, so the
// pack is the same whatever the number of threads.
void PrepareBatch(const std::string& dir, const std::vector<std::string>& files, size_t first,
                  bool lzss, unsigned jobs, std::vector<PictureBytes>& out) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < out.size();) {
      out[k] = PictureContent(fs::path(dir) / files[first + k], files[first + k], lzss);
    }
  };
  const unsigned helpers = static_cast<unsigned>(std::min<size_t>(jobs, out.size())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
}

// The number of threads "--jobs N" asks for, or 0 when N is not one.
unsigned ParseJobs(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0' && n >= 1 && n <= 1024 ? static_cast<unsigned>(n) : 0;
}

int Build(const std::vector<std::string>& args) {
  std::string dir;
  std::string outDir = ".";
  bool lzss = false;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lzss") {
      lzss = true;
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (args[i] == "--jobs" && i + 1 < args.size() && ParseJobs(args[i + 1]) > 0) {
      jobs = ParseJobs(args[++i]);
    } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
      dir = args[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: voktool pack build DIR [-o OUTDIR] [--lzss] [--jobs N]\n");
    return 2;
  }
  std::vector<std::string> files;
  if (!ListPictures(dir, lzss, files)) {
    std::fprintf(stderr, "voktool pack build: cannot read the directory %s\n", dir.c_str());
    return 1;
  }
  if (files.size() > static_cast<size_t>(archive::kPackIndexRecords)) {
    std::fprintf(stderr, "voktool pack build: %zu pictures; a pack holds at most %d\n",
                 files.size(), archive::kPackIndexRecords);
    return 1;
  }

  std::error_code ec;
  const bool outDirExisted = fs::exists(outDir, ec);
  fs::create_directories(outDir, ec);
  // pack.dat is written picture by picture beside the old pack, so that a
  // pack of thousands of pictures never lies in memory at once, and takes
  // the old one's place only when the whole pack is good.
  OutputFile data;
  // An output that cannot be written does not stop the checks below, which
  // still report every problem of the pictures.
  const bool writable = data.Begin((fs::path(outDir) / archive::kPackDataFile).string());
  // A failed build leaves no directory of its own behind.
  auto failed = [&] {
    data.Discard();
    std::error_code ignored;
    if (!outDirExisted) fs::remove(outDir, ignored);
    return 1;
  };

  std::vector<archive::PackEntry> index;
  std::unordered_set<std::string> seen;
  seen.reserve(files.size());
  int errors = 0;
  uint64_t dataBytes = 0;  // of the good pictures so far, written or not
  Progress progress("pack build", files.size());
  // A few pictures for each thread at a time: enough to keep them busy,
  // few enough that memory stays small.
  const size_t batchSize = size_t{jobs} * 4;
  std::vector<PictureBytes> batch;
  for (size_t first = 0; first < files.size(); first += batch.size()) {
    batch.assign(std::min(batchSize, files.size() - first), {});
    PrepareBatch(dir, files, first, lzss, jobs, batch);
    for (size_t k = 0; k < batch.size(); ++k) {
      const std::string& file = files[first + k];
      progress.Update(first + k + 1);
      const std::string entryName = EntryNameFor(file, lzss, seen);
      if (entryName.empty()) {
        ++errors;
        continue;
      }
      const PictureBytes& picture = batch[k];
      if (!picture.problem.empty()) {
        std::fprintf(stderr, "voktool pack build: %s\n", picture.problem.c_str());
        ++errors;
        continue;
      }
      if (dataBytes + picture.content.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "voktool pack build: pack.dat would pass 4 GiB\n");
        return failed();
      }
      archive::PackEntry entry{};
      std::memcpy(entry.name, entryName.data(), entryName.size());
      entry.offset = static_cast<uint32_t>(dataBytes);
      entry.size = static_cast<uint32_t>(picture.content.size());
      dataBytes += picture.content.size();
      index.push_back(entry);
      // After an error nothing more is written; the checks go on to report
      // every problem.
      if (writable && !errors && !data.Write(picture.content)) return failed();
    }
  }
  progress.Finish();
  if (errors || !writable) return failed();
  const std::string_view indexBytes(reinterpret_cast<const char*>(index.data()),
                                    index.size() * sizeof(archive::PackEntry));
  // Both files are whole on the disk before either replaces the old pack.
  OutputFile indexFile;
  if (!indexFile.Begin((fs::path(outDir) / archive::kPackIndexFile).string()) ||
      !indexFile.Write(indexBytes) || !data.Commit() || !indexFile.Commit()) {
    return failed();
  }
  std::printf("%zu pictures, %llu bytes of data, in %s\n", index.size(),
              static_cast<unsigned long long>(dataBytes), outDir.c_str());
  return 0;
}

// --- reading a pack ---------------------------------------------------------

// A pack as the tools read it: the index whole (it is small), pack.dat
// only by its size until a record's bytes are wanted, so that a pack of
// gigabytes costs no more memory than its largest picture.
struct Pack {
  std::vector<archive::PackEntry> records;
  std::string dataPath;
  uint64_t dataSize = 0;
};

// Reads PACKDIR/index.idx (the records that the runtime sees) and the size
// of pack.dat.
bool ReadPack(const std::string& dir, const char* verb, Pack& pack) {
  const std::string indexPath =
      platform::ResolveExisting((fs::path(dir) / archive::kPackIndexFile).string());
  pack.dataPath = platform::ResolveExisting((fs::path(dir) / archive::kPackDataFile).string());
  // One byte more than the runtime reads, to tell that there is more.
  std::string index(archive::kPackIndexBytes + 1, '\0');
  std::ifstream indexIn;
  if (!indexPath.empty()) indexIn.open(indexPath, std::ios::binary);
  if (!indexIn.is_open() || !indexIn) {
    std::fprintf(stderr, "voktool pack %s: cannot read %s in %s\n", verb, archive::kPackIndexFile,
                 dir.c_str());
    return false;
  }
  indexIn.read(index.data(), static_cast<std::streamsize>(index.size()));
  index.resize(static_cast<size_t>(indexIn.gcount()));
  std::error_code ec;
  std::ifstream dataIn;
  if (!pack.dataPath.empty()) dataIn.open(pack.dataPath, std::ios::binary);
  if (dataIn.is_open()) pack.dataSize = fs::file_size(pack.dataPath, ec);
  if (!dataIn.is_open() || ec) {
    std::fprintf(stderr, "voktool pack %s: cannot read %s in %s\n", verb, archive::kPackDataFile,
                 dir.c_str());
    return false;
  }
  const size_t seen = std::min(index.size(), archive::kPackIndexBytes);
  if (index.size() > archive::kPackIndexBytes) {
    std::fprintf(stderr,
                 "voktool pack %s: warning: %s has more than %d records; the rest are "
                 "never read\n",
                 verb, archive::kPackIndexFile, archive::kPackIndexRecords);
  }
  if (seen % sizeof(archive::PackEntry) != 0) {
    std::fprintf(stderr, "voktool pack %s: warning: %s ends inside a record\n", verb,
                 archive::kPackIndexFile);
  }
  // The runtime reads a last partial record with the rest of it zero.
  pack.records.assign((seen + sizeof(archive::PackEntry) - 1) / sizeof(archive::PackEntry), {});
  std::memcpy(static_cast<void*>(pack.records.data()), index.data(), seen);
  return true;
}

bool InsideData(const Pack& pack, const archive::PackEntry& e) {
  return uint64_t{e.offset} + e.size <= pack.dataSize;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: voktool pack list PACKDIR\n");
    return 2;
  }
  Pack pack;
  if (!ReadPack(args[0], "list", pack)) return 1;
  std::printf("%6s %10s %10s  %s\n", "record", "offset", "size", "name");
  int bad = 0;
  for (size_t i = 0; i < pack.records.size(); ++i) {
    const archive::PackEntry& e = pack.records[i];
    const bool inside = InsideData(pack, e);
    bad += !inside;
    std::printf("%6zu %10u %10u  %s%s\n", i, e.offset, e.size,
                Printable(Utf8Name(archive::EntryName(e))).c_str(),
                inside ? "" : "  (beyond pack.dat)");
  }
  if (bad) {
    std::fprintf(stderr, "voktool pack list: %d records lie beyond the end of pack.dat\n", bad);
    return 1;
  }
  return 0;
}

// --- extract ----------------------------------------------------------------

// A name that is safe as one file in the output directory.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

int Extract(const std::vector<std::string>& args) {
  std::string dir;
  std::string outDir = ".";
  std::vector<std::string> wanted;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (dir.empty()) {
      dir = args[i];
    } else {
      wanted.push_back(args[i]);
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: voktool pack extract PACKDIR [NAME ...] [-o DIR]\n");
    return 2;
  }
  Pack pack;
  if (!ReadPack(dir, "extract", pack)) return 1;

  // The first record of each name (letter case aside), as the runtime finds it.
  std::unordered_map<std::string, int> firstOf;
  firstOf.reserve(pack.records.size());
  for (size_t i = 0; i < pack.records.size(); ++i) {
    firstOf.emplace(Lower(archive::EntryName(pack.records[i])), static_cast<int>(i));
  }
  auto find = [&](const std::string& lowered) -> int {
    const auto it = firstOf.find(lowered);
    return it == firstOf.end() ? -1 : it->second;
  };
  std::vector<int> chosen;
  int errors = 0;
  if (wanted.empty()) {
    for (size_t i = 0; i < pack.records.size(); ++i) {
      const std::string_view name = archive::EntryName(pack.records[i]);
      if (!name.empty() && find(Lower(name)) == static_cast<int>(i)) {
        chosen.push_back(static_cast<int>(i));
      }
    }
  } else {
    for (const std::string& utf8 : wanted) {
      std::string name;
      int at = -1;
      if (formats::FromUtf8(formats::CodePage::Cp936, utf8, name)) {
        // An entry name, or a bare picture name as the runtime asks for it.
        for (const std::string& candidate : {name, name + ".bmp", name + ".gr"}) {
          if ((at = find(Lower(candidate))) >= 0) break;
        }
      }
      if (at < 0) {
        std::fprintf(stderr, "voktool pack extract: %s is not in the pack\n",
                     Printable(utf8).c_str());
        ++errors;
      } else {
        chosen.push_back(at);
      }
    }
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  std::ifstream data(pack.dataPath, std::ios::binary);
  std::string bytes;
  int written = 0;
  for (int i : chosen) {
    const archive::PackEntry& e = pack.records[i];
    const std::string name = Utf8Name(archive::EntryName(e));
    if (!PlainFileName(name)) {
      std::fprintf(stderr, "voktool pack extract: record %d: \"%s\" is not a plain file name\n", i,
                   Printable(name).c_str());
      ++errors;
      continue;
    }
    if (!InsideData(pack, e)) {
      std::fprintf(stderr, "voktool pack extract: %s lies beyond the end of pack.dat\n",
                   Printable(name).c_str());
      ++errors;
      continue;
    }
    // One record in memory at a time.
    bytes.resize(e.size);
    data.clear();
    if (!data.seekg(static_cast<std::streamoff>(e.offset)) ||
        !data.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::fprintf(stderr, "voktool pack extract: cannot read %s from pack.dat\n",
                   Printable(name).c_str());
      ++errors;
      continue;
    }
    // Never through a link or another name already in the output directory.
    if (!WriteOutputFile((fs::path(outDir) / name).string(), bytes, ReplaceRule::OwnFileOnly)) {
      ++errors;
      continue;
    }
    ++written;
  }
  std::printf("%d files written to %s\n", written, outDir.c_str());
  return errors ? 1 : 0;
}

constexpr const char* kBuildHelp =
    "Packs the .bmp files of DIR into index.idx and pack.dat (at most 10,000 pictures).\n"
    "\n"
    "  -o OUTDIR     where to write the pack (default: the current directory)\n"
    "  --lzss        store each picture LZSS-coded as NAME.gr; the .gr files of DIR,\n"
    "                coded already, are stored as they are (each checked to expand to a\n"
    "                good bitmap)\n"
    "  --jobs N      read and code N pictures at once (default: one a core); the pack\n"
    "                is the same whatever N\n"
    "\n"
    "On a terminal a progress line counts the pictures.\n"
    "Exit codes: 0 packed, 1 a file error, 2 bad options.\n";
const ToolRegistrar kBuild({"pack", "build",
                            "pack build DIR [-o OUTDIR] [--lzss] [--jobs N]  index.idx + pack.dat "
                            "from the .bmp files of DIR",
                            Build, kBuildHelp});
constexpr const char* kListHelp =
    "Lists the records of the pack in PACKDIR (index.idx and pack.dat): name, offset and\n"
    "size.\n"
    "Exit codes: 0 listed, 1 a pack that cannot be read, 2 bad options.\n";
const ToolRegistrar kList({"pack", "list", "pack list PACKDIR      the records of a pack", List,
                           kListHelp});
constexpr const char* kExtractHelp =
    "Writes the pictures of the pack in PACKDIR, all of them or the NAMEs given, as files.\n"
    "\n"
    "  -o DIR        where to write them (default: the current directory)\n"
    "\n"
    "Exit codes: 0 extracted, 1 a pack or file error, 2 bad options.\n";
const ToolRegistrar kExtract({"pack", "extract",
                              "pack extract PACKDIR [NAME ...] [-o DIR]  entries to files", Extract,
                              kExtractHelp});

}  // namespace
}  // namespace vok::tool

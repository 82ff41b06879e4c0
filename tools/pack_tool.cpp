// voktool pack build|list|extract: the pack archive (index.idx + pack.dat).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/image.h"
#include "archive/lzss_encode.h"
#include "archive/pack.h"
#include "platform/files.h"
#include "platform/text.h"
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
  return platform::ToUtf8(platform::CodePage::Cp936, systemName);
}

bool EndsWithBmp(const std::string& name) {
  return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".bmp";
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

bool WriteBytes(const fs::path& path, std::string_view bytes) {
  return platform::WriteWholeFile(path.string(), bytes);
}

// --- build ------------------------------------------------------------------

// pack.dat as it is built: written picture by picture to a file beside
// the pack, which becomes pack.dat only when the whole pack is good, so
// that a pack of thousands of pictures never lies in memory at once and a
// failed build leaves the old pack as it was.
class PackDataWriter {
 public:
  explicit PackDataWriter(const fs::path& outDir)
      : final_(outDir / archive::kPackDataFile), part_(outDir / "pack.dat.partial") {}
  PackDataWriter(const PackDataWriter&) = delete;
  PackDataWriter& operator=(const PackDataWriter&) = delete;
  ~PackDataWriter() { Discard(); }

  bool Open() {
    file_ = std::fopen(part_.string().c_str(), "wb");
    return file_ != nullptr;
  }
  uint64_t Size() const { return size_; }
  bool Append(std::string_view bytes) {
    if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
    size_ += bytes.size();
    return true;
  }
  // Puts the data in place of pack.dat.
  bool Commit() {
    if (!file_) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code ec;
    if (closed) fs::rename(part_, final_, ec);
    if (!closed || ec) {
      fs::remove(part_, ec);
      return false;
    }
    return true;
  }
  void Discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(part_, ec);
  }

 private:
  fs::path final_, part_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

// The pictures of DIR that go into a pack, sorted; false when the
// directory cannot be read.
bool ListPictures(const std::string& dir, std::vector<std::string>& files) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && EndsWithBmp(name)) files.push_back(name);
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
  const std::string stem = file.substr(0, file.size() - 4);
  if (!platform::FromUtf8(platform::CodePage::Cp936, lzss ? stem + ".gr" : file, entryName)) {
    std::fprintf(stderr, "voktool pack build: %s: the name has characters outside code page 936\n",
                 file.c_str());
    return "";
  }
  if (entryName.size() > kMaxNameBytes) {
    std::fprintf(stderr, "voktool pack build: %s: the name is longer than %zu bytes\n",
                 file.c_str(), kMaxNameBytes);
    return "";
  }
  if (!seen.insert(Lower(entryName)).second) {
    std::fprintf(stderr,
                 "voktool pack build: %s: another picture has the same name but for letter "
                 "case\n",
                 file.c_str());
    return "";
  }
  return entryName;
}

// The bytes that the pack stores for the picture file `path`, or false
// (reported) when it cannot be read or shown.
bool PictureContent(const fs::path& path, const std::string& file, bool lzss,
                    std::string& content) {
  if (!platform::ReadWholeFile(path.string(), content)) {
    std::fprintf(stderr, "voktool pack build: cannot read %s\n", file.c_str());
    return false;
  }
  if (const std::string problem = BitmapProblem(content); !problem.empty()) {
    std::fprintf(stderr, "voktool pack build: %s: %s\n", file.c_str(), problem.c_str());
    return false;
  }
  if (lzss) {
    content = std::string(AsText(
        archive::EncodeLzss(reinterpret_cast<const uint8_t*>(content.data()), content.size())));
  }
  return true;
}

int Build(const std::vector<std::string>& args) {
  std::string dir;
  std::string outDir = ".";
  bool lzss = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lzss") {
      lzss = true;
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
      dir = args[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: voktool pack build DIR [-o OUTDIR] [--lzss]\n");
    return 2;
  }
  std::vector<std::string> files;
  if (!ListPictures(dir, files)) {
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
  PackDataWriter data(outDir);
  auto cannotWrite = [&] {
    std::fprintf(stderr, "voktool pack build: cannot write the pack in %s\n", outDir.c_str());
    return 1;
  };
  // An output that cannot be written is reported after the pictures'
  // own problems, which the checks below still find.
  const bool writable = data.Open();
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
  for (const std::string& file : files) {
    progress.Update(static_cast<size_t>(&file - files.data()) + 1);
    const std::string entryName = EntryNameFor(file, lzss, seen);
    std::string content;
    if (entryName.empty() || !PictureContent(fs::path(dir) / file, file, lzss, content)) {
      ++errors;
      continue;
    }
    if (dataBytes + content.size() > 0xFFFFFFFFu) {
      std::fprintf(stderr, "voktool pack build: pack.dat would pass 4 GiB\n");
      return failed();
    }
    archive::PackEntry entry{};
    std::memcpy(entry.name, entryName.data(), entryName.size());
    entry.offset = static_cast<uint32_t>(dataBytes);
    entry.size = static_cast<uint32_t>(content.size());
    dataBytes += content.size();
    index.push_back(entry);
    // After an error nothing more is written; the checks go on to report
    // every problem.
    if (writable && !errors && !data.Append(content)) {
      failed();
      return cannotWrite();
    }
  }
  progress.Finish();
  if (errors) return failed();
  if (!writable) {
    failed();
    return cannotWrite();
  }
  const std::string_view indexBytes(reinterpret_cast<const char*>(index.data()),
                                    index.size() * sizeof(archive::PackEntry));
  if (!WriteBytes(fs::path(outDir) / archive::kPackIndexFile, indexBytes) || !data.Commit()) {
    failed();
    return cannotWrite();
  }
  std::printf("%zu pictures, %llu bytes of data, in %s\n", index.size(),
              static_cast<unsigned long long>(dataBytes), outDir.c_str());
  return 0;
}

// --- reading a pack ---------------------------------------------------------

struct Pack {
  std::vector<archive::PackEntry> records;
  std::string data;
};

// Reads PACKDIR/index.idx (the records that the runtime sees) and pack.dat.
bool ReadPack(const std::string& dir, const char* verb, Pack& pack) {
  std::string index;
  const std::string indexPath =
      platform::ResolveExisting((fs::path(dir) / archive::kPackIndexFile).string());
  const std::string dataPath =
      platform::ResolveExisting((fs::path(dir) / archive::kPackDataFile).string());
  if (indexPath.empty() || !platform::ReadWholeFile(indexPath, index)) {
    std::fprintf(stderr, "voktool pack %s: cannot read %s in %s\n", verb, archive::kPackIndexFile,
                 dir.c_str());
    return false;
  }
  if (dataPath.empty() || !platform::ReadWholeFile(dataPath, pack.data)) {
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
  return uint64_t{e.offset} + e.size <= pack.data.size();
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
  auto find = [&](const std::string& lowered) -> int {
    for (size_t i = 0; i < pack.records.size(); ++i) {
      if (Lower(archive::EntryName(pack.records[i])) == lowered) return static_cast<int>(i);
    }
    return -1;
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
      if (platform::FromUtf8(platform::CodePage::Cp936, utf8, name)) {
        // An entry name, or a bare picture name as the runtime asks for it.
        for (const std::string& candidate : {name, name + ".bmp", name + ".gr"}) {
          if ((at = find(Lower(candidate))) >= 0) break;
        }
      }
      if (at < 0) {
        std::fprintf(stderr, "voktool pack extract: %s is not in the pack\n", utf8.c_str());
        ++errors;
      } else {
        chosen.push_back(at);
      }
    }
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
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
    // Never through a link or another name already in the output directory.
    const std::string path = (fs::path(outDir) / name).string();
    const platform::OwnFileResult w =
        platform::WriteOwnFile(path, std::string_view(pack.data).substr(e.offset, e.size));
    if (w != platform::OwnFileResult::Written) {
      std::fprintf(stderr,
                   w == platform::OwnFileResult::Refused
                       ? "voktool pack extract: refused %s: a link or special file is there\n"
                       : "voktool pack extract: cannot write %s\n",
                   Printable(path).c_str());
      ++errors;
      continue;
    }
    ++written;
  }
  std::printf("%d files written to %s\n", written, outDir.c_str());
  return errors ? 1 : 0;
}

const ToolRegistrar kBuild({"pack", "build",
                            "pack build DIR [-o OUTDIR] [--lzss]  index.idx + pack.dat from the "
                            ".bmp files of DIR",
                            Build});
const ToolRegistrar kList({"pack", "list", "pack list PACKDIR      the records of a pack", List});
const ToolRegistrar kExtract({"pack", "extract",
                              "pack extract PACKDIR [NAME ...] [-o DIR]  entries to files",
                              Extract});

}  // namespace
}  // namespace vok::tool

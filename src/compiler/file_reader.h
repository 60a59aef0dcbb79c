// How the compiler reads source files. The compiler never opens a file
// itself: it asks a FileReader, so that a browser build can hand it files it
// holds in memory, and tests can give it sources without a disk.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvel::compiler {

struct FileContent {
  enum class Status { Ok, NotFound, IsDirectory, TooLarge, Unreadable };
  Status status = Status::NotFound;
  std::string bytes;   // the whole file when Ok
  std::string reason;  // the system's reason when Unreadable
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual FileContent Read(const std::string& path) = 0;
  // The bytes of a file the reader holds in memory, to be read in place and
  // kept as long as the reader; null when it holds none (then Read).
  virtual const std::string* Held(const std::string& /*path*/) { return nullptr; }
  // The names of the entries of a folder ("" is the current folder), for
  // the case-insensitive search of include files; empty when the folder
  // cannot be listed.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
};

// Sources larger than this are refused: far beyond any unit script, small
// enough that a mistaken argument cannot take all memory.
inline constexpr size_t kMaxSourceBytes = size_t{64} << 20;

// Files on disk, through the standard library.
class DiskFileReader : public FileReader {
 public:
  FileContent Read(const std::string& path) override;
  std::vector<std::string> List(const std::string& folder) override;
};

// Files held in memory by path ("dir/name.bos"); folders are the prefixes of
// the paths added.
class MemoryFileReader : public FileReader {
 public:
  void Add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  FileContent Read(const std::string& path) override;
  const std::string* Held(const std::string& path) override {
    const auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> List(const std::string& folder) override;

 private:
  std::map<std::string, std::string> files_;
};

// Path helpers for '/'-separated paths ("" is the current folder).
std::string FolderOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace quorvel::compiler

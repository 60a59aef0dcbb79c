/*
 * Serves file contents and folder listings from the disk or from a map in memory, giving both the
 * same set of statuses. A failed read is reported through the status and not thrown, and bytes are
 * filled in only with Ok. The map has no folder entries, so folders are worked out from the paths
 * it holds.
 */
#include "compiler/file_reader.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "cob/file_bytes.h"

namespace quorvel::compiler {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  // For "/a.h" the part before the slash is empty, which would mean the current folder, so the
  // root is returned by name.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An absolute name ignores the folder. An empty folder adds no slash, which would turn "a.h"
  // into "/a.h".
  if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FileContent DiskFileReader::Read(const std::string& path) {
  FileContent out;
  // One byte more than a source may hold tells one that is too large.
  const Result<std::vector<uint8_t>> read = ReadRegularFile(path, kMaxSourceBytes + 1);
  if (read) {
    if (read->size() > kMaxSourceBytes) {
      out.status = FileContent::Status::TooLarge;
    } else {
      out.status = FileContent::Status::Ok;
      out.bytes.assign(read->begin(), read->end());
    }
    return out;
  }
  switch (read.Kind()) {
    case ErrorKind::Missing: out.status = FileContent::Status::NotFound; break;
    case ErrorKind::Folder: out.status = FileContent::Status::IsDirectory; break;
    case ErrorKind::NotRegular:
      // A FIFO or a terminal would wait for a writer, a device never end.
      out.status = FileContent::Status::Unreadable;
      out.reason = "not a regular file";
      break;
    default:
      out.status = FileContent::Status::Unreadable;
      out.reason = read.Reason();
      break;
  }
  return out;
}

std::vector<std::string> DiskFileReader::List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  // The error_code forms do not throw on a failed open or step. An error midway ends the loop and
  // keeps the names gathered so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
  return names;
}

FileContent MemoryFileReader::Read(const std::string& path) {
  FileContent out;
  const auto it = files_.find(path);
  if (it != files_.end()) {
    out.status = FileContent::Status::Ok;
    out.bytes = it->second;
    return out;
  }
  // A path that is a prefix folder of a file is a folder.
  const std::string prefix = path + "/";
  // Paths with this prefix sort together, so the first key not below it settles the question. With
  // "a-b.h" and "a/b.h" held, "a" looks from "a/" and lands on the second.
  const auto after = files_.lower_bound(prefix);
  if (after != files_.end() && after->first.compare(0, prefix.size(), prefix) == 0)
    out.status = FileContent::Status::IsDirectory;
  return out;
}

std::vector<std::string> MemoryFileReader::List(const std::string& folder) {
  std::set<std::string> names;
  const std::string prefix = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
  for (const auto& [path, bytes] : files_) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = path.substr(prefix.size());
    // Keeps the part up to the next slash, or all of it when there is none. "a/x.h" and "a/y.h"
    // both give "a", which the set holds once.
    names.insert(rest.substr(0, rest.find('/')));
  }
  return {names.begin(), names.end()};
}

}  // namespace quorvel::compiler

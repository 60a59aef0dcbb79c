#include "compiler/file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace quorvel::compiler {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FileContent DiskFileReader::Read(const std::string& path) {
  FileContent out;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    out.status = FileContent::Status::NotFound;
    return out;
  }
  if (fs::is_directory(status)) {
    out.status = FileContent::Status::IsDirectory;
    return out;
  }
  if (!fs::is_regular_file(status)) {
    // A FIFO or a terminal would wait for a writer, a device never end.
    out.status = FileContent::Status::Unreadable;
    out.reason = "not a regular file";
    return out;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    out.status = FileContent::Status::Unreadable;
    out.reason = std::strerror(errno);
    return out;
  }
  // Read in blocks rather than trusting a size: devices and pipes have none.
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
    if (out.bytes.size() + got > kMaxSourceBytes) {
      std::fclose(f);
      out.bytes.clear();
      out.status = FileContent::Status::TooLarge;
      return out;
    }
    out.bytes.append(block, got);
  }
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) {
    out.bytes.clear();
    out.status = FileContent::Status::Unreadable;
    out.reason = std::strerror(error);
    return out;
  }
  out.status = FileContent::Status::Ok;
  return out;
}

std::vector<std::string> DiskFileReader::List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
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
    names.insert(rest.substr(0, rest.find('/')));
  }
  return {names.begin(), names.end()};
}

}  // namespace quorvel::compiler

#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quorvel {

namespace {

// The process's umask, read once: reading it means setting it, which must
// not race with another thread doing the same.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Lines go out through a buffer of moderate size, so that a text of many
// megabytes is never copied whole into one more string.
bool WriteLines(int fd, const LineList& lines) {
  constexpr size_t kBufferSize = 1 << 16;
  std::string buffer;
  buffer.reserve(kBufferSize);
  for (const std::string& line : lines) {
    if (buffer.size() + line.size() + 2 > kBufferSize) {
      if (!WriteAll(fd, buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
    if (line.size() + 2 > kBufferSize) {
      if (!WriteAll(fd, line.data(), line.size()) || !WriteAll(fd, "\r\n", 2)) return false;
      continue;
    }
    buffer += line;
    buffer += "\r\n";
  }
  return WriteAll(fd, buffer.data(), buffer.size());
}

std::string Failure(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace

std::string WriteLinesAtomically(const std::string& path, const LineList& lines) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary name shows whose it is, cut short so that it fits where
  // a target name of the greatest length fits.
  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);
  std::string temp = (folder / ("." + base + ".XXXXXX")).string();
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Failure(path, errno);
  temp.assign(name.data());

  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                          ? (existing.st_mode & 07777)
                          : (0666 & ~ProcessUmask());
  // The mode is set after the text: a write drops the set-id bits of a file
  // whose writer may not keep them.
  int error = 0;
  if (!WriteLines(fd, lines) || ::fchmod(fd, mode) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Failure(path, error);
  }
  return "";
}

}  // namespace quorvel

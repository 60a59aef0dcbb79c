#include "cob/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace quorvel {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

Error NotRegular(mode_t mode) { return Fail(S_ISDIR(mode) ? ErrorKind::Folder : ErrorKind::NotRegular, KindOf(mode)); }

Error Failed(int error) {
  const bool missing = error == ENOENT || error == ENOTDIR;
  return Fail(missing ? ErrorKind::Missing : ErrorKind::Unreadable, std::strerror(error));
}

}  // namespace

Result<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t limit) {
  std::vector<uint8_t> read;
  std::vector<uint8_t>* bytes = &read;
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device may do something.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
  // Without waiting, and looked at again, in case the name changed meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  std::optional<Error> result;
  if (::fstat(fd, &st) != 0) {
    result = Failed(errno);
  } else if (!S_ISREG(st.st_mode)) {
    result = NotRegular(st.st_mode);
  } else {
    // Room for the size the file says and one byte more, to see it end;
    // more as it grows while read. A limit far above the file's size (a
    // source may be 64 MB) is never cleared for nothing.
    const size_t said = static_cast<size_t>(st.st_size > 0 ? st.st_size : 0);
    bytes->resize(std::min(limit, std::max<size_t>(said, 4095) + 1));
    size_t got = 0;
    while (got < limit) {
      if (got == bytes->size()) bytes->resize(std::min(limit, 2 * bytes->size()));
      const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        result = Failed(errno);
        break;
      }
      if (n == 0) break;
      const bool shortRead = static_cast<size_t>(n) < bytes->size() - got;
      got += static_cast<size_t>(n);
      // A short read that reaches the size the file said is its end: the
      // read that would say so costs a call of its own.
      if (shortRead && got == said) break;
    }
    bytes->resize(result ? 0 : got);
  }
  if (::close(fd) != 0 && !result) result = Failed(errno);
  if (result) return *result;
  return read;
}

Result<std::vector<uint8_t>> ReadInputFile(const std::string& path, size_t limit) {
  Result<std::vector<uint8_t>> read = ReadRegularFile(path, limit);
  if (read) return read;
  switch (read.Kind()) {
    case ErrorKind::Folder:
    case ErrorKind::NotRegular: return Fail(read.Kind(), "refused: not a regular file but " + read.Reason());
    default: return Fail(read.Kind(), "cannot read: " + read.Reason());
  }
}

}  // namespace quorvel

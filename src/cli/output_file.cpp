#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

// Makes a file that did not exist, named `prefix` and six characters, with
// `mode` less the umask; its name in `made`. The characters come from a
// counter mixed with the process and the time, so that threads and processes
// writing beside the same target rarely meet; O_EXCL settles the rest.
int MakeFileBeside(const std::string& prefix, mode_t mode, std::string* made) {
  static const uint64_t seed = (static_cast<uint64_t>(::getpid()) << 32) ^
                               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  static std::atomic<uint64_t> counter{0};
  static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The finalizer of splitmix64: every bit of the count moves every bit.
    uint64_t bits = seed + counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15u;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    std::string name = prefix;
    for (int i = 0; i < 6; ++i, bits /= 62) name += kCharacters[bits % 62];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      *made = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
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

Error Failure(const std::string& target, const std::string& reason) {
  return Fail(ErrorKind::Unwritable, "cannot write " + target + ": " + reason);
}

Error Failure(const std::string& target, int error) { return Failure(target, std::strerror(error)); }

// The descriptor a name stands for, as the shell reads these names in a
// redirection, or -1. Such a name reaches a file that is already open (a
// pipe, a terminal, a file opened for appending): it is written through the
// descriptor, never replaced.
int DescriptorNamed(const std::string& path) {
  // Every such name holds "/dev/" or "/proc/" as written, whatever its
  // spelling; the others need no normal form.
  if (path.find("/dev/") == std::string::npos && path.find("/proc/") == std::string::npos) return -1;
  const std::string name = fs::path(path).lexically_normal().string();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
        "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    int fd = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, fd);
    if (ec == std::errc() && end == last && fd >= 0) return fd;
  }
  return -1;
}

// Writes into a file that exists, where no new file can be made beside it:
// the room for the text is taken first, so that a full disk or a size limit
// fails before a byte of the old text is lost.
Result<void> WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure(target, errno);
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;  // it changed under us; not ours to write into
  } else if (static_cast<off_t>(bytes.size()) > st.st_size) {
    error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (error != 0) {
      // The old text is whole; a failed reservation may have left zeros
      // past its end, which go.
      const int restored = ::ftruncate(fd, st.st_size);
      (void)restored;
    }
  }
  // Just opened, the descriptor writes from the file's start.
  if (error == 0 && !WriteAll(fd, bytes)) error = errno;
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failure(target, error);
  return {};
}

// Root replacing a user's file gives it back to the user; an ordinary
// writer may at least keep the group. Neither is a reason to fail.
void KeepOwner(int fd, const struct stat& existing) {
  struct stat made {};
  if (::fstat(fd, &made) != 0 || (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid)) return;
  if (::fchown(fd, existing.st_uid, existing.st_gid) == 0 || made.st_gid == existing.st_gid) return;
  const int kept = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  (void)kept;
}

// A new file beside `path`, renamed over it once it holds the whole text.
// `existing` is the file it replaces, or null.
Result<void> ReplaceAtomically(const std::string& path, const std::string& target, std::string_view bytes,
                               const struct stat* existing) {
  const fs::path resolved(path);
  const fs::path folder = resolved.has_parent_path() ? resolved.parent_path() : fs::path(".");
  // The temporary name shows whose it is, cut short so that it fits where
  // a target name of the greatest length fits.
  std::string base = resolved.filename().string();
  if (base.size() > 200) base.resize(200);
  std::string temp;
  // A new target takes the mode the file is made with, less the umask, as
  // any new file does; a file it replaces gets its own mode once written.
  const int fd = MakeFileBeside((folder / ("." + base + ".")).string(), existing != nullptr ? 0600 : 0666, &temp);
  if (fd < 0) {
    const int error = errno;
    // A folder that takes no new file may still hold a file we may write.
    if (existing != nullptr) return WriteInPlace(path, target, bytes);
    return Failure(target, error);
  }

  int error = 0;
  if (!WriteAll(fd, bytes)) error = errno;
  if (error == 0 && existing != nullptr) KeepOwner(fd, *existing);
  // The mode is set after the text and the owner: a write or a change of
  // owner drops the set-id bits.
  if (error == 0 && existing != nullptr && ::fchmod(fd, existing->st_mode & 07777) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Failure(target, error);
  }
  return {};
}

// Character devices and FIFOs take the text as it comes; there is nothing
// to replace.
Result<void> WriteThrough(const std::string& path, const std::string& target, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure(target, errno);
  int error = WriteAll(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failure(target, error);
  return {};
}

Result<void> WriteToDescriptor(int fd, const std::string& target, std::string_view bytes,
                               const StandardStreams& streams) {
  std::ostream* stream = fd == 1 ? streams.out : fd == 2 ? streams.err : nullptr;
  if (stream == nullptr) {
    if (!WriteAll(fd, bytes)) return Failure(target, errno);
    return {};
  }
  stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (stream->flush()) return {};
  if (fd == 1) return Fail(ErrorKind::Unwritable, "cannot write the text to standard output");
  return Failure(target, EIO);
}

}  // namespace

Result<ResolvedTarget> ResolveTarget(const std::string& target) {
  ResolvedTarget resolved;
  auto failed = [](int error) { return Fail(ErrorKind::Unwritable, std::strerror(error)); };
  std::string path = target;
  for (int hop = 0; hop <= 40; ++hop) {  // as many links as the kernel follows
    if (const int fd = DescriptorNamed(path); fd >= 0) {
      resolved.descriptor = fd;
      return resolved;
    }
    if (::lstat(path.c_str(), &resolved.st) != 0) {
      if (errno != ENOENT) return failed(errno);
      resolved.path = path;
      return resolved;
    }
    if (!S_ISLNK(resolved.st.st_mode)) {
      resolved.path = path;
      resolved.exists = true;
      return resolved;
    }
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return failed(errno);
    if (static_cast<size_t>(n) == text.size()) return failed(ENAMETOOLONG);
    const std::string link(text.data(), static_cast<size_t>(n));
    const fs::path folder = fs::path(path).parent_path();
    path = link.front() == '/' || folder.empty() ? link : (folder / link).string();
  }
  return failed(ELOOP);
}

Result<void> WriteOutput(const std::string& target, std::string_view bytes, const StandardStreams& streams) {
  if (target == "-") return WriteToDescriptor(1, target, bytes, streams);
  const Result<ResolvedTarget> resolvedOrNot = ResolveTarget(target);
  if (!resolvedOrNot) return Failure(target, resolvedOrNot.Reason());
  const ResolvedTarget& resolved = *resolvedOrNot;
  if (resolved.descriptor >= 0) return WriteToDescriptor(resolved.descriptor, target, bytes, streams);

  if (!resolved.exists) return ReplaceAtomically(resolved.path, target, bytes, nullptr);
  const struct stat& st = resolved.st;
  if (S_ISREG(st.st_mode)) return ReplaceAtomically(resolved.path, target, bytes, &st);
  if (S_ISDIR(st.st_mode)) return Failure(target, EISDIR);
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return WriteThrough(resolved.path, target, bytes);
  // A block device holds a file system or a disk; a text written over it
  // would destroy them.
  return Failure(target, S_ISBLK(st.st_mode)    ? "a block device is not written to"
                         : S_ISSOCK(st.st_mode) ? "a socket is not written to"
                                                : "not a file to write to");
}

}  // namespace quorvel

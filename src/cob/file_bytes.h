// Reading a file's bytes from the file system: the one platform call of the
// core, kept apart so that everything else is built from bytes. The window,
// quorvel-cli and the compiler's include search all read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

struct FileRead {
  enum class Status { Read, Missing, Folder, NotRegular, Failed };
  Status status = Status::Failed;
  // Missing and Failed: the system's reason; Folder and NotRegular: what the
  // file is ("a folder", "a FIFO").
  std::string reason;
};

// Reads at most `limit` bytes of the file at `path` into `bytes`. A FIFO, a
// device, a socket or a folder is refused without being read, so that no
// caller waits on a writer that does not come or reads a device without end.
FileRead ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);

// The same, with the reason as one text that does not name the file: "" when
// read, else "cannot read: ..." or "refused: not a regular file but ...".
std::string ReadInputFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);

}  // namespace quorvel

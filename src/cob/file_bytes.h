// Reading a file's bytes from the file system: the one platform call of the
// core, kept apart so that everything else is built from bytes. The window,
// quorvel-cli and the compiler's include search all read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cob/result.h"

namespace quorvel {

// Reads at most `limit` bytes of the file at `path`. A FIFO, a device, a
// socket or a folder is refused without being read, so that no caller waits
// on a writer that does not come or reads a device without end. The error's
// kind is Missing or Unreadable with the system's reason, or Folder or
// NotRegular with what the file is ("a folder", "a FIFO").
[[nodiscard]] Result<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t limit);

// The same, with a reason that does not name the file: "cannot read: ..."
// or "refused: not a regular file but ...".
[[nodiscard]] Result<std::vector<uint8_t>> ReadInputFile(const std::string& path, size_t limit);

}  // namespace quorvel

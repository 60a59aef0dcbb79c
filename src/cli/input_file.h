// Reading an input whole, without waiting on what is not a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Reads at most `limit` bytes of the file at `path` into `bytes`. A FIFO, a
// device, a socket or a folder is refused without being read, so that a run
// never waits on a writer that does not come. Returns "" when read, else the
// reason, which does not name the file: "cannot read: ..." or "refused: ...".
std::string ReadInputFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);

}  // namespace quorvel

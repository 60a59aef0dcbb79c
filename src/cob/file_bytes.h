// Reading a file's bytes from the file system: the one platform call of the
// core, kept apart so that everything else is built from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Reads at most `limit` bytes of the file at `path` into `bytes`; returns an
// empty text on success, else the reason with the path.
std::string ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);

}  // namespace quorvel

// The corpus sources and the headers beside them, read into memory once, for
// the compilation benchmark and quorvel_compile_pass alike.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/file_reader.h"

namespace quorvel::bench {

struct CorpusSources {
  compiler::MemoryFileReader memory;  // every file of the folder, by its path
  std::vector<std::string> sources;   // the .bos paths, in sorted order
  int64_t bytes = 0;                  // of the sources and the headers
};

inline CorpusSources ReadCorpusSources(const std::filesystem::path& dir) {
  CorpusSources c;
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const std::filesystem::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    c.bytes += static_cast<int64_t>(bytes.size());
    c.memory.Add(path.string(), std::move(bytes));
    if (path.extension() == ".bos") c.sources.push_back(path.string());
  }
  return c;
}

}  // namespace quorvel::bench

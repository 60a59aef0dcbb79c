// One compilation of every corpus source in one process, the sources and
// headers read into memory first, as quorvel_bench's BM_CorpusCompilation
// does in each iteration. Made to be counted, not timed:
//   valgrind --tool=callgrind build-bench/bench/quorvel_compile_pass
// and beside it quorvel_corpus_pass for the translation of the COB files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compiler.h"

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QUORVEL_CORPUS_DIR) / "ba-src";
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  quorvel::compiler::MemoryFileReader reader;
  std::vector<std::string> sources;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    reader.Add(path.string(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (path.extension() == ".bos") sources.push_back(path.string());
  }
  if (sources.empty()) {
    std::cerr << "no corpus at " << dir.string() << "\n";
    return 1;
  }
  size_t compiled = 0;
  for (const std::string& source : sources) compiled += quorvel::compiler::CompileBos(source, reader).ok ? 1 : 0;
  std::cout << compiled << " of " << sources.size() << " sources compiled\n";
  return 0;
}

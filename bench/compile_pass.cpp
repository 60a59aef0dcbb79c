// One compilation of every corpus source in one process, the sources and
// headers read into memory first, as quorvel_bench's BM_CorpusCompilation
// does in each iteration. Made to be counted, not timed:
//   valgrind --tool=callgrind build-bench/bench/quorvel_compile_pass
// and beside it quorvel_corpus_pass for the translation of the COB files.
#include <filesystem>
#include <iostream>
#include <string>

#include "compiler/compiler.h"
#include "corpus_sources.h"

int main() {
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba-src";
  quorvel::bench::CorpusSources corpus = quorvel::bench::ReadCorpusSources(dir);
  if (corpus.sources.empty()) {
    std::cerr << "no corpus at " << dir.string() << "\n";
    return 1;
  }
  size_t compiled = 0;
  for (const std::string& source : corpus.sources)
    compiled += quorvel::compiler::CompileBos(source, corpus.memory).ok ? 1 : 0;
  std::cout << compiled << " of " << corpus.sources.size() << " sources compiled\n";
  return 0;
}

// quorvel-compile-compare [SOURCE_DIR COB_DIR]: compiles every .bos source
// of SOURCE_DIR and compares it with the COB file of the same base name in
// COB_DIR (by default the corpus beside the project).
#include <iostream>
#include <string>

#include "compare/compile_compare.h"

int main(int argc, char** argv) {
  std::string sources = QUORVEL_CORPUS_DIR "/ba-src", cobs = QUORVEL_CORPUS_DIR "/ba";
  if (argc == 3) {
    sources = argv[1];
    cobs = argv[2];
  } else if (argc != 1) {
    std::cerr << "usage: quorvel-compile-compare [SOURCE_DIR COB_DIR]\n";
    return 2;
  }
  quorvel::compiler::DiskFileReader disk;
  const quorvel::compare::CorpusComparison c = quorvel::compare::CompareCorpus(sources, cobs, disk, {});
  if (c.sources == 0) {
    std::cerr << "quorvel-compile-compare: no .bos file in " << sources << "\n";
    return 1;
  }
  quorvel::compare::PrintReport(c, std::cout);
  return 0;
}

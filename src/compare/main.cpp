// quorvel-compile-compare [-D NAME=VALUE]... [SOURCE_DIR COB_DIR]: compiles
// every .bos source of SOURCE_DIR and compares it with the COB file of the
// same base name in COB_DIR (by default the corpus beside the project).
#include <iostream>
#include <string>

#include "compare/compile_compare.h"

namespace {

int Usage() {
  std::cerr << "usage: quorvel-compile-compare [-D NAME=VALUE]... [SOURCE_DIR COB_DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sources = QUORVEL_CORPUS_DIR "/ba-src", cobs = QUORVEL_CORPUS_DIR "/ba";
  quorvel::compiler::CompileOptions options;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("-D", 0) == 0) {
      if (arg == "-D" && i + 1 < argc) arg += argv[++i];
      const std::string definition = arg.substr(2);
      const size_t equals = definition.find('=');
      if (definition.empty() || equals == 0) return Usage();
      options.defines.emplace_back(definition.substr(0, equals),
                                   equals == std::string::npos ? "1" : definition.substr(equals + 1));
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() == 2) {
    sources = folders[0];
    cobs = folders[1];
  } else if (!folders.empty()) {
    return Usage();
  }
  quorvel::compiler::DiskFileReader disk;
  const quorvel::compare::CorpusComparison c = quorvel::compare::CompareCorpus(sources, cobs, disk, options);
  if (c.sources == 0) {
    std::cerr << "quorvel-compile-compare: no .bos file in " << sources << "\n";
    return 1;
  }
  quorvel::compare::PrintReport(c, std::cout);
  return 0;
}

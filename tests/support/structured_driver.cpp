// quorvel-structured FILE.cob...: the structured text of one file on standard
// output (CR LF, as the translation is saved), or for several files one line
// each saying how many scripts are given back whole. A driver for the
// decompiler until the command line has a mode for it.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "decompiler/decompiler.h"

int main(int argc, char** argv) {
  using namespace quorvel::decompiler;
  if (argc < 2) {
    std::cerr << "usage: quorvel-structured FILE.cob...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const quorvel::CobRead read = quorvel::CobFile::FromBytes(bytes);
    if (!read.file) {
      std::cerr << read.refusal.Message(argv[i]) << "\n";
      status = 1;
      continue;
    }
    const StructuredText text = Decompile(*read.file);
    if (argc == 2) {
      for (const std::string& line : text.lines) std::cout << line << "\r\n";
    }
    size_t readable = 0;
    for (const ScriptReport& s : text.scripts) readable += s.readable;
    std::cerr << argv[i] << ": " << readable << " of " << text.scripts.size() << " scripts given back\n";
    if (!text.readable) status = 1;
  }
  return status;
}

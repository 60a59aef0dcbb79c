// Writes the costliest file the tests know, 131,072 bytes at most, or a
// file of many small scripts for the readers that take longer files:
// quorvel-make-worst-case [--scripts N] FILE.cob
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "support/worst_cases.h"

int main(int argc, char** argv) {
  const bool many = argc == 4 && std::string(argv[1]) == "--scripts";
  if (argc != 2 && !many) {
    std::cerr << "usage: quorvel-make-worst-case [--scripts N] FILE.cob\n";
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::vector<uint8_t> bytes =
      many ? quorvel::test::ManyScriptsCob(std::atoi(argv[2])) : quorvel::test::WorstCaseCob();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "quorvel-make-worst-case: cannot write " << path << "\n";
    return 1;
  }
  std::cout << path << " (" << bytes.size() << " bytes)\n";
  return 0;
}

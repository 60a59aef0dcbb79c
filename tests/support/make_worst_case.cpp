// Writes the costliest file the tests know, 131,072 bytes at most:
// quorvel-make-worst-case FILE.cob
#include <fstream>
#include <iostream>

#include "support/worst_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorvel-make-worst-case FILE.cob\n";
    return 2;
  }
  const std::vector<uint8_t> bytes = quorvel::test::WorstCaseCob();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "quorvel-make-worst-case: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << argv[1] << " (" << bytes.size() << " bytes)\n";
  return 0;
}

// Writes the sample unit's COB file, for the quick start and for trying the
// window by hand: quorvel-make-sample [FILE.cob]
#include <fstream>
#include <iostream>

#include "support/sample_unit.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "sample.cob";
  const std::vector<uint8_t> bytes = quorvel::test::SampleUnitCob();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "quorvel-make-sample: cannot write " << path << "\n";
    return 1;
  }
  std::cout << path << "\n";
  return 0;
}

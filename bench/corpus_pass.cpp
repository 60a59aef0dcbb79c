// One pass over the corpus in one process: every file read into memory, then
// translated once through the open command on bytes, as quorvel_bench does in
// each of its iterations. Made to be counted, not timed:
//   valgrind --tool=callgrind build-bench/bench/quorvel_corpus_pass [--literal]
// The instruction count repeats from run to run where times do not.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "cob/recorder.h"
#include "open/open_command.h"

int main(int argc, char** argv) {
  const bool literal = argc > 1 && std::strcmp(argv[1], "--literal") == 0;
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".cob") paths.push_back(entry.path());
  if (paths.empty()) {
    std::cerr << "no corpus at " << dir.string() << "\n";
    return 1;
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::vector<uint8_t>> files;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  size_t lines = 0;
  for (const std::vector<uint8_t>& bytes : files) {
    quorvel::Recorder recorder;
    recorder.keepLog = false;
    quorvel::LineList text;
    quorvel::OpenOptions options;
    options.postProcessing = !literal;
    // The lines are what is measured; the outcome is not.
    static_cast<void>(quorvel::OpenCobBytes(recorder, text, "/bench/unit.cob", bytes, options));
    lines += text.size();
  }
  std::cout << files.size() << " files, " << lines << " lines\n";
  return 0;
}

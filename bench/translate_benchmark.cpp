// Translation cost: the whole corpus of real files in one process, and a few
// built worst cases (deep block nesting, long operator chains, many targets).
//   cmake -S . -B build-bench -DQUORVEL_BUILD_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release
//   build-bench/bench/quorvel_bench
// bench/corpus_speed.sh times the command line against xxd instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cob/recorder.h"
#include "open/open_command.h"
#ifdef QUORVEL_HAVE_ASSEMBLER
#include "support/cob_assembler.h"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// The open command on bytes already in memory, with a state of its own as
// quorvel-cli gives each file; returns the number of lines.
size_t TranslateOnce(const Bytes& bytes, bool post) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  quorvel::OpenOptions options;
  options.postProcessing = post;
  quorvel::OpenCobBytes(recorder, lines, "/bench/unit.cob", bytes, options);
  return lines.size();
}

std::vector<Bytes> LoadCorpus() {
  std::vector<Bytes> files;
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".cob") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void RunCorpus(benchmark::State& state, bool post) {
  static const std::vector<Bytes> corpus = LoadCorpus();
  if (corpus.empty()) {
    state.SkipWithError("no corpus at " QUORVEL_CORPUS_DIR "/ba");
    return;
  }
  size_t lines = 0;
  int64_t bytes = 0;
  for (const Bytes& file : corpus) bytes += static_cast<int64_t>(file.size());
  for (auto _ : state)
    for (const Bytes& file : corpus) lines += TranslateOnce(file, post);
  // Megabytes of COB input per second, to set beside a hex dump of the same bytes.
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(corpus.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_CorpusTranslation(benchmark::State& state) { RunCorpus(state, true); }
void BM_CorpusLiteralTranslation(benchmark::State& state) { RunCorpus(state, false); }
BENCHMARK(BM_CorpusTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusLiteralTranslation)->Unit(benchmark::kMillisecond);

#ifdef QUORVEL_HAVE_ASSEMBLER
// Worst cases that fit the image, built with the test assembler.
Bytes Repeated(const std::string& head, const std::string& body, const std::string& tail, int count) {
  std::string listing = head;
  for (int i = 0; i < count; ++i) {
    std::string b = body;
    for (size_t at; (at = b.find("@N")) != std::string::npos;) b.replace(at, 2, "@l" + std::to_string(i));
    listing += b;
  }
  return quorvel::test::BuildCob(listing + tail, {"base"}, 1);
}

void BM_NestedBlocks(benchmark::State& state) {
  // Every IF ends where the script ends: one word closes thousands of blocks.
  const Bytes bytes = Repeated("script Deep\n", "push_local 0\nJUMP_IF_FALSE @end\n", "@end:\npush_const 0\nRETURN\n", 5000);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_NestedBlocks)->Unit(benchmark::kMillisecond);

void BM_DescendingTargets(benchmark::State& state) {
  // Branch targets in descending file order: the sort's worst case.
  std::string listing = "script Down\n";
  for (int i = 0; i < 10000; ++i) listing += "JUMP_IF_FALSE " + std::to_string(20000 - i) + "\n";
  listing += "push_const 0\nRETURN\n";
  const Bytes bytes = quorvel::test::BuildCob(listing);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_DescendingTargets)->Unit(benchmark::kMillisecond);

void BM_LongOperatorChain(benchmark::State& state) {
  // One assignment whose value is a chain of thousands of additions.
  std::string listing = "script Sum\npush_local 0\n";
  for (int i = 0; i < 6000; ++i) listing += "push_local 1\nADD\n";
  listing += "POP_LOCAL 2\npush_const 0\nRETURN\n";
  const Bytes bytes = quorvel::test::BuildCob(listing);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_LongOperatorChain)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();

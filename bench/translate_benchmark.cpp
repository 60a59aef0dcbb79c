// Translation cost, of the line-by-line and of the structured translation:
// the whole corpus of real files in one process, and a few built worst cases
// (deep block nesting, long operator chains, many targets).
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
#include "decompiler/decompiler.h"
#include "decompiler/round_trip.h"
#include "open/open_command.h"
#ifdef QUORVEL_HAVE_ASSEMBLER
#include "support/worst_cases.h"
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
  // The lines are what is measured; the outcome is not.
  static_cast<void>(quorvel::OpenCobBytes(recorder, lines, "/bench/unit.cob", bytes, options));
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

// The structured translation of bytes already in memory, up to the bytes of
// the saved text; returns the number of lines.
size_t StructuredOnce(const Bytes& bytes) {
  const quorvel::CobRead read = quorvel::CobFile::FromBytes(bytes);
  if (!read.file) return 0;
  const quorvel::decompiler::StructuredText text = quorvel::decompiler::Decompile(*read.file);
  const std::string saved = quorvel::decompiler::StructuredFileBytes(text);
  benchmark::DoNotOptimize(saved.data());
  return text.lines.size();
}

template <typename TranslateFile>
void RunCorpus(benchmark::State& state, TranslateFile translate) {
  static const std::vector<Bytes> corpus = LoadCorpus();
  if (corpus.empty()) {
    state.SkipWithError("no corpus at " QUORVEL_CORPUS_DIR "/ba");
    return;
  }
  size_t lines = 0;
  int64_t bytes = 0;
  for (const Bytes& file : corpus) bytes += static_cast<int64_t>(file.size());
  for (auto _ : state)
    for (const Bytes& file : corpus) lines += translate(file);
  // Megabytes of COB input per second, to set beside a hex dump of the same bytes.
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(corpus.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_CorpusTranslation(benchmark::State& state) {
  RunCorpus(state, [](const Bytes& file) { return TranslateOnce(file, true); });
}
void BM_CorpusLiteralTranslation(benchmark::State& state) {
  RunCorpus(state, [](const Bytes& file) { return TranslateOnce(file, false); });
}
void BM_CorpusStructuredTranslation(benchmark::State& state) { RunCorpus(state, StructuredOnce); }
// What --verify does for each file: the structured text, compiled and
// compared with the file's code.
void BM_CorpusRoundTrip(benchmark::State& state) {
  RunCorpus(state, [](const Bytes& file) -> size_t {
    const quorvel::CobRead read = quorvel::CobFile::FromBytes(file);
    if (!read.file) return 0;
    const quorvel::decompiler::StructuredText text = quorvel::decompiler::Decompile(*read.file);
    benchmark::DoNotOptimize(quorvel::decompiler::VerifyRoundTrip(*read.file, text).Matching());
    return text.lines.size();
  });
}
BENCHMARK(BM_CorpusTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusLiteralTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusStructuredTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusRoundTrip)->Unit(benchmark::kMillisecond);

#ifdef QUORVEL_HAVE_ASSEMBLER
// Worst cases that fit the image, built with the test assembler.
void BM_NestedBlocks(benchmark::State& state) {
  const Bytes bytes = quorvel::test::NestedBlocksCob(5000);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_NestedBlocks)->Unit(benchmark::kMillisecond);

void BM_StructuredNestedBlocks(benchmark::State& state) {
  const Bytes bytes = quorvel::test::NestedBlocksCob(5000);
  for (auto _ : state) benchmark::DoNotOptimize(StructuredOnce(bytes));
}
BENCHMARK(BM_StructuredNestedBlocks)->Unit(benchmark::kMillisecond);

void BM_DescendingTargets(benchmark::State& state) {
  const Bytes bytes = quorvel::test::DescendingTargetsCob(10000);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_DescendingTargets)->Unit(benchmark::kMillisecond);

void BM_LongOperatorChain(benchmark::State& state) {
  const Bytes bytes = quorvel::test::LongOperatorChainCob(6000);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_LongOperatorChain)->Unit(benchmark::kMillisecond);

void BM_StructuredLongOperatorChain(benchmark::State& state) {
  const Bytes bytes = quorvel::test::LongOperatorChainCob(6000);
  for (auto _ : state) benchmark::DoNotOptimize(StructuredOnce(bytes));
}
BENCHMARK(BM_StructuredLongOperatorChain)->Unit(benchmark::kMillisecond);

void BM_WorstCase(benchmark::State& state) {
  // The nested blocks as deep as the image allows: the text budget stops it.
  const Bytes bytes = quorvel::test::WorstCaseCob();
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOnce(bytes, true));
}
BENCHMARK(BM_WorstCase)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();

// Compilation cost: the corpus sources with their headers, from memory (the
// compiler alone, as a browser would feed it) and from disk (with the file
// reads of every include), and a few built worst cases.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "compiler/compiler.h"
#include "corpus_sources.h"

namespace {

namespace compiler = quorvel::compiler;

// The corpus is read on the first call and kept for the process, so both corpus benchmarks share
// one copy and its file reads stay outside the timed loops.
const quorvel::bench::CorpusSources& LoadSources() {
  static const quorvel::bench::CorpusSources corpus =
      quorvel::bench::ReadCorpusSources(std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba-src");
  return corpus;
}

void RunCorpus(benchmark::State& state, bool fromDisk) {
  const quorvel::bench::CorpusSources& corpus = LoadSources();
  // ReadCorpusSources drops the directory error, so a missing folder ends up here just like one
  // without .bos files.
  if (corpus.sources.empty()) {
    state.SkipWithError("no corpus at " QUORVEL_CORPUS_DIR "/ba-src");
    return;
  }
  // The shared corpus is const and the reader is passed as non-const, hence a copy, made before
  // timing starts.
  compiler::MemoryFileReader memory = corpus.memory;
  compiler::DiskFileReader disk;
  compiler::FileReader& reader = fromDisk ? static_cast<compiler::FileReader&>(disk) : memory;
  size_t words = 0;
  for (auto _ : state)
    for (const std::string& source : corpus.sources) words += compiler::CompileBos(source, reader).parts.code.size();
  // Every file of the folder counts once per iteration, however many sources include it.
  state.SetBytesProcessed(corpus.bytes * state.iterations());
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(corpus.sources.size()), benchmark::Counter::kIsIterationInvariantRate);
  // The word count already sums over all iterations, so it takes a plain rate, while the file
  // count is for one iteration and is scaled by the library.
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_CorpusCompilation(benchmark::State& state) { RunCorpus(state, false); }
void BM_CorpusCompilationFromDisk(benchmark::State& state) { RunCorpus(state, true); }
BENCHMARK(BM_CorpusCompilation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusCompilationFromDisk)->Unit(benchmark::kMillisecond);

void CompileText(benchmark::State& state, const std::string& source) {
  compiler::MemoryFileReader reader;
  reader.Add("unit.bos", source);
  // Success is not checked, so a source that the compiler gives up on is timed up to that point.
  for (auto _ : state) benchmark::DoNotOptimize(compiler::CompileBos("unit.bos", reader).parts.code.size());
  state.SetBytesProcessed(static_cast<int64_t>(source.size()) * state.iterations());
}

void BM_TenMegabyteSource(benchmark::State& state) {
  // 100,000 scripts of the statements real ones hold most.
  std::string source = "piece p;\nstatic-var s;\n";
  // Each script is about 103 bytes, which makes some 10.3 MB in all, and its number keeps its name
  // unique.
  for (int i = 0; i < 100000; ++i)
    source += "s" + std::to_string(i) +
              "(a, b) { s = a + b * [1.5] - <3>; if (s) { move p to x-axis [2] speed [1]; } else { sleep s; } }\n";
  CompileText(state, source);
}
BENCHMARK(BM_TenMegabyteSource)->Unit(benchmark::kMillisecond);

void BM_MacroExpansionLimit(benchmark::State& state) {
  // A macro that doubles at every level, stopped by the expansion bound.
  std::string source = "#define A0 s\n";
  // A1 stands for two s, A2 for four, and A39 would be 2^39, about 550 billion, from a source of
  // under a kilobyte.
  for (int i = 1; i < 40; ++i)
    source += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
  CompileText(state, source + "static-var s; a() { s = A39; }");
}
BENCHMARK(BM_MacroExpansionLimit)->Unit(benchmark::kMillisecond);

void BM_LongSum(benchmark::State& state) {
  std::string source = "static-var s; a() { s = 1";
  // This gives a single expression of 200,001 terms in about 800 kB.
  for (int i = 0; i < 200000; ++i) source += " + s";
  CompileText(state, source + "; }");
}
BENCHMARK(BM_LongSum)->Unit(benchmark::kMillisecond);

}  // namespace

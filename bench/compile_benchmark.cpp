// Compilation cost: the corpus sources with their headers, from memory (the
// compiler alone, as a browser would feed it) and from disk (with the file
// reads of every include), and a few built worst cases.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace {

namespace fs = std::filesystem;
namespace compiler = quorvel::compiler;

const fs::path kSources = fs::path(QUORVEL_CORPUS_DIR) / "ba-src";

struct Corpus {
  compiler::MemoryFileReader memory;
  std::vector<std::string> sources;  // paths, in sorted order
  int64_t bytes = 0;                 // of the sources and the headers
};

const Corpus& LoadSources() {
  static const Corpus corpus = [] {
    Corpus c;
    std::error_code ec;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(kSources, ec)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      c.bytes += static_cast<int64_t>(bytes.size());
      c.memory.Add(path.string(), std::move(bytes));
      if (path.extension() == ".bos") c.sources.push_back(path.string());
    }
    return c;
  }();
  return corpus;
}

void RunCorpus(benchmark::State& state, bool fromDisk) {
  const Corpus& corpus = LoadSources();
  if (corpus.sources.empty()) {
    state.SkipWithError("no corpus at " QUORVEL_CORPUS_DIR "/ba-src");
    return;
  }
  compiler::MemoryFileReader memory = corpus.memory;
  compiler::DiskFileReader disk;
  compiler::FileReader& reader = fromDisk ? static_cast<compiler::FileReader&>(disk) : memory;
  size_t words = 0;
  for (auto _ : state)
    for (const std::string& source : corpus.sources) words += compiler::CompileBos(source, reader).parts.code.size();
  state.SetBytesProcessed(corpus.bytes * state.iterations());
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(corpus.sources.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_CorpusCompilation(benchmark::State& state) { RunCorpus(state, false); }
void BM_CorpusCompilationFromDisk(benchmark::State& state) { RunCorpus(state, true); }
BENCHMARK(BM_CorpusCompilation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusCompilationFromDisk)->Unit(benchmark::kMillisecond);

void CompileText(benchmark::State& state, const std::string& source) {
  compiler::MemoryFileReader reader;
  reader.Add("unit.bos", source);
  for (auto _ : state) benchmark::DoNotOptimize(compiler::CompileBos("unit.bos", reader).parts.code.size());
  state.SetBytesProcessed(static_cast<int64_t>(source.size()) * state.iterations());
}

void BM_TenMegabyteSource(benchmark::State& state) {
  // 100,000 scripts of the statements real ones hold most.
  std::string source = "piece p;\nstatic-var s;\n";
  for (int i = 0; i < 100000; ++i)
    source += "s" + std::to_string(i) +
              "(a, b) { s = a + b * [1.5] - <3>; if (s) { move p to x-axis [2] speed [1]; } else { sleep s; } }\n";
  CompileText(state, source);
}
BENCHMARK(BM_TenMegabyteSource)->Unit(benchmark::kMillisecond);

void BM_MacroExpansionLimit(benchmark::State& state) {
  // A macro that doubles at every level, stopped by the expansion bound.
  std::string source = "#define A0 s\n";
  for (int i = 1; i < 40; ++i)
    source += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
  CompileText(state, source + "static-var s; a() { s = A39; }");
}
BENCHMARK(BM_MacroExpansionLimit)->Unit(benchmark::kMillisecond);

void BM_LongSum(benchmark::State& state) {
  std::string source = "static-var s; a() { s = 1";
  for (int i = 0; i < 200000; ++i) source += " + s";
  CompileText(state, source + "; }");
}
BENCHMARK(BM_LongSum)->Unit(benchmark::kMillisecond);

}  // namespace

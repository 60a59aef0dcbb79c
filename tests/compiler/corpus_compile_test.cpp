// The corpus sources compiled and compared with their shipped files. The
// figures are asserted exactly, so that a change in either direction is
// seen; the families of differences are explained in docs/compiler.md.
#include <gtest/gtest.h>

#include <filesystem>

#include "compare/compile_compare.h"

namespace quorvel::test {
namespace {

struct CorpusFigures {
  const char* name;
  std::vector<std::pair<std::string, std::string>> defines;
  size_t identicalFiles, identicalScripts;
  std::vector<size_t> filesByDialect, scriptsByDialect;
};

TEST(CorpusCompile, SourcesGiveTheirShippedFiles) {
  const std::string corpus = QUORVEL_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus + "/ba-src") || !std::filesystem::is_directory(corpus + "/ba"))
    GTEST_SKIP() << "no corpus at " << corpus;
  const CorpusFigures runs[] = {
      {"as the headers are", {}, 291, 4326, {202, 19, 32, 33, 5}, {2760, 341, 521, 635, 69}},
      // No header of the corpus defines NOHEATCLOUD; the shipped files hold 128 for it.
      {"with NOHEATCLOUD 128", {{"NOHEATCLOUD", "128"}}, 302, 4494, {211, 19, 34, 33, 5}, {2896, 341, 553, 635, 69}},
  };
  for (const CorpusFigures& run : runs) {
    SCOPED_TRACE(run.name);
    compiler::DiskFileReader disk;
    compiler::CompileOptions options;
    options.defines = run.defines;
    const compare::CorpusComparison c = compare::CompareCorpus(corpus + "/ba-src", corpus + "/ba", disk, options);
    EXPECT_EQ(c.sources, 324u);
    EXPECT_EQ(c.scripts, 4568u);
    EXPECT_EQ(c.identicalFiles, run.identicalFiles);
    EXPECT_EQ(c.identicalScripts, run.identicalScripts);
    EXPECT_EQ(c.filesByDialect, run.filesByDialect);
    EXPECT_EQ(c.scriptsByDialect, run.scriptsByDialect);
  }
}

}  // namespace
}  // namespace quorvel::test

// The corpus sources compiled and compared with their shipped files. The
// figures are asserted exactly, so that a change in either direction is
// seen; the families of differences are explained in docs/compiler.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "compare/compile_compare.h"

namespace quorvel::test {
namespace {

struct CorpusFigures {
  const char* name;
  std::vector<std::pair<std::string, std::string>> defines;
  size_t identicalFiles, identicalScripts;
  std::map<std::string, size_t> filesByDialect, scriptsByDialect;
};

TEST(CorpusCompile, SourcesGiveTheirShippedFiles) {
  const std::string corpus = QUORVEL_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus + "/ba-src") || !std::filesystem::is_directory(corpus + "/ba"))
    GTEST_SKIP() << "no corpus at " << corpus;
  const CorpusFigures runs[] = {
      {"as the headers are",
       {},
       293,
       4338,
       {{"linear=65536,round", 33},
        {"linear=65536,round,logic=left", 2},
        {"own-return-test", 5},
        {"round", 19},
        {"truncating", 202},
        {"truncating-65536", 32}},
       {{"linear=65536,round", 613},
        {"linear=65536,round,logic=left", 24},
        {"linear=81920,angular=182.044,return=local", 76},
        {"own-return-test", 69},
        {"round", 275},
        {"truncating", 2760},
        {"truncating-65536", 521}}},
      // No header of the corpus defines NOHEATCLOUD; the shipped files hold 128 for it.
      {"with NOHEATCLOUD 128",
       {{"NOHEATCLOUD", "128"}},
       305,
       4507,
       {{"angular=182.044", 1},
        {"linear=65536,round", 33},
        {"linear=65536,round,logic=left", 2},
        {"own-return-test", 5},
        {"round", 19},
        {"truncating", 211},
        {"truncating-65536", 34}},
       {{"angular=182.044", 16},
        {"linear=65536,round", 613},
        {"linear=65536,round,logic=left", 24},
        {"linear=81920,angular=182.044,return=local", 76},
        {"own-return-test", 69},
        {"round", 275},
        {"truncating", 2881},
        {"truncating-65536", 553}}},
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

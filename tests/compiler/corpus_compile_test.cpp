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
      // No header of the corpus defines NOHEATCLOUD; the shipped files hold
      // 128 for it, the engine's value, which the compiler takes. Defining
      // it gives the same.
      {"as the headers are: NOHEATCLOUD from the engine",
       {},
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
    for (const bool defined : {false, true}) {
      SCOPED_TRACE(std::string(run.name) + (defined ? ", and with -D NOHEATCLOUD=128" : ""));
      compiler::DiskFileReader disk;
      compiler::CompileOptions options;
      options.defines = run.defines;
      if (defined) options.defines.push_back({"NOHEATCLOUD", "128"});
      const compare::CorpusComparison c = compare::CompareCorpus(corpus + "/ba-src", corpus + "/ba", disk, options);
      EXPECT_EQ(c.sources, 324u);
      EXPECT_EQ(c.scripts, 4568u);
      EXPECT_EQ(c.identicalFiles, run.identicalFiles);
      EXPECT_EQ(c.identicalScripts, run.identicalScripts);
      EXPECT_EQ(c.filesByDialect, run.filesByDialect);
      EXPECT_EQ(c.scriptsByDialect, run.scriptsByDialect);
    }
  }
}

}  // namespace
}  // namespace quorvel::test

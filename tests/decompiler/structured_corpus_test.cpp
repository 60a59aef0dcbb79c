// The real files: every script of every file comes back as statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "decompiler/decompiler.h"

namespace quorvel::test {
namespace {

TEST(StructuredCorpus, EveryScriptOfEveryFileIsGivenBack) {
  const std::filesystem::path corpus = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "no corpus of real COB files at " << corpus.string() << "; nothing to run on";
  int files = 0, scripts = 0, given = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".cob") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CobRead read = CobFile::FromBytes(bytes);
    // Ends the whole test at the first refused file, because the next statement dereferences
    // read.file.
    ASSERT_TRUE(read.file) << read.refusal.reason;
    const decompiler::StructuredText text = decompiler::Decompile(*read.file);
    ++files;
    for (const decompiler::ScriptReport& s : text.scripts) {
      ++scripts;
      given += s.readable;
      EXPECT_TRUE(s.readable) << s.name;
    }
  }
  // Exact totals tie the test to one state of the corpus.
  EXPECT_EQ(files, 444);
  EXPECT_EQ(scripts, 6103);
  EXPECT_EQ(given, 6103);
}

}  // namespace
}  // namespace quorvel::test

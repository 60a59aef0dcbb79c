/*
 * Opens every regular file of an on-disk corpus through the full session and checks properties
 * that hold whatever the scripts contain, since no expected text exists for them. A missing corpus
 * skips the test, but one that is present and empty fails it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "post_support.h"

namespace quorvel::test {
namespace {

// Real files show shapes that no fixture has: every one must come through
// the passes with a verdict and the banner on top.
TEST(PostCorpus, EveryFileEndsWithAVerdictAndTheBanner) {
  const std::filesystem::path corpus = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "no corpus of real COB files at " << corpus.string() << "; nothing to run on";
  // Matches a whole line with any number of leading tabs, such as "SET-SIGNAL-MASK SIG_?3;". The
  // question mark is literal and exactly one digit follows.
  const std::regex unnamedMask(R"(^\t*SET-SIGNAL-MASK SIG_\?[0-9];$)");
  int files = 0;
  for (const std::filesystem::path& file : RegularFilesIn(corpus)) {
    ++files;
    const std::string path = file.string();
    SCOPED_TRACE(path);
    Session s;
    s.recorder.logProgress = false;
    const OpenResult r = s.OpenPath(path);
    // A failure here ends the whole test, so the files after it are not tried.
    ASSERT_EQ(r.outcome, OpenOutcome::Translated) << r.message;

    const std::string& verdict = s.recorder.status;
    EXPECT_TRUE(verdict == "UNSCRIPT COMPLETED" || verdict == "ERREUR ERR" || verdict == "ERREUR VAR") << verdict;
    const Lines lines = s.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "// " + path + " DECIPHERED BY QUORVEL Ver 3.1 " + kAuthorCredit);
    EXPECT_EQ(lines[1], " ");
    for (const std::string& line : lines) EXPECT_FALSE(std::regex_match(line, unnamedMask)) << line;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quorvel::test

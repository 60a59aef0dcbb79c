// Files the translation must survive: real unit scripts, random code words,
// random bytes behind plausible headers, and shapes that make the forms read
// far below their statement word. Each must end, with bounded lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cob/words.h"
#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

void ExpectBoundedLines(const std::vector<std::string>& lines, size_t bound) {
  for (const std::string& l : lines) ASSERT_LE(l.size(), bound) << l.substr(0, 200);
}

TEST(Robustness, CorpusFilesTranslate) {
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir.string();
  const std::vector<std::filesystem::path> files = RegularFilesIn(dir);
  ASSERT_FALSE(files.empty());
  int translated = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    Session s;
    const OpenResult r = s.Open(ReadBytes(path), path.filename().string());
    if (r.outcome == OpenOutcome::Translated) {
      ++translated;
      EXPECT_FALSE(s.Lines().empty());
    }
    ExpectBoundedLines(s.Lines(), 1 << 20);
  }
  // Real files are well formed: nearly all of them translate.
  EXPECT_GE(translated * 10, static_cast<int>(files.size()) * 9);
}

// Words that exercise the forms: opcodes, push kinds, small numbers and
// arbitrary bit patterns.
int32_t RandomWord(std::mt19937& rng) {
  static const std::vector<OpcodeInfo>& ops = OpcodeTable();
  switch (rng() % 4) {
    case 0: return ops[rng() % ops.size()].value;
    case 1: return static_cast<int32_t>(rng() % 40) - 5;
    case 2: {
      const int32_t pushes[] = {OP_PUSH_CONSTANT, OP_PUSH_LOCAL, OP_PUSH_STATIC};
      return pushes[rng() % 3];
    }
    default: return static_cast<int32_t>(rng());
  }
}

TEST(Robustness, RandomCodeWordsInAWellFormedFile) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string listing;
    const int scripts = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < scripts; ++k) {
      listing += "script S" + std::to_string(k) + "\n";
      const int words = static_cast<int>(rng() % 120);
      for (int i = 0; i < words; ++i) listing += "word " + std::to_string(RandomWord(rng)) + "\n";
      listing += "push_const 0\nRETURN\n";
    }
    const std::vector<uint8_t> bytes = BuildCob(listing, {"base", "turret", "arm"}, static_cast<int32_t>(rng() % 5));
    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = TranslateLines(bytes, false));
    ExpectBoundedLines(lines, 1 << 16);
  }
}

TEST(Robustness, RandomBytesBehindPlausibleHeaders) {
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const size_t size = 64 + rng() % 3000;
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const int32_t words = static_cast<int32_t>((size - 44) / 4);
    auto inFile = [&] { return static_cast<int32_t>(44 + 4 * (rng() % static_cast<uint32_t>(words))); };
    PutWord(bytes, 0, 4);
    PutWord(bytes, 4, 1 + static_cast<int32_t>(rng() % 6));
    PutWord(bytes, 8, static_cast<int32_t>(rng() % 6));
    PutWord(bytes, 12, static_cast<int32_t>(rng() % static_cast<uint32_t>(words)));
    PutWord(bytes, 16, static_cast<int32_t>(rng() % 6));
    for (size_t at : {24u, 28u, 32u, 40u}) PutWord(bytes, at, inFile());
    PutWord(bytes, 36, 44);
    // Some RETURN words, so that more files get past the table check.
    for (int i = 0; i < 6; ++i) PutWord(bytes, static_cast<size_t>(inFile()), OP_RETURN);
    Session s;
    s.options.postProcessing = false;
    const OpenResult r = s.Open(bytes);
    EXPECT_NE(r.outcome, OpenOutcome::IoError);
    ExpectBoundedLines(s.Lines(), 1 << 16);
  }
}

TEST(Robustness, HugeScriptCallCounts) {
  for (const char* count : {"0x7FFFFFFF", "1000000", "-0x80000000"}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> lines = TranslateLines(
        BuildCob(std::string("script A\n  push_local 0\n  START_SCRIPT 0 ") + count +
                 "\n  push_const 0\n  RETURN\nscript B\n  CALL_SCRIPT 1 " + count + "\n  push_const 0\n  RETURN\n"),
        false);
    ExpectBoundedLines(lines, 1 << 16);
  }
}

TEST(Robustness, ExplodeChainDownToTheImageStart) {
  // A code area of BITWISE_OR words under an EXPLODE: the chain runs through
  // the code area into the header.
  std::string listing = "script A\n";
  for (int i = 0; i < 3000; ++i) listing += "  BITWISE_OR\n";
  listing += "  EXPLODE 0\n  push_const 0\n  RETURN\n";
  CobPlan plan;
  plan.listing = listing;
  plan.pieces = {"base"};
  plan.word5 = OP_BITWISE_OR;
  const std::vector<uint8_t> bytes = BuildCob(plan);
  const std::vector<std::string> lines = TranslateLines(bytes, false);
  bool found = false;
  for (const std::string& l : lines) found |= l.rfind("\t\tEXPLODE  base type  \t", 0) == 0;
  EXPECT_TRUE(found);
  ExpectBoundedLines(lines, 1 << 16);

  // The statement itself: the cursor ends below the code area, the counter in step.
  Session s;
  s.Load(bytes);
  const int32_t w = 3000;
  SessionWalk walk(s);
  PrepareWalk(walk, w, {});
  EXPECT_NE(TranslateStatement(walk), Step::PassOver);
  EXPECT_LT(walk.cursor.offset, 44);
  EXPECT_EQ(walk.cursor.offset % 4, 0);
  EXPECT_EQ(walk.cursor.word, (walk.cursor.offset - 44) / 4);
}

TEST(Robustness, ReadsPastTheImageEnd) {
  // A file of the image's full size whose last script's statements sit in the
  // image's top words, so that inline operands lie past the end.
  std::string listing = "script A\n";
  listing += "  push_const 0\n  RETURN\n";
  CobPlan plan;
  plan.listing = listing;
  plan.pieces = {"base"};
  std::vector<uint8_t> bytes = BuildCob(plan);
  bytes.resize(kCobImageSize, 0);
  const int32_t n = kCobImageSize / 4;
  PutWord(bytes, static_cast<size_t>(4 * (n - 5)), OP_PUSH_CONSTANT);
  PutWord(bytes, static_cast<size_t>(4 * (n - 4)), 0);
  PutWord(bytes, static_cast<size_t>(4 * (n - 3)), OP_PUSH_CONSTANT);
  PutWord(bytes, static_cast<size_t>(4 * (n - 2)), 0);
  PutWord(bytes, static_cast<size_t>(4 * (n - 1)), OP_MOVE);  // piece and axis lie past the image
  Session s;
  s.Load(bytes);
  const int32_t w = n - 1 - 11;
  SessionWalk walk(s);
  PrepareWalk(walk, w, {});
  EXPECT_NE(TranslateStatement(walk), Step::PassOver);
  EXPECT_EQ(s.Lines(), (std::vector<std::string>{"\t\tMOVE base to x-axis <0> SPEED <0>;"}));
}

}  // namespace
}  // namespace quorvel::test

// The COB writer: a file value written back through its parts, in the layout
// of the shipped files, byte for byte.
#include "cob/cob_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/cob_assembler.h"
#include "support/harness.h"

namespace quorvel::test {
namespace {

CobFile Read(const std::vector<uint8_t>& bytes) {
  CobRead read = CobFile::FromBytes(bytes);
  if (!read.file) throw std::runtime_error("refused: " + read.refusal.reason);
  return std::move(*read.file);
}

TEST(CobWriter, FilesInTheShippedLayoutComeBackTheSame) {
  CobPlan sixWords = PlanOf("script Go\n push_const 0\n RETURN", {"base"});
  sixWords.layout = Layout::Ident6;
  sixWords.sounds = {"click", "", "boom"};
  CobPlan word5 = PlanOf("script Go\n push_const 0\n RETURN", {});
  word5.word5 = 77;
  const CobPlan plans[] = {
      PlanOf("script Create\n push_const 0\n RETURN", {"base"}, 0),
      PlanOf("script A\n HIDE 1\n push_const 0\n RETURN\nscript Killed\n CREATE_LOCAL\n push_local 0\n RETURN",
             {"base", "turret", ""}, 7),
      // Words between scripts that belong to none, as a tool's signature text.
      PlanOf("script A\n push_const 0\n RETURN\n word 0x00202920\n word 0x00206477\nscript B\n push_const 1\n RETURN",
             {"a name longer than the translation reads, " + std::string(2000, 'x')}, 81),
      sixWords,
      word5,
  };
  for (const CobPlan& plan : plans) {
    SCOPED_TRACE(plan.listing);
    const std::vector<uint8_t> bytes = BuildCob(plan);
    const CobFile file = Read(bytes);
    EXPECT_EQ(WriteCob(file), bytes);
    const CobParts parts = PartsOf(file);
    EXPECT_EQ(parts.pieces, plan.pieces);
    EXPECT_EQ(parts.code, Assemble(plan.listing).words);
  }
}

TEST(CobWriter, OtherLayoutsAreWrittenInTheShippedOne) {
  const CobPlan plan = PlanOf("script Go\n push_const 0\n RETURN", {"base"});
  const std::vector<uint8_t> shipped = BuildCob(plan);
  const CobLayout l = LayoutOf(plan);
  // The names in the other order, then a byte of padding at the end.
  std::vector<uint8_t> moved = shipped;
  PutBytes(moved, static_cast<size_t>(l.names), std::string("base\0Go\0", 8));
  PutWord(moved, static_cast<size_t>(l.scriptNameTable), l.names + 5);
  PutWord(moved, static_cast<size_t>(l.pieceNameTable), l.names);
  moved.push_back(0);
  EXPECT_EQ(WriteCob(Read(moved)), shipped);
  // A code length past the end of the file takes the words that are there.
  std::vector<uint8_t> longCode = shipped;
  PutWord(longCode, header::kCodeLength, INT32_MAX);
  EXPECT_LE(PartsOf(Read(longCode)).code.size(), longCode.size() / 4);
}

TEST(CobWriter, EveryShippedFileComesBackTheSame) {
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  size_t files = 0, same = 0;
  for (const std::filesystem::path& path : RegularFilesIn(dir)) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ++files;
    if (WriteCob(Read(bytes)) == bytes) ++same;
  }
  EXPECT_EQ(files, 444u);
  EXPECT_EQ(same, files);
}

}  // namespace
}  // namespace quorvel::test

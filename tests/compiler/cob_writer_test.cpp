// The COB writer and reader: the layout of the shipped files, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "compiler/cob_module.h"
#include "support/cob_assembler.h"

namespace quorvel::test {
namespace {

// The module the assembler's listing describes.
compiler::CobModule ModuleOf(const CobSpec& spec) {
  // Assemble gives the names and the start positions as parallel lists, one entry per script in
  // listing order, and they are handed on unchanged. Pieces and the count of static variables do
  // not appear in a listing, so they come from the spec.
  const AssembledCode code = Assemble(spec.listing);
  compiler::CobModule m;
  m.code = code.words;
  m.scriptNames = code.scriptNames;
  m.scriptStarts = code.scriptStarts;
  m.pieceNames = spec.pieces;
  m.staticVarCount = spec.staticVarCount;
  return m;
}

TEST(CobWriter, WritesTheShippedLayout) {
  // Between them the specs cover one and several scripts, an empty piece name, no pieces at all,
  // and a raw word that is not written as an instruction.
  const CobSpec specs[] = {
      SpecOf("script Create\n push_const 0\n RETURN", {"base"}, 0),
      SpecOf("script A\n HIDE 1\n push_const 0\n RETURN\nscript Killed\n CREATE_LOCAL\n push_local 0\n RETURN",
             {"base", "turret", ""}, 7),
      SpecOf("script OnlyScript\n word 0x00202920\n RETURN", {}, 81),
  };
  for (const CobSpec& spec : specs) {
    SCOPED_TRACE(spec.listing);
    // The assembler lays files out as the shipped ones are laid out.
    const std::vector<uint8_t> bytes = compiler::WriteCob(ModuleOf(spec));
    // WriteCob and the test's own BuildCob build the file separately, so a change of layout has to
    // be made in both to pass.
    EXPECT_EQ(bytes, BuildCob(spec));
    const std::optional<compiler::CobModule> back = compiler::ReadCob(bytes);
    ASSERT_TRUE(back.has_value());
    // Comparing the rewritten bytes covers whatever reaches the file without comparing the modules
    // field by field.
    EXPECT_EQ(compiler::WriteCob(*back), bytes);
  }
}

TEST(CobWriter, TheHeader) {
  const std::vector<uint8_t> bytes =
      compiler::WriteCob(ModuleOf(SpecOf("script Go\n push_const 0\n RETURN", {"base", "arm"}, 3)));
  // Ident 4, one script, two pieces, three code words, three statics, word 5 zero, then the table offsets.
  const int32_t want[11] = {4, 1, 2, 3, 3, 0, 56, 60, 64, 44, 72};
  // Eleven header words take 44 bytes, so the code starts at 44. Three code words end at 56, one
  // script start at 60, one script name offset at 64 and two piece name offsets at 72, where the
  // names begin.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(GetWord(bytes, 4 * static_cast<size_t>(i)), want[i]) << "word " << i;
  // The length is given because the literal contains zero bytes; without it the string would stop
  // after Go. Taking the bytes up to the end also shows that nothing follows the last name.
  EXPECT_EQ(std::string(bytes.begin() + 72, bytes.end()), std::string("Go\0base\0arm\0", 12));
}

TEST(CobWriter, ReadRefusesOtherLayouts) {
  const CobSpec spec = SpecOf("script Go\n push_const 0\n RETURN", {"base"}, 0);
  // The true offsets of this file, from which the patches move a table by a few bytes instead of
  // guessing positions.
  const CobLayout l = LayoutOf(spec);
  const struct {
    const char* name;
    size_t offset;
    int32_t value;
  } patches[] = {
      {"script code table elsewhere", header::kScriptCodeTable, l.scriptCodeTable + 4},
      {"script name table elsewhere", header::kScriptNameTable, l.scriptNameTable - 4},
      {"piece name table elsewhere", header::kPieceNameTable, l.pieceNameTable + 8},
      {"a negative count", header::kPieceCount, -1},
      {"a negative static count", header::kStaticVarCount, -3},
      {"more pieces than the file holds", header::kPieceCount, 1000},
      {"a name past the end", static_cast<size_t>(l.pieceNameTable), 100000},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(p.name);
    // Each patch gets a fresh file, so a refusal is due to that one changed word.
    std::vector<uint8_t> bytes = BuildCob(spec);
    PutWord(bytes, p.offset, p.value);
    EXPECT_FALSE(compiler::ReadCob(bytes).has_value());
  }
  // One byte short of the 44-byte header.
  EXPECT_FALSE(compiler::ReadCob(std::vector<uint8_t>(43, 0)).has_value());
  std::vector<uint8_t> unended = BuildCob(spec);
  unended.pop_back();  // the last name loses its zero byte
  EXPECT_FALSE(compiler::ReadCob(unended).has_value());
}

TEST(CobWriter, EveryShippedFileReadsAndWritesBackTheSame) {
  const std::filesystem::path dir = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  // A machine without the corpus skips the test instead of failing it.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  size_t files = 0, same = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    const std::optional<compiler::CobModule> m = compiler::ReadCob(bytes);
    // Does not stop the loop, so each unreadable file is reported by its path.
    EXPECT_TRUE(m.has_value()) << entry.path();
    // A file that reads but writes back differently is only left out of the count here; it shows
    // in the comparison of the totals below, without its name.
    if (m && compiler::WriteCob(*m) == bytes) ++same;
  }
  // Entries are counted without looking at their names, so an added or removed file fails here
  // even when the rest write back the same.
  EXPECT_EQ(files, 444u);
  EXPECT_EQ(same, files);
}

}  // namespace
}  // namespace quorvel::test

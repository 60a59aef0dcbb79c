// The COB file value: built from parts it reads them all back, from the
// bytes of a file it gives the same value, and bytes that cannot be a COB
// file give a refusal with the reason.
#include "cob/cob_file.h"

#include <gtest/gtest.h>

#include "support/cob_assembler.h"

namespace quorvel::test {
namespace {

constexpr const char* kTwoScripts = R"(
script Create
  push_local 0
  JUMP_IF_FALSE @end
  SHOW 1
@end:
  push_const 0
  RETURN
script Killed
  push_const 1
  JUMP_IF_FALSE @out
@out:
  push_const 1
  RETURN
)";

TEST(CobFile, ReadsBackTheParts) {
  for (const Layout layout : {Layout::Ident4, Layout::Ident6}) {
    const bool ident6 = layout == Layout::Ident6;
    SCOPED_TRACE(ident6 ? "ident 6" : "ident 4");
    CobPlan plan = PlanOf(kTwoScripts, {"base", "turret", "flare"}, 3);
    plan.layout = layout;
    plan.sounds = {"bang"};
    const CobParts parts = PartsOf(plan);
    const CobRead read = CobFile::FromParts(parts);
    ASSERT_TRUE(read.file) << read.refusal.reason;
    const CobFile& f = *read.file;
    const CobLayout l = LayoutOf(plan);

    // The bytes are the compiler's layout, read as a file they give the same value.
    const std::vector<uint8_t> bytes = BuildCob(plan);
    EXPECT_EQ(std::vector<uint8_t>(f.Bytes().begin(), f.Bytes().end()), bytes);
    EXPECT_EQ(f.FileLength(), static_cast<int32_t>(bytes.size()));
    const CobRead again = CobFile::FromBytes(bytes);
    ASSERT_TRUE(again.file);
    EXPECT_EQ(again.file->Header(), f.Header());
    EXPECT_EQ(again.file->BranchTargets(), f.BranchTargets());

    CobHeader h;
    h.Ident = ident6 ? 6 : 4;
    h.ScriptCount = 2;
    h.PieceCount = 3;
    h.CodeLength = static_cast<int32_t>(parts.code.size());
    h.StaticVarCount = 3;
    h.ScriptCodeTableOffset = l.scriptCodeTable;
    h.ScriptNameTableOffset = l.scriptNameTable;
    h.PieceNameTableOffset = l.pieceNameTable;
    h.ScriptCodeOffset = l.codeStart;
    h.NameDataOffset = l.names;
    if (ident6) {
      h.SoundNameTableOffset = l.soundNameTable;
      h.SoundCount = 1;
    }
    EXPECT_EQ(f.Header(), h);
    EXPECT_EQ(f.Header().HasSoundWords(), ident6);
    EXPECT_EQ(f.CodeStart(), ident6 ? 52 : 44);

    for (size_t i = 0; i < parts.code.size(); ++i) EXPECT_EQ(f.CodeWord(static_cast<int64_t>(i)), parts.code[i]) << i;
    EXPECT_EQ(f.CodeWord(static_cast<int64_t>(parts.code.size())),
              parts.scripts[0].codeIndex);  // the code table follows

    ASSERT_EQ(f.ScriptCount(), 2);
    for (int32_t k = 1; k <= 2; ++k) {
      const CobParts::Script& script = parts.scripts[static_cast<size_t>(k - 1)];
      EXPECT_EQ(f.ScriptCodeEntry(k), script.codeIndex);
      EXPECT_EQ(f.ScriptName(k), script.name);
      EXPECT_EQ(f.ScriptStart(k), f.CodeStart() + 4 * script.codeIndex);
    }
    EXPECT_EQ(f.ScriptNameOffset(1), l.names);
    EXPECT_EQ(f.ScriptNameOffset(2), l.names + 7);  // "Create" and its zero byte
    // Each script ends at its last RETURN word: code words 8 and 15.
    EXPECT_EQ(f.ScriptEnd(1), f.CodeStart() + 4 * 8);
    EXPECT_EQ(f.ScriptEnd(2), f.CodeStart() + 4 * 15);

    EXPECT_EQ(f.PieceCount(), 3);
    EXPECT_EQ(f.PieceName(2), "turret");
    EXPECT_EQ(f.PieceNameOffset(1), l.names + 14);  // after "Create" and "Killed"
    EXPECT_EQ(f.StaticVarCount(), 3);
    EXPECT_EQ(Slot(f.StaticVarNames(), 2), "Var_Static02");
    EXPECT_EQ(f.BranchTargets(), (std::vector<int32_t>{6, 13}));

    // Outside the tables: empty names and zero entries, never a read past them.
    EXPECT_EQ(f.ScriptName(0), "");
    EXPECT_EQ(f.ScriptName(3), "");
    EXPECT_EQ(f.ScriptCodeEntry(3), 0);
    EXPECT_EQ(f.PieceNameOffset(4), 0);
    EXPECT_EQ(f.PieceName(-1), "");
    EXPECT_EQ(f.Word(-4), 0);
    // A word that runs past the end of the file reads its missing bytes as 0.
    const size_t n = bytes.size();
    EXPECT_EQ(f.Word(f.FileLength() - 2), bytes[n - 2] | bytes[n - 1] << 8);
    EXPECT_EQ(f.Word(f.FileLength()), 0);
  }
}

TEST(CobFile, RefusesBytesThatCannotBeACobFile) {
  std::vector<uint8_t> tooLong(kCobImageSize + 1, 0);
  std::vector<uint8_t> noScript = BuildCob("script A\n  push_const 0\n  RETURN\n");
  PutWord(noScript, header::kScriptCount, 0);
  const std::vector<uint8_t> noReturn = BuildCob("script A\n  push_const 0\n");
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    CobRefusal::Kind kind;
    bool header;
    const char* message;
  } cases[] = {
      {"empty", {}, CobRefusal::Kind::Empty, false, "/u.cob is empty: there is nothing to translate"},
      {"too long", tooLong, CobRefusal::Kind::TooLong, false,
       "/u.cob is too long for a COB file: more than 131072 bytes"},
      {"no script", noScript, CobRefusal::Kind::Tables, true,
       "/u.cob is refused: the header counts 0 scripts; a COB file has at least one"},
      {"no RETURN", noReturn, CobRefusal::Kind::Tables, true,
       "/u.cob is refused: script 1 has no RETURN word below its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CobRead read = CobFile::FromBytes(c.bytes);
    ASSERT_FALSE(read.file);
    EXPECT_EQ(read.refusal.kind, c.kind);
    EXPECT_EQ(read.refusal.header.has_value(), c.header);
    EXPECT_EQ(read.refusal.Message("/u.cob"), c.message);
  }
  // The header of a refused file is there to be shown.
  EXPECT_EQ(CobFile::FromBytes(noScript).refusal.header->CodeLength, 3);
}

}  // namespace
}  // namespace quorvel::test

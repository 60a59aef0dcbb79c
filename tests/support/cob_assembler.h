// A small assembler that builds COB files for the tests from a readable
// listing of code words, one instruction a line:
//
//   script Create          starts a script (its first word is the next one)
//     push_const 1         PUSH_CONSTANT and its value (also push_local, push_static)
//     EQUAL                any opcode by its name without OP_, in any case
//     JUMP_IF_FALSE @end   inline operands follow the name: numbers or @labels
//     SHOW 2
//   @end:                  a label: the code-area index of the next word
//     word 0x00202920      a raw word
//     RETURN
//
// Comments start with '#' or "//". Numbers are decimal or 0x-hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cob/cob_file.h"

namespace quorvel::test {

struct AssembledCode {
  std::vector<int32_t> words;
  std::vector<std::string> scriptNames;
  std::vector<int32_t> scriptStarts;  // code-area word indices
};

// Assembles a listing; throws std::runtime_error on a line it cannot read.
AssembledCode Assemble(std::string_view listing);

// The two header layouts of COB files: eleven words before the code area
// (ident 4), or thirteen (ident 6), whose words 11 and 12 are the offset of
// a sound-name table and the number of sounds.
enum class Layout { Ident4, Ident6 };

struct CobPlan {
  std::string listing;
  std::vector<std::string> pieces;
  int32_t staticVarCount = 0;
  Layout layout = Layout::Ident4;
  std::vector<std::string> sounds;  // written in the ident-6 layout only

  // Header words that replace what the layout gives.
  std::optional<int32_t> ident, scriptCount, pieceCount, codeLength, staticVars, word5;
  std::optional<int32_t> scriptCodeTableOffset, scriptNameTableOffset, pieceNameTableOffset;
  std::optional<int32_t> scriptCodeOffset, nameDataOffset;
  std::optional<int32_t> soundNameTableOffset, soundCount;  // ident-6 layout only
  // Replaces the script code table entries (code-area word indices).
  std::optional<std::vector<int32_t>> scriptCodeTable;
};

// The parts of the file a CobPlan describes, without the header words it
// replaces: what CobFile::FromParts takes.
CobParts PartsOf(const CobPlan& plan);

// Lays a COB file out as the compiler does (CobFile::LayOut: the header, the
// code area, the script code table, the script name table, the piece name
// table, the sound name table of ident 6, then the names, each ended by a
// zero byte), then puts in the header words and script code table entries
// that the CobPlan replaces.
std::vector<uint8_t> BuildCob(const CobPlan& plan);

// A plan of one listing with the given pieces and static count, to adjust
// further before BuildCob or LayoutOf.
CobPlan PlanOf(std::string_view listing, std::vector<std::string> pieces = {}, int32_t staticVarCount = 0);

// Shorthand: a file of one listing with the given pieces and static count.
std::vector<uint8_t> BuildCob(std::string_view listing, std::vector<std::string> pieces = {},
                              int32_t staticVarCount = 0);

// Little-endian words to bytes, and a word patched into a built file.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
int32_t GetWord(const std::vector<uint8_t>& bytes, size_t offset);

// Where BuildCob put its tables, for tests that patch a file.
struct CobLayout {
  int32_t codeStart;  // 44, or 52 in the ident-6 layout
  int32_t codeLength;
  int32_t scriptCodeTable, scriptNameTable, pieceNameTable, soundNameTable, names;
};
CobLayout LayoutOf(const CobPlan& plan);

// Byte offsets of the header words, for tests that patch a built file.
namespace header {
inline constexpr size_t kIdent = 0, kScriptCount = 4, kPieceCount = 8, kCodeLength = 12, kStaticVarCount = 16,
                        kWord5 = 20, kScriptCodeTable = 24, kScriptNameTable = 28, kPieceNameTable = 32,
                        kScriptCode = 36, kNameData = 40, kSoundNameTable = 44, kSoundCount = 48;
}  // namespace header

// The same file in the other layout: an ident-4 file with the two sound
// words inserted after its header (no sounds, their table where the names
// begin) and every offset of the header and of the name tables raised by 8;
// and back, the two words removed and the offsets lowered by 8. Table
// entries that lie outside the file are left alone.
std::vector<uint8_t> Ident6Layout(const std::vector<uint8_t>& ident4);
std::vector<uint8_t> Ident4Layout(const std::vector<uint8_t>& ident6);

// Raw bytes (a name, a run of text) written into a built file at an offset,
// growing the file when needed.
void PutBytes(std::vector<uint8_t>& bytes, size_t offset, std::string_view data);

// A listing of `count` scripts named prefix1, prefix2, ..., each
// `push_const 0` and `RETURN`.
std::string ScriptsListing(int count, const std::string& prefix = "Script");

// `count` raw zero words, to pad a script to a given length.
std::string FillerWords(int count);

}  // namespace quorvel::test

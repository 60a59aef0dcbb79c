// The one record a translation works on: the file image, the header copy,
// the name tables and extents, the branch targets, the walk state and the
// fixed name tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "cob/fixed_tables.h"

namespace quorvel {

struct TranslatorState {
  TranslatorState();

  // The file image of kCobImageSize bytes, zero past the file. Only the
  // file's bytes and four zero bytes are kept: every read past them gives 0
  // all the same (a word read that starts in the file ends within the four),
  // and a file is not preceded by clearing 128 KB twice.
  CobImage Image;

  std::vector<int32_t> BranchTargets;
  int32_t BranchCount = 0;
  int32_t BranchCursor = 0;

  TextTable PieceNames;      // piece k of the file in slot k; code piece n names slot n + 1
  TextTable ScriptNames;     // script k in slot k; code script n names slot n + 1
  std::vector<int32_t> ScriptStart;
  std::vector<int32_t> ScriptEnd;
  TextTable StaticVarNames;  // static variable k in slot k

  // The fixed tables, shared by every state.
  const TextTable& ExplodeTypeNames = FixedTables().explodeTypes;
  const TextTable& AxisNames = FixedTables().axes;
  const TextTable& UnitValueNames = FixedTables().unitValues;
  const TextTable& SfxTypeNames = FixedTables().sfxTypes;

  CobHeader Header;
  // Byte offset of code word 0: CodeAreaStart, or kIdent6CodeAreaStart for
  // a file of ident 6 whose header says its code starts there.
  int32_t CodeStart = CodeAreaStart;

  int32_t DeclarationIndex = 0;
  int32_t RockUnitLength = 0;
  // Where the last walk ended: the code-area index it counted last.
  int32_t WordCounter = 0;

  // The path of the opened file as it was chosen, for the banner line.
  std::string FilePath;

  // The file being translated, as read.
  std::optional<CobFile> File;
};

}  // namespace quorvel

// The one record a translation works on: the file image, the header copy,
// the name tables and extents, the branch targets, the walk state and the
// fixed name tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cob/words.h"

namespace quorvel {

// Slots the tables have at least; a file with larger counts grows them.
inline constexpr int32_t kScriptSlots = 81;      // ScriptNames, ScriptStart, ScriptEnd: 0..80
inline constexpr int32_t kPieceSlots = 82;       // PieceNames: 0..81, slot 0 unused
inline constexpr int32_t kStaticVarSlots = 81;   // StaticVarNames: 0..80
inline constexpr int32_t kStaticVarMarkSlots = 51;

using TextTable = std::vector<std::string>;

// A slot of a text table; empty text for an index outside the table.
const std::string& Slot(const TextTable& table, int64_t index);

// The explosion type names, filled on first use.
const TextTable& ExplodeTypeTable();

struct CobHeader {
  int32_t Ident = 0;
  int32_t ScriptCount = 0;
  int32_t PieceCount = 0;
  int32_t CodeLength = 0;
  int32_t StaticVarCount = 0;
  int32_t ScriptCodeTableOffset = 0;
  int32_t ScriptNameTableOffset = 0;
  int32_t PieceNameTableOffset = 0;
  int32_t ScriptCodeOffset = 0;
  int32_t NameDataOffset = 0;
};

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

  // Slots 0..16128, of which thirteen are named; the table never changes,
  // so every state shares one copy instead of building sixteen thousand
  // empty texts for each file.
  const TextTable& ExplodeTypeNames = ExplodeTypeTable();
  TextTable AxisNames;         // slots 0..2
  TextTable UnitValueNames;    // slots 0..20
  TextTable SfxTypeNames;      // slots 0..259
  TextTable StaticVarMarks;    // slots 0..50

  CobHeader Header;
  // Byte offset of code word 0: CodeAreaStart, or kIdent6CodeAreaStart for
  // a file of ident 6 whose header says its code starts there.
  int32_t CodeStart = CodeAreaStart;

  std::string IndentUnit;
  std::string Indent;
  int32_t WalkCursor = 0;
  int32_t WalkStart = 0;
  int32_t OperandValue = 0;
  std::string ArgumentList;
  int32_t FirstStepDone = 0;
  int32_t ArgumentCount = 0;
  int32_t DeclarationIndex = 0;
  int32_t RockUnitLength = 0;
  // Code-area index of the word at WalkCursor during a translation.
  int32_t WordCounter = 0;

  // The path of the opened file as it was chosen, for the banner line.
  std::string FilePath;

  // Offsets of every RETURN word of the image, one ascending list for each
  // offset modulo 4, so that the backward searches for the nearest RETURN
  // word take a lookup instead of a walk.
  std::vector<int32_t> ReturnOffsets[4];
  void IndexReturnWords(int32_t fileLength);
  // The highest RETURN word at or below `offset` with the same offset modulo
  // 4, not below `lowest`; -1 when there is none.
  int64_t LastReturnAtOrBelow(int64_t offset, int64_t lowest) const;
};

// 32-bit two's complement arithmetic, as every integer of the record has.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace quorvel

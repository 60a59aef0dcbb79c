// A COB file as one immutable value: its bytes, every header word, where its
// code area starts, its tables and names, every script's extent and the
// sorted targets of its conditional jumps. It is built from the bytes of a
// file, or laid out from its parts as the script compiler does; either way
// it is checked once, so a value that exists can be translated, and bytes
// that cannot be a COB file give a refusal with the reason instead.
//
// Offsets are byte offsets from the start of the file; code word i lies at
// CodeStart() + 4 * i; script k and piece k count from 1, as in the file's
// tables, and static variable k counts from 0. The file reads as if it were
// followed by zero bytes: a word that runs past its end reads the missing
// bytes as 0, a word outside it reads 0, a name or table entry outside the
// tables is empty or 0, so no value from the file makes a reader leave it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cob/words.h"

namespace quorvel {

using TextTable = std::vector<std::string>;

// A slot of a text table; empty text for an index outside the table.
const std::string& Slot(const TextTable& table, int64_t index);

// 32-bit two's complement arithmetic, as every value of the file has.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The header words, in file order. A file of ident 6 whose code starts at
// byte 52 has two more words, the offset of a table of sound names and the
// number of sounds; every other file has eleven.
struct CobHeader {
  int32_t Ident = 0;
  int32_t ScriptCount = 0;
  int32_t PieceCount = 0;
  int32_t CodeLength = 0;  // number of code words
  int32_t StaticVarCount = 0;
  int32_t Word5 = 0;  // no name and no use; kept as it stands
  int32_t ScriptCodeTableOffset = 0;
  int32_t ScriptNameTableOffset = 0;
  int32_t PieceNameTableOffset = 0;
  int32_t ScriptCodeOffset = 0;  // shown only; decides the layout with Ident
  int32_t NameDataOffset = 0;
  int32_t SoundNameTableOffset = 0;  // with HasSoundWords() only
  int32_t SoundCount = 0;            // with HasSoundWords() only

  // The thirteen-word layout: ident 6 with its code at byte 52.
  bool HasSoundWords() const { return Ident == 6 && ScriptCodeOffset == kIdent6CodeAreaStart; }
  // Byte offset of code word 0: the end of the header.
  int32_t CodeStart() const { return HasSoundWords() ? kIdent6CodeAreaStart : CodeAreaStart; }

  bool operator==(const CobHeader&) const = default;
};

// Why bytes are not a COB file this system translates.
struct CobRefusal {
  enum class Kind {
    Empty,    // no bytes at all
    TooLong,  // more than the reader takes: kCobImageSize bytes for the translation
    Tables,   // a header or tables that cannot be real; `reason` says what
  };
  Kind kind = Kind::Empty;
  std::string reason;
  // The header as read, for the refusals of a file that has one (Tables).
  std::optional<CobHeader> header;
  size_t limit = kCobImageSize;  // the most bytes the reader took (TooLong)

  // The status text: the file's name and why it is refused.
  std::string Message(const std::string& path) const;
};

// A file by its parts, as a compiler produces them. Laid out, the header
// comes first (its sound words when `ident` is 6), then the code words, the
// script code table, the script name table, the piece name table, the sound
// name table (ident 6) and the names, each ended by a zero byte.
struct CobParts {
  struct Script {
    std::string name;
    int32_t codeIndex = 0;  // index of the script's first code word
  };
  int32_t ident = 4;  // 4, or 6 for the layout with sound words
  std::vector<int32_t> code;
  std::vector<Script> scripts;  // in the order of the script code table
  std::vector<std::string> pieces;
  int32_t staticVarCount = 0;
  std::vector<std::string> sounds;  // written with ident 6 only
  int32_t word5 = 0;
};

struct CobRead;

// What the readers beside the translation (the structured text, the round
// trip, the header's panel on the command line) take: far beyond the largest
// real file, so that whatever a compiler writes can be read back. The
// translation keeps its limit of kCobImageSize bytes.
inline constexpr size_t kLongCobBytes = size_t{64} << 20;

class CobFile {
 public:
  // The bytes read as a COB file: the file, or the refusal of bytes that are
  // empty, longer than kCobImageSize, or whose header or tables cannot be
  // real (no script, counts beyond what the file can hold, a script with no
  // RETURN word below its end). Readers other than the translation, which
  // keeps the limit of kCobImageSize bytes, may take longer files.
  [[nodiscard]] static CobRead FromBytes(std::vector<uint8_t> bytes, size_t maxBytes = kCobImageSize);
  // The bytes of a file laid out from its parts; FromParts reads them back.
  static std::vector<uint8_t> LayOut(const CobParts& parts);
  [[nodiscard]] static CobRead FromParts(const CobParts& parts);

  // The file's bytes, as read or as laid out.
  std::span<const uint8_t> Bytes() const { return {image_.data(), static_cast<size_t>(fileLength_)}; }
  int32_t FileLength() const { return fileLength_; }

  // The signed little-endian word at a byte offset, the file followed by
  // zero bytes; 0 below the file.
  int32_t Word(int64_t offset) const { return WordAt(image_, offset); }

  const CobHeader& Header() const { return header_; }

  // The code area: code word i at CodeStart() + 4 * i, CodeLength() words.
  int32_t CodeStart() const { return header_.CodeStart(); }
  int32_t CodeLength() const { return header_.CodeLength; }
  int32_t CodeWord(int64_t index) const { return Word(CodeStart() + 4 * index); }
  // The code words the game loads: CodeLength() of them, however far the
  // tables say the last script runs, and no more than the file holds.
  int64_t LoadedCodeWords() const {
    const int64_t inFile = (static_cast<int64_t>(FileLength()) - CodeStart() + 3) / 4;
    return std::clamp<int64_t>(CodeLength(), 0, std::max<int64_t>(0, inFile));
  }

  // Script k, 1 to ScriptCount(): its code table entry (a code-word index),
  // its name's offset as the name table holds it, its name, and its extent
  // as the tables give it: the byte offset of its first word, and that of the
  // last RETURN word below the next script's start (below the script code
  // table for the last script).
  int32_t ScriptCount() const { return header_.ScriptCount; }
  int32_t ScriptCodeEntry(int32_t k) const;
  int32_t ScriptNameOffset(int32_t k) const;
  const std::string& ScriptName(int32_t k) const { return Slot(scriptNames_, k); }
  int32_t ScriptStart(int32_t k) const { return SlotOf(scriptStart_, k); }
  int32_t ScriptEnd(int32_t k) const { return SlotOf(scriptEnd_, k); }

  // Piece k, 1 to PieceCount(); a piece number n of the code names piece
  // n + 1.
  int32_t PieceCount() const { return header_.PieceCount > 0 ? header_.PieceCount : 0; }
  int32_t PieceNameOffset(int32_t k) const;
  const std::string& PieceName(int32_t k) const { return Slot(pieceNames_, k); }

  // Sound k, from 0 to SoundCount() - 1, of the sound name table that only
  // files with the two sound words have (HasSoundWords); an index outside
  // the table gives an empty name. Read when asked: the header's count is
  // not checked, and a damaged one may be far larger than the file.
  int32_t SoundCount() const { return header_.HasSoundWords() ? std::max(header_.SoundCount, 0) : 0; }
  int32_t SoundNameOffset(int64_t k) const;
  std::string SoundName(int64_t k) const;

  // Static variables have no names in the file: static variable k, from 0,
  // is named "Var_Static" and k in two hexadecimal digits.
  int32_t StaticVarCount() const { return header_.StaticVarCount > 0 ? header_.StaticVarCount : 0; }

  // The tables by slot, as the translation indexes them: script k and piece
  // k in slot k (slot 0 empty), static variable k in slot k; at least 81
  // slots (82 for the pieces), more when the file counts more.
  const TextTable& ScriptNames() const { return scriptNames_; }
  const TextTable& PieceNames() const { return pieceNames_; }
  const TextTable& StaticVarNames() const { return staticVarNames_; }
  const std::vector<int32_t>& ScriptStarts() const { return scriptStart_; }
  const std::vector<int32_t>& ScriptEnds() const { return scriptEnd_; }

  // The target of every JUMP_IF_FALSE word from the code area's start to the
  // end of the file (names and tables included), ascending.
  const std::vector<int32_t>& BranchTargets() const { return branchTargets_; }

  // The highest RETURN word at or below `offset` with the same offset modulo
  // 4, not below `lowest`; -1 when there is none.
  int64_t LastReturnAtOrBelow(int64_t offset, int64_t lowest) const;

 private:
  CobFile() = default;
  static int32_t SlotOf(const std::vector<int32_t>& table, int64_t k) {
    return k >= 0 && k < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(k)] : 0;
  }
  // Empty when the tables can be translated, else the reason.
  std::string CheckTables() const;
  void IndexReturnWords();
  void ReadTables();
  void CollectBranchTargets();

  // The file's bytes and four zero bytes, which read exactly as an image of
  // kCobImageSize bytes zeroed past the file: a word read that starts in the
  // file ends within the four.
  CobImage image_;
  int32_t fileLength_ = 0;
  CobHeader header_;
  TextTable scriptNames_, pieceNames_, staticVarNames_;
  std::vector<int32_t> scriptStart_, scriptEnd_;
  std::vector<int32_t> branchTargets_;
  // Offsets of every RETURN word, one ascending list for each offset modulo
  // 4, so that the searches for the nearest RETURN word take a lookup.
  std::vector<int32_t> returnOffsets_[4];
};

// What reading bytes as a COB file gives: the file, or why it is refused.
struct CobRead {
  std::optional<CobFile> file;
  CobRefusal refusal;  // when there is no file
};

// Slots the tables have at least; a file with larger counts grows them.
inline constexpr int32_t kScriptSlots = 81;     // script names and extents: 0..80
inline constexpr int32_t kPieceSlots = 82;      // piece names: 0..81, slot 0 unused
inline constexpr int32_t kStaticVarSlots = 81;  // static-variable names: 0..80

}  // namespace quorvel

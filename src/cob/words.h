// Code words, their hexadecimal keys and the opcodes the translator knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr int32_t kCobImageSize = 131072;
// The code area follows the header: eleven words, or thirteen in files of
// ident 6, whose two more words locate a table of sound names.
inline constexpr int32_t CodeAreaStart = 44;
inline constexpr int32_t kIdent6CodeAreaStart = 52;

// The whole opened file, zero past its end.
using CobImage = std::vector<uint8_t>;

// The signed little-endian word of the four bytes at b.
inline int32_t LittleEndianWord(const uint8_t* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Signed little-endian word at a byte offset. A word whose four bytes do not
// all lie inside the image reads as 0.
inline int32_t WordAt(const CobImage& image, int64_t offset) {
  if (offset < 0 || offset + 4 > static_cast<int64_t>(image.size())) return 0;
  return LittleEndianWord(image.data() + offset);
}

// The four bytes at an offset in file order, as upper-case hex pairs joined by
// single blanks ("01 10 02 10"); "00 00 00 00" outside the image.
std::string HexKeyAt(const CobImage& image, int64_t offset);

// The key a word value has in the file (its bytes, least significant first).
std::string HexKeyOf(int32_t value);

// The value a key spells; none when the text is not an 11-character key.
[[nodiscard]] std::optional<int32_t> ParseHexKey(std::string_view key);

// Opcodes, from the one table of them (cob/opcodes.def).
enum Opcode : int32_t {
#define OPCODE(name, value, ...) OP_##name = value,
#include "cob/opcodes.def"
#undef OPCODE
};

// What the structured text makes of an opcode.
enum class OpcodeRole : uint8_t {
  Command,   // a statement of its own keyword, taking stack values and naming pieces and axes inline
  Push,      // a value on the stack
  Local,     // a new local variable
  Assign,    // a value into a variable
  Binary,    // an infix operator
  Prefix,    // a prefix operator
  Function,  // rand(...) and get
  Call,      // a script started or called
  Jump,      // the words of blocks
  Return,    // the end of a script
};

struct OpcodeFacts {
  const char* mnemonic;  // "MOVE"
  int32_t value;         // 0x10001000
  int operands;          // inline operand words after the opcode word
  int takes;             // values taken from the stack; -1 as many as the second operand says
  int gives;             // values left on the stack
  OpcodeRole role;
  const char* keyword;  // its BOS word or operator, "" for none
  bool listed;          // in the line-by-line translation's table (OpcodeTable)
};

// Every opcode, in the order of cob/opcodes.def.
const std::vector<OpcodeFacts>& Opcodes();

namespace detail {
// The rows of Opcodes() by slot (FactsOf), made once.
const OpcodeFacts* const* FactsBySlot();
}  // namespace detail

// The facts of a code word, or nullptr when it is no opcode. A direct
// lookup, inline: the decoders call it for every word. Opcodes are
// 0x100FM00V: family F, member M, variant V below 8; the slot of a word
// that may be one is FM and V.
inline const OpcodeFacts* FactsOf(int32_t word) {
  static const OpcodeFacts* const* const bySlot = detail::FactsBySlot();
  const uint32_t w = static_cast<uint32_t>(word);
  if ((w & 0xFFF00FF8u) != 0x10000000u) return nullptr;
  return bySlot[(w >> 12 & 0xFFu) << 3 | (w & 7u)];
}

struct OpcodeInfo {
  const char* name;    // "OP_MOVE"
  int32_t value;       // 0x10001000
  const char* key;     // "00 10 00 10"
  int inlineOperands;  // words that follow the opcode word
};

// The opcodes the line-by-line translation recognises, in the order of
// their values: the rows of cob/opcodes.def marked listed.
const std::vector<OpcodeInfo>& OpcodeTable();

// The entry for a value, or nullptr when the value is not in OpcodeTable.
const OpcodeInfo* FindOpcode(int32_t value);

// The keys of three more words the translation tests: the zero word (a
// return of 0) and the two text words that may stand before a script's
// start. The translation compares the words' values.
inline constexpr const char* kZeroKey = "00 00 00 00";
inline constexpr const char* kTextKeyParen = "20 29 20 00";  // " ) " and a zero byte
inline constexpr const char* kTextKeyWd = "77 64 20 00";     // "wd " and a zero byte
inline constexpr int32_t kTextWordParen = 0x00202920;
inline constexpr int32_t kTextWordWd = 0x00206477;

// Texts are 8-bit byte strings; only a to z fold to upper case.
constexpr char UpperAZ(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
std::string UpperAZ(std::string_view text);
// True when the first characters of `text`, folded, equal `upperKey` (which
// is already upper case). A text shorter than the key never passes.
inline bool StartsFolded(std::string_view text, std::string_view upperKey) {
  if (text.size() < upperKey.size()) return false;
  for (size_t k = 0; k < upperKey.size(); ++k) {
    if (UpperAZ(text[k]) != upperKey[k]) return false;
  }
  return true;
}

// Number formats shared by the whole system.
std::string Decimal(int64_t value);
// Upper-case hexadecimal of the 32-bit pattern, at least `digits` digits.
std::string Hex(uint32_t value, int digits);

}  // namespace quorvel

// Code words, their hexadecimal keys and the opcodes the translator knows.
#pragma once

#include <cstdint>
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

// Signed little-endian word at a byte offset. A word whose four bytes do not
// all lie inside the image reads as 0.
inline int32_t WordAt(const CobImage& image, int64_t offset) {
  if (offset < 0 || offset + 4 > static_cast<int64_t>(image.size())) return 0;
  const uint8_t* b = image.data() + offset;
  const uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  return static_cast<int32_t>(v);
}

// The four bytes at an offset in file order, as upper-case hex pairs joined by
// single blanks ("01 10 02 10"); "00 00 00 00" outside the image.
std::string HexKeyAt(const CobImage& image, int64_t offset);

// The key a word value has in the file (its bytes, least significant first).
std::string HexKeyOf(int32_t value);

// The value a key spells; false when the text is not an 11-character key.
bool ParseHexKey(std::string_view key, int32_t* value);

// Opcodes: 0x10000000 + family * 65536 + member * 4096 + variant.
enum Opcode : int32_t {
  OP_MOVE = 0x10001000,
  OP_TURN = 0x10002000,
  OP_SPIN = 0x10003000,
  OP_STOP_SPIN = 0x10004000,
  OP_SHOW = 0x10005000,
  OP_HIDE = 0x10006000,
  OP_CACHE = 0x10007000,
  OP_DONT_CACHE = 0x10008000,
  OP_MOVE_NOW = 0x1000B000,
  OP_TURN_NOW = 0x1000C000,
  OP_SHADE = 0x1000D000,
  OP_DONT_SHADE = 0x1000E000,
  OP_EMIT_SFX = 0x1000F000,

  OP_WAIT_FOR_TURN = 0x10011000,
  OP_WAIT_FOR_MOVE = 0x10012000,
  OP_SLEEP = 0x10013000,

  OP_PUSH_CONSTANT = 0x10021001,
  OP_PUSH_LOCAL = 0x10021002,
  OP_PUSH_STATIC = 0x10021004,
  OP_CREATE_LOCAL = 0x10022000,
  OP_POP_LOCAL = 0x10023002,
  OP_POP_STATIC = 0x10023004,

  OP_ADD = 0x10031000,
  OP_SUB = 0x10032000,
  OP_MUL = 0x10033000,
  OP_DIV = 0x10034000,
  OP_BITWISE_AND = 0x10035000,
  OP_BITWISE_OR = 0x10036000,
  OP_BITWISE_XOR = 0x10037000,

  OP_RAND = 0x10041000,
  OP_GET_UNIT_VALUE = 0x10042000,
  OP_GET = 0x10043000,

  OP_LESS = 0x10051000,
  OP_LESS_EQUAL = 0x10052000,
  OP_GREATER = 0x10053000,
  OP_GREATER_EQUAL = 0x10054000,
  OP_EQUAL = 0x10055000,
  OP_NOT_EQUAL = 0x10056000,
  OP_AND = 0x10057000,
  OP_OR = 0x10058000,
  OP_XOR = 0x10059000,
  OP_NOT = 0x1005A000,

  OP_START_SCRIPT = 0x10061000,
  OP_CALL_SCRIPT = 0x10062000,
  OP_JUMP = 0x10064000,
  OP_RETURN = 0x10065000,
  OP_JUMP_IF_FALSE = 0x10066000,
  OP_SIGNAL = 0x10067000,
  OP_SET_SIGNAL_MASK = 0x10068000,

  OP_EXPLODE = 0x10071000,

  OP_SET = 0x10082000,
  OP_ATTACH_UNIT = 0x10083000,
  OP_DROP_UNIT = 0x10084000,
};

struct OpcodeInfo {
  const char* name;     // "OP_MOVE"
  int32_t value;        // 0x10001000
  const char* key;      // "00 10 00 10"
  int inlineOperands;   // words that follow the opcode word
};

// Every opcode the system recognises, in the order of their values.
const std::vector<OpcodeInfo>& OpcodeTable();

// The entry for a value, or nullptr when the value is no opcode.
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

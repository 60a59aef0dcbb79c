#include "cob/words.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexKeyOf(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  std::string key(11, ' ');
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (v >> (8 * i)) & 0xFF;
    key[3 * i] = kHexDigits[byte >> 4];
    key[3 * i + 1] = kHexDigits[byte & 0xF];
  }
  return key;
}

std::string HexKeyAt(const CobImage& image, int64_t offset) {
  return HexKeyOf(WordAt(image, offset));
}

bool ParseHexKey(std::string_view key, int32_t* value) {
  if (key.size() != 11) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && key[3 * i - 1] != ' ') return false;
    const int hi = HexDigitValue(key[3 * i]);
    const int lo = HexDigitValue(key[3 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    v |= static_cast<uint32_t>(hi * 16 + lo) << (8 * i);
  }
  *value = static_cast<int32_t>(v);
  return true;
}

const std::vector<OpcodeInfo>& OpcodeTable() {
  static const std::vector<OpcodeInfo> table = [] {
    struct Row {
      const char* name;
      int32_t value;
      int inlineOperands;
    };
    const Row rows[] = {
        {"OP_MOVE", OP_MOVE, 2},
        {"OP_TURN", OP_TURN, 2},
        {"OP_SPIN", OP_SPIN, 2},
        {"OP_STOP_SPIN", OP_STOP_SPIN, 2},
        {"OP_SHOW", OP_SHOW, 1},
        {"OP_HIDE", OP_HIDE, 1},
        {"OP_CACHE", OP_CACHE, 1},
        {"OP_DONT_CACHE", OP_DONT_CACHE, 1},
        {"OP_MOVE_NOW", OP_MOVE_NOW, 2},
        {"OP_TURN_NOW", OP_TURN_NOW, 2},
        {"OP_SHADE", OP_SHADE, 1},
        {"OP_DONT_SHADE", OP_DONT_SHADE, 1},
        {"OP_EMIT_SFX", OP_EMIT_SFX, 1},
        {"OP_WAIT_FOR_TURN", OP_WAIT_FOR_TURN, 2},
        {"OP_WAIT_FOR_MOVE", OP_WAIT_FOR_MOVE, 2},
        {"OP_SLEEP", OP_SLEEP, 0},
        {"OP_PUSH_CONSTANT", OP_PUSH_CONSTANT, 1},
        {"OP_PUSH_LOCAL", OP_PUSH_LOCAL, 1},
        {"OP_PUSH_STATIC", OP_PUSH_STATIC, 1},
        {"OP_CREATE_LOCAL", OP_CREATE_LOCAL, 0},
        {"OP_POP_LOCAL", OP_POP_LOCAL, 1},
        {"OP_POP_STATIC", OP_POP_STATIC, 1},
        {"OP_ADD", OP_ADD, 0},
        {"OP_SUB", OP_SUB, 0},
        {"OP_MUL", OP_MUL, 0},
        {"OP_DIV", OP_DIV, 0},
        {"OP_BITWISE_AND", OP_BITWISE_AND, 0},
        {"OP_BITWISE_OR", OP_BITWISE_OR, 0},
        {"OP_BITWISE_XOR", OP_BITWISE_XOR, 0},
        {"OP_RAND", OP_RAND, 0},
        {"OP_GET_UNIT_VALUE", OP_GET_UNIT_VALUE, 0},
        {"OP_GET", OP_GET, 0},
        {"OP_LESS", OP_LESS, 0},
        {"OP_LESS_EQUAL", OP_LESS_EQUAL, 0},
        {"OP_GREATER", OP_GREATER, 0},
        {"OP_GREATER_EQUAL", OP_GREATER_EQUAL, 0},
        {"OP_EQUAL", OP_EQUAL, 0},
        {"OP_NOT_EQUAL", OP_NOT_EQUAL, 0},
        {"OP_AND", OP_AND, 0},
        {"OP_OR", OP_OR, 0},
        {"OP_XOR", OP_XOR, 0},
        {"OP_NOT", OP_NOT, 0},
        {"OP_START_SCRIPT", OP_START_SCRIPT, 2},
        {"OP_CALL_SCRIPT", OP_CALL_SCRIPT, 2},
        {"OP_JUMP", OP_JUMP, 1},
        {"OP_RETURN", OP_RETURN, 0},
        {"OP_JUMP_IF_FALSE", OP_JUMP_IF_FALSE, 1},
        {"OP_SIGNAL", OP_SIGNAL, 0},
        {"OP_SET_SIGNAL_MASK", OP_SET_SIGNAL_MASK, 0},
        {"OP_EXPLODE", OP_EXPLODE, 1},
        {"OP_SET", OP_SET, 0},
        {"OP_ATTACH_UNIT", OP_ATTACH_UNIT, 0},
        {"OP_DROP_UNIT", OP_DROP_UNIT, 0},
    };
    // The keys live as long as the table; keep their texts in static storage.
    static std::vector<std::string> keys;
    std::vector<OpcodeInfo> out;
    keys.reserve(std::size(rows));
    for (const Row& r : rows) keys.push_back(HexKeyOf(r.value));
    for (size_t i = 0; i < std::size(rows); ++i)
      out.push_back({rows[i].name, rows[i].value, keys[i].c_str(), rows[i].inlineOperands});
    return out;
  }();
  return table;
}

const OpcodeInfo* FindOpcode(int32_t value) {
  for (const OpcodeInfo& op : OpcodeTable())
    if (op.value == value) return &op;
  return nullptr;
}

std::string UpperAZ(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAZ(c);
  return upper;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

std::string Hex(uint32_t value, int digits) {
  std::string out;
  do {
    out.push_back(kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < digits) out.push_back('0');
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace quorvel

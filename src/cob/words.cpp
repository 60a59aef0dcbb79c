/*
 * Converts code words to and from their hex keys and builds the opcode tables. Opcodes holds the
 * rows of opcodes.def, OpcodeTable the listed ones with their names and keys, and Slots indexes
 * both so that FindOpcode and FactsOf need one lookup. The tables are built on first use and not
 * changed afterwards, so the pointers Slots keeps into them stay good.
 */
#include "cob/words.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Lower-case digits end here too, so ParseHexKey accepts upper-case keys only.
  return -1;
}

}  // namespace

std::string HexKeyOf(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // The pairs go to positions 0, 3, 6 and 9, and the blanks between them stay from this fill. The
  // value 0x10021001 gives "01 10 02 10".
  std::string key(11, ' ');
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (v >> (8 * i)) & 0xFF;
    key[3 * i] = kHexDigits[byte >> 4];
    key[3 * i + 1] = kHexDigits[byte & 0xF];
  }
  return key;
}

std::string HexKeyAt(const CobImage& image, int64_t offset) { return HexKeyOf(WordAt(image, offset)); }

std::optional<int32_t> ParseHexKey(std::string_view key) {
  if (key.size() != 11) return std::nullopt;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && key[3 * i - 1] != ' ') return std::nullopt;
    const int hi = HexDigitValue(key[3 * i]);
    const int lo = HexDigitValue(key[3 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The cast comes before the shift, since a byte of 0x80 or more moved up by 24 bits does not
    // fit a signed int.
    v |= static_cast<uint32_t>(hi * 16 + lo) << (8 * i);
  }
  return static_cast<int32_t>(v);
}

const std::vector<OpcodeFacts>& Opcodes() {
  static const std::vector<OpcodeFacts> table = {
#define OPCODE(name, value, operands, takes, gives, role, keyword, listed) \
  {#name, value, operands, takes, gives, OpcodeRole::role, keyword, listed != 0},
#include "cob/opcodes.def"
#undef OPCODE
  };
  return table;
}

namespace {

// Opcodes are 0x100FM00V: family F, member M, variant V below 8. The slot
// of a word that may be one; -1 for every other word.
int SlotOf(int32_t word) {
  // The mask tests every bit outside FM and V: 0x10001000 passes, while 0x10001008 fails on bit 3.
  if ((static_cast<uint32_t>(word) & 0xFFF00FF8u) != 0x10000000u) return -1;
  // FM makes the upper eight bits and V the lower three, so slots run from 0 to 2047: 0x10002001
  // gives 2 * 8 + 1 = 17.
  return static_cast<int>((static_cast<uint32_t>(word) >> 12 & 0xFFu) << 3 | (static_cast<uint32_t>(word) & 7u));
}

// By slot, the row of each opcode: a word is decoded with one lookup.
struct Lookup {
  std::vector<const OpcodeFacts*> facts = std::vector<const OpcodeFacts*>(256 * 8, nullptr);
  std::vector<const OpcodeInfo*> listed = std::vector<const OpcodeInfo*>(256 * 8, nullptr);
};

const Lookup& Slots();

}  // namespace

const std::vector<OpcodeInfo>& OpcodeTable() {
  static const std::vector<OpcodeInfo> table = [] {
    // The names and keys live as long as the table; keep their texts in
    // static storage.
    static std::vector<std::string> names, keys;
    std::vector<OpcodeInfo> out;
    for (const OpcodeFacts& op : Opcodes()) {
      if (!op.listed) continue;
      names.push_back(std::string("OP_") + op.mnemonic);
      keys.push_back(HexKeyOf(op.value));
    }
    // The text pointers are taken in a second pass, once both vectors have stopped growing. A
    // reallocation would move the strings, and the characters of short ones with them.
    size_t k = 0;
    for (const OpcodeFacts& op : Opcodes()) {
      if (!op.listed) continue;
      out.push_back({names[k].c_str(), op.value, keys[k].c_str(), op.operands});
      ++k;
    }
    return out;
  }();
  return table;
}

namespace {

const Lookup& Slots() {
  static const Lookup lookup = [] {
    Lookup l;
    const std::vector<OpcodeFacts>& facts = Opcodes();
    // Each value in opcodes.def must fit the pattern of SlotOf: a -1 would turn into a huge index
    // here.
    for (const OpcodeFacts& op : facts) l.facts[static_cast<size_t>(SlotOf(op.value))] = &op;
    const std::vector<OpcodeInfo>& listed = OpcodeTable();
    for (const OpcodeInfo& op : listed) l.listed[static_cast<size_t>(SlotOf(op.value))] = &op;
    return l;
  }();
  return lookup;
}

}  // namespace

const OpcodeFacts* const* detail::FactsBySlot() { return Slots().facts.data(); }

const OpcodeInfo* FindOpcode(int32_t value) {
  const int slot = SlotOf(value);
  if (slot < 0) return nullptr;
  return Slots().listed[static_cast<size_t>(slot)];
}

std::string UpperAZ(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAZ(c);
  return upper;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

std::string Hex(uint32_t value, int digits) {
  std::string out;
  // Runs at least once, so zero still gives a digit. The width only pads: with four digits 0x1F
  // gives "001F" and 0x12345 stays "12345".
  do {
    out.push_back(kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < digits) out.push_back('0');
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace quorvel

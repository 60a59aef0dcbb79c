// Code words, keys and the opcode table.
#include "cob/words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace quorvel {
namespace {

// Lays the bytes over an all-zero image of the full fixed size. The copy has no range check, so
// offset plus the number of bytes must not pass kCobImageSize; the furthest use below starts at
// kCobImageSize - 4 with four bytes and ends exactly at the image's end.
CobImage ImageWith(size_t offset, std::vector<uint8_t> bytes) {
  CobImage image(kCobImageSize, 0);
  for (size_t i = 0; i < bytes.size(); ++i) image[offset + i] = bytes[i];
  return image;
}

// One word in three spellings: its bytes in file order, the signed number they make with the
// lowest byte first, and the key text. Bytes 01 10 02 10 make 0x10021001, which is 268570625,
// while the key keeps the file order.
struct WordCase {
  std::vector<uint8_t> bytes;
  int32_t value;
  const char* key;
};

// Holds the two image readers and the two image-free conversions to the same table, so a
// disagreement on byte order between any two of them shows up as a failure.
TEST(Words, ValueAndKeyOfFourBytes) {
  const WordCase cases[] = {
      {{0x01, 0x10, 0x02, 0x10}, 268570625, "01 10 02 10"}, {{0xFF, 0xFF, 0xFF, 0xFF}, -1, "FF FF FF FF"},
      {{0x0A, 0x00, 0x00, 0x00}, 10, "0A 00 00 00"},        {{0x00, 0x60, 0x06, 0x10}, 268853248, "00 60 06 10"},
      {{0x00, 0x00, 0x00, 0x80}, INT32_MIN, "00 00 00 80"}, {{0xAB, 0xCD, 0xEF, 0x7F}, 0x7FEFCDAB, "AB CD EF 7F"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.key);
    // At the image's start, in the code area, unaligned, and in its last word.
    for (size_t offset : {size_t{0}, size_t{44}, size_t{45}, size_t{kCobImageSize - 4}}) {
      // The bytes around the word are zero, so a read that starts one byte off picks up a zero in
      // place of a table byte and gives another value.
      const CobImage image = ImageWith(offset, c.bytes);
      EXPECT_EQ(WordAt(image, static_cast<int64_t>(offset)), c.value) << "offset " << offset;
      EXPECT_EQ(HexKeyAt(image, static_cast<int64_t>(offset)), c.key) << "offset " << offset;
    }
    // HexKeyOf has only the number to go by, so it must write the low byte first to agree with the
    // file order: 10 becomes 0A 00 00 00, not 00 00 00 0A.
    EXPECT_EQ(HexKeyOf(c.value), c.key);
    EXPECT_EQ(ParseHexKey(c.key), std::optional<int32_t>(c.value));
  }
}

TEST(Words, AnyFourBytesGiveTheirKeyInFileOrder) {
  // The fixed seed makes the generator give the same sequence in every run, so a failure here can
  // be repeated.
  std::mt19937 rng(20240611);
  // The image is not cleared between rounds. Later words therefore lie among bytes left by earlier
  // ones, and the expected values come only from the four bytes just written.
  CobImage image(kCobImageSize, 0);
  for (int i = 0; i < 2000; ++i) {
    // The remainder runs from 0 to kCobImageSize - 4, so the last possible word is included and
    // the four writes below stay inside the image.
    const size_t offset = rng() % (kCobImageSize - 3);
    uint8_t b[4];
    for (uint8_t& byte : b) byte = static_cast<uint8_t>(rng());
    for (int j = 0; j < 4; ++j) image[offset + j] = b[j];
    char want[16];
    // The expected text is formatted straight from the bytes, independently of the code under
    // test. It takes eleven characters and a terminator, which fit the buffer of 16.
    std::snprintf(want, sizeof want, "%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
    const std::string key = HexKeyAt(image, static_cast<int64_t>(offset));
    ASSERT_EQ(key, want);
    // Eleven characters, blanks at 3, 6 and 9 (from 1), no lower case.
    ASSERT_EQ(key.size(), 11u);
    ASSERT_TRUE(key[2] == ' ' && key[5] == ' ' && key[8] == ' ') << key;
    for (char c : key) ASSERT_FALSE(c >= 'a' && c <= 'z') << key;
    // The top byte is cast before its shift because it would otherwise be promoted to int, where
    // 0x80 << 24 does not fit. The other three reach at most 0xFF0000 and need no cast.
    const uint32_t value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    ASSERT_EQ(WordAt(image, static_cast<int64_t>(offset)), static_cast<int32_t>(value)) << key;
  }
}

// The rule is all or nothing: a word counts as readable only if its four bytes all lie inside.
// With three bytes inside and one beyond, the result is still 0 and not a partial value.
TEST(Words, ReadsThatDoNotLieInsideTheImageGiveZero) {
  // Every byte non-zero, so a read that reached outside would not give 0.
  const CobImage image(kCobImageSize, 0x5A);
  // The offsets take in a word that ends just before the image (-4), words that straddle either
  // edge (-1 and kCobImageSize - 3), one that starts just past the end, and both 32-bit extremes.
  for (int64_t offset : {int64_t{-4}, int64_t{-1}, int64_t{kCobImageSize - 3}, int64_t{kCobImageSize - 1},
                         int64_t{kCobImageSize}, int64_t{INT32_MAX}, int64_t{INT32_MIN}}) {
    EXPECT_EQ(WordAt(image, offset), 0) << offset;
    EXPECT_EQ(HexKeyAt(image, offset), "00 00 00 00") << offset;
  }
  // The counterpart of the refusals above: kCobImageSize - 4 still reads while kCobImageSize - 3
  // does not, which pins the limit to a single byte.
  EXPECT_EQ(HexKeyAt(image, kCobImageSize - 4), "5A 5A 5A 5A");
  EXPECT_EQ(HexKeyAt(image, 0), "5A 5A 5A 5A");
}

TEST(Words, ParseHexKeyRefusesWhatIsNoKey) {
  // The texts fail in different ways: empty, one character short, one too long, a wrong separator,
  // a letter that is no hexadecimal digit, and lower case. Refusing 0a leaves upper case, as
  // HexKeyOf writes it, as the accepted spelling.
  for (const char* text : {"", "01 10 02 1", "01 10 02 100", "01-10 02 10", "01 10 02 1g", "0a 00 00 00"})
    EXPECT_FALSE(ParseHexKey(text).has_value()) << '"' << text << '"';
}

// An expected row, written out by hand so that the table under test is not compared with itself.
// The key is the value's bytes with the lowest first, and inlineOperands counts the words that
// follow the opcode in the code: OP_MOVE has 2, the piece and the axis.
struct OpcodeRow {
  const char* name;
  int32_t value;
  const char* key;
  int inlineOperands;
};

// Every opcode with the key and the inline operand words it is known by.
const OpcodeRow kOpcodes[] = {
    {"OP_MOVE", 0x10001000, "00 10 00 10", 2},
    {"OP_TURN", 0x10002000, "00 20 00 10", 2},
    {"OP_SPIN", 0x10003000, "00 30 00 10", 2},
    {"OP_STOP_SPIN", 0x10004000, "00 40 00 10", 2},
    {"OP_SHOW", 0x10005000, "00 50 00 10", 1},
    {"OP_HIDE", 0x10006000, "00 60 00 10", 1},
    {"OP_CACHE", 0x10007000, "00 70 00 10", 1},
    {"OP_DONT_CACHE", 0x10008000, "00 80 00 10", 1},
    {"OP_MOVE_NOW", 0x1000B000, "00 B0 00 10", 2},
    {"OP_TURN_NOW", 0x1000C000, "00 C0 00 10", 2},
    {"OP_SHADE", 0x1000D000, "00 D0 00 10", 1},
    {"OP_DONT_SHADE", 0x1000E000, "00 E0 00 10", 1},
    {"OP_EMIT_SFX", 0x1000F000, "00 F0 00 10", 1},
    {"OP_WAIT_FOR_TURN", 0x10011000, "00 10 01 10", 2},
    {"OP_WAIT_FOR_MOVE", 0x10012000, "00 20 01 10", 2},
    {"OP_SLEEP", 0x10013000, "00 30 01 10", 0},
    {"OP_PUSH_CONSTANT", 0x10021001, "01 10 02 10", 1},
    {"OP_PUSH_LOCAL", 0x10021002, "02 10 02 10", 1},
    {"OP_PUSH_STATIC", 0x10021004, "04 10 02 10", 1},
    {"OP_CREATE_LOCAL", 0x10022000, "00 20 02 10", 0},
    {"OP_POP_LOCAL", 0x10023002, "02 30 02 10", 1},
    {"OP_POP_STATIC", 0x10023004, "04 30 02 10", 1},
    {"OP_ADD", 0x10031000, "00 10 03 10", 0},
    {"OP_SUB", 0x10032000, "00 20 03 10", 0},
    {"OP_MUL", 0x10033000, "00 30 03 10", 0},
    {"OP_DIV", 0x10034000, "00 40 03 10", 0},
    {"OP_BITWISE_AND", 0x10035000, "00 50 03 10", 0},
    {"OP_BITWISE_OR", 0x10036000, "00 60 03 10", 0},
    {"OP_BITWISE_XOR", 0x10037000, "00 70 03 10", 0},
    {"OP_RAND", 0x10041000, "00 10 04 10", 0},
    {"OP_GET_UNIT_VALUE", 0x10042000, "00 20 04 10", 0},
    {"OP_GET", 0x10043000, "00 30 04 10", 0},
    {"OP_LESS", 0x10051000, "00 10 05 10", 0},
    {"OP_LESS_EQUAL", 0x10052000, "00 20 05 10", 0},
    {"OP_GREATER", 0x10053000, "00 30 05 10", 0},
    {"OP_GREATER_EQUAL", 0x10054000, "00 40 05 10", 0},
    {"OP_EQUAL", 0x10055000, "00 50 05 10", 0},
    {"OP_NOT_EQUAL", 0x10056000, "00 60 05 10", 0},
    {"OP_AND", 0x10057000, "00 70 05 10", 0},
    {"OP_OR", 0x10058000, "00 80 05 10", 0},
    {"OP_XOR", 0x10059000, "00 90 05 10", 0},
    {"OP_NOT", 0x1005A000, "00 A0 05 10", 0},
    {"OP_START_SCRIPT", 0x10061000, "00 10 06 10", 2},
    {"OP_CALL_SCRIPT", 0x10062000, "00 20 06 10", 2},
    {"OP_JUMP", 0x10064000, "00 40 06 10", 1},
    {"OP_RETURN", 0x10065000, "00 50 06 10", 0},
    {"OP_JUMP_IF_FALSE", 0x10066000, "00 60 06 10", 1},
    {"OP_SIGNAL", 0x10067000, "00 70 06 10", 0},
    {"OP_SET_SIGNAL_MASK", 0x10068000, "00 80 06 10", 0},
    {"OP_EXPLODE", 0x10071000, "00 10 07 10", 1},
    {"OP_SET", 0x10082000, "00 20 08 10", 0},
    {"OP_ATTACH_UNIT", 0x10083000, "00 30 08 10", 0},
    {"OP_DROP_UNIT", 0x10084000, "00 40 08 10", 0},
};

// Rows are compared position by position, so the order of the table is part of what is checked,
// and a new opcode must be entered at the same place in both lists.
TEST(Words, OpcodeTableHoldsEveryOpcodeWithItsKey) {
  const std::vector<OpcodeInfo>& table = OpcodeTable();
  // This has to stop the test on a mismatch, because the loop runs over the table's length and
  // would otherwise index past the end of kOpcodes.
  ASSERT_EQ(table.size(), std::size(kOpcodes));
  for (size_t i = 0; i < table.size(); ++i) {
    const OpcodeRow& want = kOpcodes[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(table[i].name, want.name);
    EXPECT_EQ(table[i].value, want.value);
    EXPECT_STREQ(table[i].key, want.key);
    EXPECT_EQ(table[i].inlineOperands, want.inlineOperands);
    // Compares addresses, so the lookup must return the row inside the table itself, and two rows
    // with the same word could not both pass.
    EXPECT_EQ(FindOpcode(want.value), &table[i]);
  }
  // Words beside the opcodes are no opcodes.
  for (int32_t value : {0, -1, 0x10000000, 0x10009000, 0x10021000, 0x10021003, 0x10065001, 0x10085000})
    EXPECT_EQ(FindOpcode(value), nullptr) << std::hex << value;
}

// The one table of opcodes: every row found by its word, the translation's
// table its listed rows in the same order, and % beside them.
TEST(Words, EveryOpcodeFoundByItsWord) {
  const std::vector<OpcodeFacts>& all = Opcodes();
  // The position in the translation's table. It moves on only for listed rows, which keeps the two
  // tables in step while unlisted rows are passed over.
  size_t listed = 0;
  for (const OpcodeFacts& op : all) {
    SCOPED_TRACE(op.mnemonic);
    EXPECT_EQ(FactsOf(op.value), &op);
    // An unlisted row is known to FactsOf but must stay hidden from FindOpcode.
    if (!op.listed) {
      EXPECT_EQ(FindOpcode(op.value), nullptr);
      continue;
    }
    // Guards the indexing below in case Opcodes has more listed rows than the translation's table.
    ASSERT_LT(listed, OpcodeTable().size());
    EXPECT_EQ(OpcodeTable()[listed].value, op.value);
    EXPECT_EQ(OpcodeTable()[listed].name, "OP_" + std::string(op.mnemonic));
    ++listed;
  }
  // Closes the other direction: the translation's table has no rows left over that Opcodes does
  // not list.
  EXPECT_EQ(listed, OpcodeTable().size());
  // The word of OP_DIV plus 1. The check must stop the test on null because the next line reads
  // through the pointer.
  ASSERT_NE(FactsOf(0x10034001), nullptr);
  EXPECT_STREQ(FactsOf(0x10034001)->keyword, "%");
  // The last four differ from the % word in the low digits or in a single high digit, so a lookup
  // that compared only part of the word would wrongly find them.
  for (int32_t value : {0, -1, 0x10000000, 0x10009000, 0x10021000, 0x10021003, 0x10065001, 0x10085000, 0x10034002,
                        0x10134001, 0x20034001, 0x10034008})
    EXPECT_EQ(FactsOf(value), nullptr) << std::hex << value;
}

TEST(Words, TextKeys) {
  // The same key that a read outside the image gives, so the key alone cannot tell a zero word
  // from a read that was refused.
  EXPECT_STREQ(kZeroKey, "00 00 00 00");
  EXPECT_STREQ(kTextKeyParen, "20 29 20 00");
  EXPECT_STREQ(kTextKeyWd, "77 64 20 00");
  // Ties the numeric constants to the texts: for the key 20 29 20 00 the word must be 0x00202920.
  EXPECT_EQ(HexKeyOf(kTextWordParen), kTextKeyParen);
  EXPECT_EQ(HexKeyOf(kTextWordWd), kTextKeyWd);
  // As characters: blank, ')', blank, zero; and 'w', 'd', blank, zero.
  const CobImage paren = ImageWith(44, {' ', ')', ' ', 0});
  const CobImage wd = ImageWith(44, {'w', 'd', ' ', 0});
  EXPECT_EQ(HexKeyAt(paren, 44), kTextKeyParen);
  EXPECT_EQ(HexKeyAt(wd, 44), kTextKeyWd);
}

// The digits given to Hex are a least width: shorter numbers are filled with zeros and longer ones
// are never cut, so 0x100 at width 2 stays 100. Width 0 still writes one digit for zero.
TEST(Words, NumberFormats) {
  const struct {
    uint32_t value;
    int digits;
    const char* text;
  } hex[] = {
      {4, 8, "00000004"},
      {0xFFFFFFFFu, 8, "FFFFFFFF"},
      {0xabcdef, 8, "00ABCDEF"},
      {10, 2, "0A"},
      {0, 2, "00"},
      {0x100, 2, "100"},
      {0, 0, "0"},
      {0x2C, 8, "0000002C"},
      {0x80000000u, 2, "80000000"},
  };
  for (const auto& c : hex) EXPECT_EQ(Hex(c.value, c.digits), c.text);
  EXPECT_EQ(Decimal(1024), "1024");
  EXPECT_EQ(Decimal(-1), "-1");
  // The lowest value has no positive counterpart in 32 bits, so a formatter that first negated the
  // number in that width would overflow here.
  EXPECT_EQ(Decimal(INT32_MIN), "-2147483648");
  EXPECT_EQ(Decimal(0), "0");
}

}  // namespace
}  // namespace quorvel

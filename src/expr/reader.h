// The cursor of the expression reader: a byte offset moved a word at a time,
// with WordCounter kept in step.
#pragma once

#include <string>

#include "cob/translator.h"
#include "expr/operands.h"

namespace quorvel {

struct ExpressionReader {
  Translator& t;
  int64_t c;  // byte offset of the word the reader is on

  void Back() {
    c -= 4;
    t.State().WordCounter = Wrap32(static_cast<int64_t>(t.State().WordCounter) - 1);
  }
  void GiveBackTwo() {
    c += 8;
    t.State().WordCounter = Wrap32(static_cast<int64_t>(t.State().WordCounter) + 2);
  }
  int32_t Value() const { return t.Word(c); }
  int32_t Opcode() const { return t.Word(c); }
  std::string KeyHere() const { return t.Key(c); }

  // With the cursor on OP_RAND: the pair's text; the cursor ends on the first
  // bound's push word, four words down.
  std::string RandPair();
  // With the cursor on OP_GET_UNIT_VALUE: "GET " + the name; the cursor ends
  // on the number's push word, two words down.
  std::string UnitValueRead();
};

}  // namespace quorvel

// A script's code words cut into instructions: an opcode word and the inline
// operand words the opcode table gives it.
#pragma once

#include <cstdint>
#include <vector>

#include "cob/cob_file.h"

namespace quorvel::decompiler {

struct Instruction {
  int32_t at = 0;      // code-area index of the opcode word
  int32_t opcode = 0;  // the word itself
  int32_t size = 1;    // words, the inline operands included
  bool known = false;  // an opcode of the table, with all its inline operands inside the script
  int32_t operand[2] = {0, 0};
};

// The instructions of the words first..last (inclusive). A word that is no
// opcode, or an opcode whose operands run past `last`, is one unknown
// instruction of one word.
std::vector<Instruction> DecodeInstructions(const CobFile& file, int32_t first, int32_t last);

}  // namespace quorvel::decompiler

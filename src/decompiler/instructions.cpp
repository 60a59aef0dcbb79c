/*
 * Cuts the words in one pass, stepping by each instruction's size, so decoding resumes right after
 * a word it can't place.
 */
#include "decompiler/instructions.h"

#include "cob/words.h"

namespace quorvel::decompiler {

std::vector<Instruction> DecodeInstructions(const CobFile& file, int32_t first, int32_t last) {
  std::vector<Instruction> out;
  if (last < first) return out;
  out.reserve(static_cast<size_t>(last - first) / 2 + 1);
  // 64-bit, so stepping past a `last` near the int32_t limit can't overflow.
  for (int64_t i = first; i <= last;) {
    Instruction ins;
    ins.at = static_cast<int32_t>(i);
    ins.opcode = file.CodeWord(i);
    const OpcodeInfo* info = FindOpcode(ins.opcode);
    // With last = 10, two operands fit an opcode at 8 but not at 9.
    if (info != nullptr && i + info->inlineOperands <= last) {
      ins.known = true;
      ins.size = 1 + info->inlineOperands;
      for (int k = 0; k < info->inlineOperands; ++k) ins.operand[k] = file.CodeWord(i + 1 + k);
    }
    out.push_back(ins);
    i += ins.size;
  }
  return out;
}

}  // namespace quorvel::decompiler

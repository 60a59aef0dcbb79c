// Code words cut into instructions: an opcode word and the inline operand
// words the opcode table gives it. The one decoder of the code beside the
// line-by-line translation: the structured text, the round trip and the
// compare tool all read instructions through it.
#pragma once

#include <cstdint>
#include <vector>

#include "cob/words.h"

namespace quorvel {

struct Instruction {
  int32_t at = 0;                      // index of the opcode word
  int32_t opcode = 0;                  // the word itself
  int32_t size = 1;                    // words, the inline operands included
  const OpcodeFacts* facts = nullptr;  // the opcode's row; null for a word that is none
  bool known = false;                  // an opcode with all its inline operands before the end
  int32_t operand[2] = {0, 0};

  // A JUMP or JUMP_IF_FALSE, whose first operand is a code-word index.
  bool Jumps() const { return known && facts->role == OpcodeRole::Jump; }
};

// The instruction at index `at` of words read by `word(i)`, of which those
// below `end` belong to it. A word that is no opcode, or an opcode whose
// operands reach `end`, is an instruction of one word that is not known.
// DecodeAt into an instruction as it is made.
template <typename WordAt>
void DecodeInto(const WordAt& word, int64_t at, int64_t end, Instruction& ins) {
  ins.at = static_cast<int32_t>(at);
  ins.opcode = word(at);
  ins.facts = FactsOf(ins.opcode);
  if (ins.facts != nullptr && at + ins.facts->operands < end) {
    ins.known = true;
    ins.size = 1 + ins.facts->operands;
    for (int k = 0; k < ins.facts->operands; ++k) ins.operand[k] = word(at + 1 + k);
  }
}

template <typename WordAt>
Instruction DecodeAt(const WordAt& word, int64_t at, int64_t end) {
  Instruction ins;
  DecodeInto(word, at, end, ins);
  return ins;
}

// Every instruction of the words first..end-1, into `out`, whose room a
// caller decoding one range after another keeps. Each is decoded where it
// lies in `out`, not copied there.
template <typename WordAt>
void DecodeRange(const WordAt& word, int64_t first, int64_t end, std::vector<Instruction>& out) {
  out.clear();
  for (int64_t i = first; i < end;) {
    Instruction& ins = out.emplace_back();
    DecodeInto(word, i, end, ins);
    i += ins.size;
  }
}

// Every instruction of the words first..end-1.
template <typename WordAt>
std::vector<Instruction> DecodeRange(const WordAt& word, int64_t first, int64_t end) {
  std::vector<Instruction> out;
  if (end <= first) return out;
  out.reserve(static_cast<size_t>(end - first) / 2 + 1);
  DecodeRange(word, first, end, out);
  return out;
}

}  // namespace quorvel

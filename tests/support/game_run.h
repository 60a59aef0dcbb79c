// What the game runs from each script's entry, followed as the game follows
// it and nothing else: the oracle that the round trip's own comparison is
// checked against, in the tests and in the fuzzer. It is written apart from
// the round trip on purpose, as plainly as it can be, so that a fault of one
// shows as a disagreement with the other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "cob/cob_file.h"
#include "cob/instructions.h"

namespace quorvel::test {

// Every instruction the game can run from `entry` of `codeWords` loaded
// words, by its distance from there, with jump targets as distances too;
// {-1} stands for leaving the code.
template <typename WordAt>
std::map<int64_t, std::vector<int64_t>> Reached(const WordAt& word, int64_t codeWords, int64_t entry) {
  std::map<int64_t, std::vector<int64_t>> reached;
  std::vector<int64_t> todo{entry};
  while (!todo.empty()) {
    const int64_t at = todo.back();
    todo.pop_back();
    if (reached.count(at - entry) != 0) continue;
    if (at < 0 || at >= codeWords) {
      reached[at - entry] = {-1};
      continue;
    }
    const Instruction ins = DecodeAt(word, at, codeWords);
    std::vector<int64_t>& words = reached[at - entry];
    words.push_back(ins.opcode);
    for (int q = 0; q + 1 < ins.size; ++q) words.push_back(ins.Jumps() ? ins.operand[q] - entry : ins.operand[q]);
    if (!ins.known || ins.opcode == OP_RETURN) continue;
    if (ins.Jumps()) todo.push_back(ins.operand[0]);
    if (ins.opcode != OP_JUMP) todo.push_back(at + ins.size);
  }
  return reached;
}

// Whether the game runs the same code from every entry of the file and of
// the compiled parts: the header's count of code words loaded from the file,
// whatever lies there (tables included), and nothing past its end.
inline bool RunsAlike(const CobFile& file, const CobParts& compiled) {
  if (compiled.scripts.size() != static_cast<size_t>(file.ScriptCount())) return false;
  const int64_t fileCode = file.LoadedCodeWords();
  const auto fileWord = [&file](int64_t i) { return file.CodeWord(i); };
  const auto compiledWord = [&compiled](int64_t i) { return compiled.code[static_cast<size_t>(i)]; };
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) {
    const int64_t entry = compiled.scripts[static_cast<size_t>(k - 1)].codeIndex;
    if (Reached(fileWord, fileCode, file.ScriptCodeEntry(k)) !=
        Reached(compiledWord, static_cast<int64_t>(compiled.code.size()), entry))
      return false;
  }
  return true;
}

}  // namespace quorvel::test

// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing),
// and through the structured text and its round trip. A file whose round
// trip passes must compile to the code the game runs for each script,
// words between scripts that a jump reaches included: the check follows the
// jumps itself rather than trusting the comparison it checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "cob/instructions.h"
#include "cob/recorder.h"
#include "decompiler/structured_open.h"
#include "open/open_command.h"

namespace {

// Every instruction the game can run from `entry`, by its distance from
// there, jump targets as distances too; -1 stands for leaving the code.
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
    const quorvel::Instruction ins = quorvel::DecodeAt(word, at, codeWords);
    std::vector<int64_t>& words = reached[at - entry];
    words.push_back(ins.opcode);
    for (int q = 0; q + 1 < ins.size; ++q) words.push_back(ins.Jumps() ? ins.operand[q] - entry : ins.operand[q]);
    if (!ins.known || ins.opcode == quorvel::OP_RETURN) continue;
    if (ins.Jumps()) todo.push_back(ins.operand[0]);
    if (ins.opcode != quorvel::OP_JUMP) todo.push_back(at + ins.size);
  }
  return reached;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  const quorvel::OpenResult opened =
      quorvel::OpenCobBytes(recorder, lines, "/fuzz/unit.cob", std::vector<uint8_t>(data, data + size));
  if (!opened.file) return 0;
  // The structured text of the file the open command read, and the compiler on it.
  const quorvel::CobFile& file = *opened.file;
  const quorvel::decompiler::StructuredResult structured = quorvel::decompiler::OpenStructured(file);
  const quorvel::decompiler::RoundTrip& r = *structured.roundTrip;
  if (!r.Complete()) return 0;

  // The game loads the header's count of code words, whatever lies there
  // (tables included), and nothing past the file.
  const int64_t fileCode = std::clamp<int64_t>(
      file.CodeLength(), 0, std::max<int64_t>(0, (static_cast<int64_t>(file.FileLength()) - file.CodeStart() + 3) / 4));
  const auto fileWord = [&file](int64_t i) { return file.CodeWord(i); };
  const auto compiledWord = [&r](int64_t i) { return r.compiled.code[static_cast<size_t>(i)]; };
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) {
    const auto& compiled = r.compiled.scripts[static_cast<size_t>(k - 1)];
    if (Reached(fileWord, fileCode, file.ScriptCodeEntry(k)) !=
        Reached(compiledWord, static_cast<int64_t>(r.compiled.code.size()), compiled.codeIndex))
      __builtin_trap();
  }
  return 0;
}

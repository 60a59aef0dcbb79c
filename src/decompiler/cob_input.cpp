#include "decompiler/cob_input.h"

#include <algorithm>

#include "cob/recorder.h"
#include "cob/translator.h"

namespace quorvel::decompiler {

InputResult ReadCobInput(const std::vector<uint8_t>& bytes) {
  InputResult result;
  Recorder recorder;
  recorder.keepLog = false;
  Translator translator(recorder);
  const LoadResult load = translator.LoadCobBytes(bytes);
  if (load.outcome != OpenOutcome::Translated) {
    result.refusal = load.message;
    return result;
  }
  if (std::string problem = translator.CheckScriptTables(load.FileLength); !problem.empty()) {
    result.refusal = std::move(problem);
    return result;
  }
  translator.ReadScriptTables();
  result.accepted = true;

  const TranslatorState& s = translator.State();
  const CobHeader& h = s.Header;
  CobInput& in = result.input;
  const int64_t words = (static_cast<int64_t>(load.FileLength) - CodeAreaStart) / 4;
  in.code.resize(static_cast<size_t>(std::max<int64_t>(words, 0)));
  for (size_t i = 0; i < in.code.size(); ++i) in.code[i] = WordAt(s.Image, CodeAreaStart + 4 * static_cast<int64_t>(i));

  for (int32_t k = 1; k <= h.PieceCount; ++k) in.pieces.push_back(s.PieceNames[static_cast<size_t>(k)]);
  in.staticCount = std::max(h.StaticVarCount, 0);

  // A script's code runs from its table entry to the last RETURN word below
  // the next entry (below the script code table for the last script), as the
  // translation reads it; a RETURN word below its own start gives it none.
  const int64_t codeWords = static_cast<int64_t>(in.code.size());
  auto entry = [&](int32_t k) {
    return static_cast<int64_t>(WordAt(s.Image, static_cast<int64_t>(h.ScriptCodeTableOffset) + 4 * static_cast<int64_t>(k - 1)));
  };
  for (int32_t k = 1; k <= h.ScriptCount; ++k) {
    ScriptCode script;
    script.name = s.ScriptNames[static_cast<size_t>(k)];
    const int64_t first = entry(k);
    const int64_t tableWords = (static_cast<int64_t>(h.ScriptCodeTableOffset) - CodeAreaStart) / 4;
    const int64_t bound = std::clamp<int64_t>(k < h.ScriptCount ? entry(k + 1) : tableWords, 0, codeWords);
    int64_t last = -1;
    if (first >= 0 && first < bound) {
      const int64_t at = s.LastReturnAtOrBelow(CodeAreaStart + 4 * (bound - 1), CodeAreaStart + 4 * first);
      // The search keeps to the offsets of the script's own word grid.
      if (at >= 0) last = (at - CodeAreaStart) / 4;
    }
    script.first = static_cast<int32_t>(std::clamp<int64_t>(first, -1, codeWords));
    script.bound = static_cast<int32_t>(bound);
    script.last = last >= 0 ? static_cast<int32_t>(last) : script.first - 1;
    in.scripts.push_back(std::move(script));
  }
  return result;
}

}  // namespace quorvel::decompiler

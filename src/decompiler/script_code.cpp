#include "decompiler/script_code.h"

#include <algorithm>

namespace quorvel::decompiler {

std::vector<ScriptCode> ScriptCodes(const CobFile& file) {
  std::vector<ScriptCode> scripts;
  const int64_t start = file.CodeStart();
  const int64_t words = std::max<int64_t>((static_cast<int64_t>(file.FileLength()) - start) / 4, 0);
  const int64_t tableWords = (static_cast<int64_t>(file.Header().ScriptCodeTableOffset) - start) / 4;
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) {
    ScriptCode script;
    script.name = file.ScriptName(k);
    script.number = k - 1;
    const int64_t first = file.ScriptCodeEntry(k);
    const int64_t bound = std::clamp<int64_t>(k < file.ScriptCount() ? file.ScriptCodeEntry(k + 1) : tableWords, 0, words);
    int64_t last = -1;
    if (first >= 0 && first < bound) {
      const int64_t at = file.LastReturnAtOrBelow(start + 4 * (bound - 1), start + 4 * first);
      if (at >= 0) last = (at - start) / 4;
    }
    script.first = static_cast<int32_t>(std::clamp<int64_t>(first, -1, words));
    script.bound = static_cast<int32_t>(bound);
    script.last = last >= 0 ? static_cast<int32_t>(last) : script.first - 1;
    scripts.push_back(std::move(script));
  }
  return scripts;
}

}  // namespace quorvel::decompiler

#include "decompiler/script_code.h"

#include <algorithm>

namespace quorvel::decompiler {

std::vector<ScriptCode> ScriptCodes(const CobFile& file) {
  std::vector<ScriptCode> scripts;
  const int64_t start = file.CodeStart();
  const int64_t words = std::max<int64_t>((static_cast<int64_t>(file.FileLength()) - start) / 4, 0);
  const int64_t tableWords = (static_cast<int64_t>(file.Header().ScriptCodeTableOffset) - start) / 4;
  std::vector<int64_t> entries;
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) entries.push_back(file.ScriptCodeEntry(k));
  std::vector<int64_t> sorted = entries;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) {
    ScriptCode script;
    script.name = file.ScriptName(k);
    script.number = k - 1;
    const int64_t first = entries[static_cast<size_t>(k - 1)];
    const auto above = std::upper_bound(sorted.begin(), sorted.end(), first);
    // A script whose entry is the next one's has no words, as compilers lay
    // out an empty script.
    const int64_t nextInTable = k < file.ScriptCount() ? entries[static_cast<size_t>(k)] : tableWords;
    const int64_t next = nextInTable == first ? first : above != sorted.end() ? *above : tableWords;
    const int64_t bound = std::clamp<int64_t>(next, 0, words);
    script.followedInOrder = next == nextInTable;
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
  // Scripts of one entry after the first of them with words share its
  // code: found in one sort of the table's order by entry, not by a search
  // of the scripts before each, for files of a hundred thousand scripts.
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return scripts;
  std::vector<int32_t> byEntry(scripts.size());
  for (size_t k = 0; k < scripts.size(); ++k) byEntry[k] = static_cast<int32_t>(k);
  std::stable_sort(byEntry.begin(), byEntry.end(), [&](int32_t a, int32_t b) {
    return scripts[static_cast<size_t>(a)].first < scripts[static_cast<size_t>(b)].first;
  });
  for (size_t i = 0; i < byEntry.size();) {
    size_t j = i;
    bool withCode = false;
    for (; j < byEntry.size() &&
           scripts[static_cast<size_t>(byEntry[j])].first == scripts[static_cast<size_t>(byEntry[i])].first;
         ++j) {
      ScriptCode& script = scripts[static_cast<size_t>(byEntry[j])];
      script.sharesCode = withCode;
      withCode |= script.last >= script.first;
    }
    i = j;
  }
  return scripts;
}

}  // namespace quorvel::decompiler

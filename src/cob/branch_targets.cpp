// The targets of every JUMP_IF_FALSE word, in ascending order, so that the
// backward walk knows where blocks end before it reaches their last word.
#include <algorithm>
#include <utility>

#include "cob/translator.h"

namespace quorvel {

void Translator::CollectBranchTargets(int32_t fileLength) {
  std::vector<int32_t>& targets = state_.BranchTargets;
  targets.clear();
  int32_t count = 0;
  for (int64_t offset = state_.CodeStart; offset < fileLength; offset += 4) {
    if (Word(offset) != OP_JUMP_IF_FALSE) continue;
    offset += 4;  // the target word is never tested itself
    targets.push_back(Word(offset));
    // One exchange keeps the last entry the greatest so far.
    if (count > 0 && targets[count - 1] > targets[count]) std::swap(targets[count - 1], targets[count]);
    ++count;
  }

  // Ascending order of all entries but the last, which is already the
  // greatest. Repeated exchange passes give exactly this order (equal targets
  // cannot be told apart), but take quadratic time on a file full of
  // descending targets; the library sort does not.
  if (count >= 3) std::sort(targets.begin(), targets.begin() + (count - 1));
  state_.BranchCount = count;
  state_.BranchCursor = count - 1;
}

}  // namespace quorvel

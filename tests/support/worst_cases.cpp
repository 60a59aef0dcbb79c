/*
 * Each builder writes a listing in a loop and has BuildCob assemble it, so the size of the file
 * follows from the one number passed in. WorstCaseCob measures an empty nest first and derives its
 * depth from that.
 */
#include "support/worst_cases.h"

#include <string>

#include "cob/words.h"
#include "support/cob_assembler.h"

namespace quorvel::test {

std::vector<uint8_t> NestedBlocksCob(int depth) {
  std::string listing = "script Deep\n";
  for (int i = 0; i < depth; ++i) listing += "push_local 0\nJUMP_IF_FALSE @end\n";
  listing += "@end:\npush_const 0\nRETURN\n";
  return BuildCob(listing, {"base"}, 1);
}

std::vector<uint8_t> DescendingTargetsCob(int count) {
  std::string listing = "script Down\n";
  // Each jump is two words, so the targets start just past the last jump and go down by one: a
  // count of 3 gives 6, 5, 4.
  for (int i = 0; i < count; ++i) listing += "JUMP_IF_FALSE " + std::to_string(2 * count - i) + "\n";
  listing += "push_const 0\nRETURN\n";
  return BuildCob(listing);
}

std::vector<uint8_t> LongOperatorChainCob(int length) {
  std::string listing = "script Sum\npush_local 0\n";
  for (int i = 0; i < length; ++i) listing += "push_local 1\nADD\n";
  listing += "POP_LOCAL 2\npush_const 0\nRETURN\n";
  return BuildCob(listing);
}

std::vector<uint8_t> ManyScriptsCob(int count) {
  std::string listing;
  for (int i = 0; i < count; ++i) listing += "script S" + std::to_string(i) + "\nSHOW 0\npush_const 0\nRETURN\n";
  return BuildCob(listing, {"base"});
}

std::vector<uint8_t> WorstCaseCob() {
  // Each level is four words: push_local and its operand, the jump and its target.
  constexpr size_t kLevelBytes = 16;
  // The size at depth 0 covers header, tables and the closing RETURN; the division rounds down, so
  // the file never exceeds the limit.
  const size_t base = NestedBlocksCob(0).size();
  return NestedBlocksCob(static_cast<int>((static_cast<size_t>(kCobImageSize) - base) / kLevelBytes));
}

}  // namespace quorvel::test

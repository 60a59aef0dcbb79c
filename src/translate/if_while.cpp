// IF and WHILE heads: the JUMP_IF_FALSE word after a condition opens a block
// whose closing brace the walk has already inserted.
#include "translate/expression.h"
#include "translate/forms.h"

namespace quorvel {

// Layout: the condition, [NOT], W = JUMP_IF_FALSE, W+1 = the target.
Step TranslateJumpIfFalse(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const int32_t target = walk.Word(w + 4);
  // A loop ends with a JUMP back, two words below the jump's target word; a
  // target outside the image reads 0 there, so the block is taken for an IF.
  const int64_t jumpAt = walk.file.CodeStart() + 4 * static_cast<int64_t>(target) - 8;
  std::string head = walk.Word(jumpAt) == OP_JUMP ? "WHILE (" : "IF (";

  walk.cursor.Down(1);
  if (walk.Word(w - 4) == OP_NOT) {
    head += "!";
    walk.cursor.Down(1);
  }
  const std::string condition = RebuildExpression(walk.file, walk.cursor);
  walk.Insert("{");
  if (!walk.indent.empty()) walk.indent.pop_back();
  walk.Insert(head + condition + ")");
  return Step::Translated;
}

}  // namespace quorvel

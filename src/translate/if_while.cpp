// IF and WHILE heads: the JUMP_IF_FALSE word after a condition opens a block
// whose closing brace the walk has already inserted.
#include "translate/forms.h"

namespace quorvel {

bool TranslateJumpIfFalse(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  const int32_t target = t.Word(w + 4);
  // A loop ends with a JUMP back, two words below the jump's target word; a
  // target outside the image reads 0 there, so the block is taken for an IF.
  const int64_t jumpAt = s.CodeStart + 4 * static_cast<int64_t>(target) - 8;
  std::string head = t.Word(jumpAt) == OP_JUMP ? "WHILE (" : "IF (";

  CountDown(s, 1);
  int64_t last = w - 4;
  if (t.Word(w - 4) == OP_NOT) {
    head += "!";
    CountDown(s, 1);
    last = w - 8;
  }
  const std::string condition = t.RebuildExpression(Wrap32(last));
  InsertLine(t, "{");
  if (!s.Indent.empty()) s.Indent.pop_back();
  InsertLine(t, head + condition + ")");
  return true;
}

}  // namespace quorvel

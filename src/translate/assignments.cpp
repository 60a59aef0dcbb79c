// Assignments: a value pushed, then popped into a local or static variable.
#include "translate/expression.h"
#include "translate/forms.h"

namespace quorvel {

namespace {

// The one negated shape both pops read themselves: W-3 a push word, W-2 its
// value, W-1 NOT. The cursor, on W-1, ends below the push. False when the
// push is no local or static one.
bool NegatedPush(Walk& walk, int64_t w, std::string* text) {
  const int32_t push = walk.Word(w - 12);
  const std::optional<std::string> operand = VariableText(walk.file, push, walk.Word(w - 8));
  const bool fits = operand.has_value();
  *text = fits ? " !" + *operand : Mark(marks::kNegated, push);
  walk.cursor.Down(3);
  return fits;
}

}  // namespace

// Layout: the value, W = POP_LOCAL, W+1 = the local's number.
Step TranslatePopLocal(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  std::string text = LocalName(walk.Word(w + 4)) + " = ";
  walk.cursor.Down(1);
  bool fits = true;
  if (walk.Word(w - 4) != OP_NOT) {
    text += RebuildExpression(walk.file, walk.cursor);
  } else {
    std::string negated;
    fits = NegatedPush(walk, w, &negated);
    text += negated;
  }
  walk.Insert(text + ";");
  return Fitted(fits);
}

// Layout: the value, W = POP_STATIC, W+1 = the static variable's number.
Step TranslatePopStatic(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const std::string text = Slot(walk.file.StaticVarNames(), walk.Word(w + 4)) + " = ";
  walk.cursor.Down(1);

  // A single push is printed here, without the blank the rebuilder adds.
  if (const std::optional<std::string> single = PushText(walk.file, walk.Word(w - 8), walk.Word(w - 4))) {
    walk.Insert(text + *single + ";");
    walk.cursor.Down(2);
    return Step::Translated;
  }

  bool fits = true;
  std::string value;
  if (walk.Word(w - 4) == OP_NOT)
    fits = NegatedPush(walk, w, &value);
  else
    value = RebuildExpression(walk.file, walk.cursor);
  walk.Insert(text + value + ";");
  return Fitted(fits);
}

}  // namespace quorvel

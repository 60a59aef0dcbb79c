// Assignments: a value pushed, then popped into a local or static variable.
#include "translate/forms.h"

namespace quorvel {

namespace {

// The one negated shape both pops read themselves: push, NOT, pop.
// False when the word below the value is no local or static push.
bool NegatedPush(Translator& t, int64_t w, std::string* text) {
  const TranslatorState& s = t.State();
  std::string operand;
  if (VariableText(s, t.Word(w - 12), t.Word(w - 8), &operand)) {
    *text = " !" + operand;
    return true;
  }
  *text = " ! ERR " + t.Key(w - 12);
  return false;
}

}  // namespace

bool TranslatePopLocal(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  std::string text = LocalName(t.Word(w + 4)) + " = ";
  CountDown(s, 1);
  bool result = true;
  if (t.Word(w - 4) != OP_NOT) {
    text += t.RebuildExpression(Wrap32(w - 4));
  } else {
    std::string negated;
    result = NegatedPush(t, w, &negated);
    text += negated;
    s.WalkCursor = Wrap32(w - 16);
    CountDown(s, 3);
  }
  InsertLine(t, text + ";");
  return result;
}

bool TranslatePopStatic(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  const std::string text = Slot(s.StaticVarNames, t.Word(w + 4)) + " = ";
  const int32_t v = t.Word(w - 4);
  CountDown(s, 2);

  // A single push is printed here, without the blank the rebuilder adds.
  std::string single;
  if (PushText(s, t.Word(w - 8), v, &single)) {
    InsertLine(t, text + single + ";");
    s.WalkCursor = Wrap32(w - 12);
    CountDown(s, 1);
    return true;
  }

  CountDown(s, -1);
  bool result = true;
  std::string value;
  if (t.Word(w - 4) == OP_NOT) {
    result = NegatedPush(t, w, &value);
    s.WalkCursor = Wrap32(w - 16);
    CountDown(s, 3);
  } else {
    value = t.RebuildExpression(Wrap32(w - 4));
  }
  InsertLine(t, text + value + ";");
  return result;
}

}  // namespace quorvel

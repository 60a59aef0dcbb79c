// Function values: the RAND pair, the GET_UNIT_VALUE read and the GET frame,
// each a fixed frame of pushes below its opcode word.
#include "expr/reader.h"

namespace quorvel {

std::string ExpressionReader::RandPair() {
  const TranslatorState& s = t.State();
  Back();
  int32_t v = Value();
  Back();
  std::string operand;
  std::string text = PushText(s, Opcode(), v, &operand) ? operand + ") " : " ERR RAND => " + KeyHere();
  Back();
  v = Value();
  Back();
  if (PushText(s, Opcode(), v, &operand))
    text = "RAND (" + operand + "," + text;
  else
    text = " ERR RAND => " + KeyHere();
  return text;
}

std::string ExpressionReader::UnitValueRead() {
  // From the OP_GET_UNIT_VALUE word: the number below it, then its push word.
  const std::string text = "GET " + Slot(t.State().UnitValueNames, t.Word(c - 4));
  Back();
  Back();
  return text;
}

std::string Translator::ReadGetFrame(int32_t g) {
  TranslatorState& s = state_;
  const int64_t at = g;
  const int32_t function = Word(at - 36);
  s.WalkCursor = Wrap32(at - 40);
  s.WordCounter = Wrap32(static_cast<int64_t>(s.WordCounter) - 10);
  s.OperandValue = function;

  // A constant argument names a piece.
  auto argument = [&](int k, std::string* text) {
    const int32_t v = Word(at - 36 + 8 * k);
    const int32_t push = Word(at - 40 + 8 * k);
    s.OperandValue = v;
    if (push == OP_PUSH_CONSTANT)
      *text = Slot(s.PieceNames, static_cast<int64_t>(v) + 1);
    else if (push == OP_PUSH_LOCAL)
      *text = LocalName(v);
    else if (push == OP_PUSH_STATIC)
      *text = Slot(s.StaticVarNames, v);
    else
      *text = " ERR => " + Key(at - 40 + 8 * k);
    return v;
  };

  std::string frame = Slot(s.UnitValueNames, function) + "(";
  std::string text;
  argument(1, &text);
  frame += text;
  for (int k = 2; k <= 4; ++k) {
    const int32_t v = Word(at - 36 + 8 * k);
    s.OperandValue = v;
    if (v == 0) break;
    if (v < 0) continue;
    argument(k, &text);
    frame += "," + text;
  }
  return frame + ")";
}

}  // namespace quorvel

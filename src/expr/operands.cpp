/*
 * Turns a push opcode and its operand into source text: constants become decimals, locals and
 * statics become names, and any other opcode returns false with the text untouched.
 */
#include "expr/operands.h"

namespace quorvel {

bool PushText(const TranslatorState& s, int32_t pushWord, int32_t v, std::string* text) {
  if (pushWord == OP_PUSH_CONSTANT) {
    *text = Decimal(v);
    return true;
  }
  return VariableText(s, pushWord, v, text);
}

bool VariableText(const TranslatorState& s, int32_t pushWord, int32_t v, std::string* text) {
  if (pushWord == OP_PUSH_LOCAL) {
    *text = LocalName(v);
    return true;
  }
  if (pushWord == OP_PUSH_STATIC) {
    *text = Slot(s.StaticVarNames, v);
    return true;
  }
  return false;
}

}  // namespace quorvel

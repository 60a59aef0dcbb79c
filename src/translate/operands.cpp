#include "translate/operands.h"

namespace quorvel {

bool PushText(const CobFile& file, int32_t pushWord, int32_t v, std::string* text) {
  if (pushWord == OP_PUSH_CONSTANT) {
    *text = Decimal(v);
    return true;
  }
  return VariableText(file, pushWord, v, text);
}

bool VariableText(const CobFile& file, int32_t pushWord, int32_t v, std::string* text) {
  if (pushWord == OP_PUSH_LOCAL) {
    *text = LocalName(v);
    return true;
  }
  if (pushWord == OP_PUSH_STATIC) {
    *text = Slot(file.StaticVarNames(), v);
    return true;
  }
  return false;
}

}  // namespace quorvel

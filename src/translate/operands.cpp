/*
 * Renders a pushed value by its push opcode: constant 10 gives "10", local 10 "var0A".
 */
#include "translate/operands.h"

namespace quorvel {

std::optional<std::string> PushText(const CobFile& file, int32_t pushWord, int32_t v) {
  if (pushWord == OP_PUSH_CONSTANT) return Decimal(v);
  return VariableText(file, pushWord, v);
}

std::optional<std::string> VariableText(const CobFile& file, int32_t pushWord, int32_t v) {
  if (pushWord == OP_PUSH_LOCAL) return LocalName(v);
  // Used unshifted, unlike piece and script numbers, which get + 1.
  if (pushWord == OP_PUSH_STATIC) return Slot(file.StaticVarNames(), v);
  return std::nullopt;
}

}  // namespace quorvel

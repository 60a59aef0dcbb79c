// Texts of pushed operands, shared by the statement forms and the
// expression reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cob/cob_file.h"

namespace quorvel {

// "var" + the number in upper-case hexadecimal, at least two digits.
inline std::string LocalName(int32_t number) { return "var" + Hex(static_cast<uint32_t>(number), 2); }

inline bool IsPushOpcode(int32_t word) {
  return word == OP_PUSH_CONSTANT || word == OP_PUSH_LOCAL || word == OP_PUSH_STATIC;
}

// Text of a pushed value v whose push opcode word is `pushWord`: a constant in
// signed decimal, a local as "varNN", a static by its name. None when the
// word is no push opcode.
[[nodiscard]] std::optional<std::string> PushText(const CobFile& file, int32_t pushWord, int32_t v);

// Like PushText for a local or static push only (constants are rendered by
// each form in its own way).
[[nodiscard]] std::optional<std::string> VariableText(const CobFile& file, int32_t pushWord, int32_t v);

}  // namespace quorvel

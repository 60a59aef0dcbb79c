// The binary operators of BOS: spelling, precedence, grouping and code word,
// in one table that the parser reads and a printer of BOS text can read too,
// so that the two never disagree about where parentheses are needed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "cob/words.h"
#include "compiler/dialect.h"

namespace quorvel::compiler {

// The engine's remainder, which the translation's word table does not
// know: a / b leaves a % b.
inline constexpr int32_t kOpMod = OP_MOD;

enum class Grouping : uint8_t {
  Left,   // a - b - c is (a - b) - c
  Right,  // a && b && c is a && (b && c)
};

struct BinaryOperator {
  std::string_view spelling;  // "&&"
  std::string_view word;      // its keyword, lower case ("and"), or ""
  int precedence;             // higher binds tighter; all above 0
  Grouping grouping;
  int32_t opcode;
};

// Prefix operators (!, NOT, unary minus) bind tighter than every binary one.
inline constexpr int kPrefixPrecedence = 100;

// The operators as a dialect reads them: C's levels, "&&" grouped from the
// right as the shipped files group it; with LogicGrouping::Right, "||",
// "^^" and "&&" share one level grouped from the right.
std::span<const BinaryOperator> BinaryOperators(LogicGrouping logic);

// The operator of a code word (OP_ADD), or null.
const BinaryOperator* FindBinaryOperator(int32_t opcode, LogicGrouping logic);

// Whether `inner`, an operand of `outer`, needs parentheses: on the left
// when it binds looser, or equally with right grouping; on the right when it
// binds looser, or equally with left grouping.
bool NeedsParentheses(const BinaryOperator& outer, const BinaryOperator& inner, bool rightOperand);

}  // namespace quorvel::compiler

#include "compiler/operators.h"

#include "cob/words.h"
#include "compiler/lexer.h"

namespace quorvel::compiler {

namespace {

constexpr BinaryOperator kCOperators[] = {
    {"||", "or", 1, Grouping::Left, OP_OR},
    {"^^", "", 2, Grouping::Left, OP_XOR},
    // The shipped files group AND from the right: a AND b AND c is
    // a, b, c, AND, AND.
    {"&&", "and", 3, Grouping::Right, OP_AND},
    {"|", "", 4, Grouping::Left, OP_BITWISE_OR},
    {"^", "", 5, Grouping::Left, OP_BITWISE_XOR},
    {"&", "", 6, Grouping::Left, OP_BITWISE_AND},
    {"==", "", 7, Grouping::Left, OP_EQUAL},
    {"!=", "", 7, Grouping::Left, OP_NOT_EQUAL},
    {"<", "", 8, Grouping::Left, OP_LESS},
    {"<=", "", 8, Grouping::Left, OP_LESS_EQUAL},
    {">", "", 8, Grouping::Left, OP_GREATER},
    {">=", "", 8, Grouping::Left, OP_GREATER_EQUAL},
    {"+", "", 9, Grouping::Left, OP_ADD},
    {"-", "", 9, Grouping::Left, OP_SUB},
    {"*", "", 10, Grouping::Left, OP_MUL},
    {"/", "", 10, Grouping::Left, OP_DIV},
    {"%", "", 10, Grouping::Left, kOpMod},
};

// The parser finds an operator's word among the identifiers that spell a
// reserved word of three bytes at most.
static_assert(
    [] {
      for (const BinaryOperator& op : kCOperators) {
        const uint8_t word = FindWord(op.word);
        if (!op.word.empty() && (word == 0 || word > kReservedWords || op.word.size() > 3)) return false;
      }
      return true;
    }(),
    "an operator's word is a reserved word of kWords, of three bytes at most");

// The same with the logical operators on one level: grouped from the right,
// "h < -1 || h > 1 || h > -2 && h < 2" is ... AND OR OR in such files; from
// the left, "a || b && c" is a, b, OR, c, AND.
constexpr auto LogicOnOneLevel(Grouping grouping) {
  auto ops = std::to_array(kCOperators);
  for (BinaryOperator& op : ops) {
    if (op.opcode == OP_OR || op.opcode == OP_XOR || op.opcode == OP_AND) {
      op.precedence = 1;
      op.grouping = grouping;
    }
  }
  return ops;
}
constexpr auto kRightLogicOperators = LogicOnOneLevel(Grouping::Right);
constexpr auto kLeftLogicOperators = LogicOnOneLevel(Grouping::Left);

}  // namespace

std::span<const BinaryOperator> BinaryOperators(LogicGrouping logic) {
  if (logic == LogicGrouping::Right) return kRightLogicOperators;
  if (logic == LogicGrouping::Left) return kLeftLogicOperators;
  return kCOperators;
}

const BinaryOperator* FindBinaryOperator(int32_t opcode, LogicGrouping logic) {
  for (const BinaryOperator& op : BinaryOperators(logic))
    if (op.opcode == opcode) return &op;
  return nullptr;
}

bool NeedsParentheses(const BinaryOperator& outer, const BinaryOperator& inner, bool rightOperand) {
  if (inner.precedence != outer.precedence) return inner.precedence < outer.precedence;
  return rightOperand ? outer.grouping == Grouping::Left : outer.grouping == Grouping::Right;
}

}  // namespace quorvel::compiler

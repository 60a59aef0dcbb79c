// The statements and expressions recovered from a script's code. Nodes live
// in flat vectors of the Tree and refer to each other by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::decompiler {

enum class ExprKind : uint8_t {
  Constant,   // value
  Local,      // value: the local's slot
  Static,     // value: the static variable's number
  Not,        // kids: the operand
  Binary,     // opcode; kids: left, right
  Rand,       // kids: the two bounds
  UnitValue,  // kids: the unit-value number (get NAME)
  Get,        // kids: the function number and four arguments (get NAME(...))
};

struct Expr {
  ExprKind kind = ExprKind::Constant;
  int32_t opcode = 0;
  int32_t value = 0;
  int32_t firstKid = 0;  // index into Tree::kids
  int32_t depth = 1;     // nodes on the longest path down, itself included (a get counts two)
};

// A run of statements: indices into Tree::items.
struct Block {
  int32_t first = 0;
  int32_t count = 0;
};

enum class StmtKind : uint8_t {
  Command,     // opcode with its inline operands and its stack values
  Assign,      // POP_LOCAL or POP_STATIC; operand[0] the variable
  Call,        // START_SCRIPT or CALL_SCRIPT; operand[0] the script, values its arguments
  Return,      // values[0] the returned value
  BareReturn,  // `return;`, laid out as a local creation and a RETURN word
  Var,         // operand[0] the first slot, operand[1] how many
  If,          // values[0] the condition; body, and elseBody when hasElse
  While,       // values[0] the condition; body
  Unreadable,  // words that no statement gives back; note says why
};

struct Stmt {
  StmtKind kind = StmtKind::Command;
  bool hasElse = false;
  int32_t opcode = 0;
  int32_t at = 0;   // code-area index of the statement's first word
  int32_t end = 0;  // one past its last word
  int32_t operand[2] = {0, 0};
  int32_t firstValue = 0;  // values taken from the stack, in push order: Tree::kids
  int32_t valueCount = 0;
  Block body, elseBody;
  int32_t note = -1;  // Tree::notes
};

struct Tree {
  std::vector<Expr> exprs;
  std::vector<int32_t> kids;  // children of expressions and values of statements
  std::vector<Stmt> stmts;
  std::vector<int32_t> items;  // the statements of the blocks, block by block
  std::vector<std::string> notes;

  const Expr& Kid(const Expr& e, int k) const {
    return exprs[static_cast<size_t>(kids[static_cast<size_t>(e.firstKid + k)])];
  }
  int32_t Value(const Stmt& s, int k) const { return kids[static_cast<size_t>(s.firstValue + k)]; }
  const Stmt& Item(const Block& b, int k) const {
    return stmts[static_cast<size_t>(items[static_cast<size_t>(b.first + k)])];
  }
};

}  // namespace quorvel::decompiler

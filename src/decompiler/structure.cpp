#include "decompiler/structure.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cob/words.h"
#include "decompiler/instructions.h"

namespace quorvel::decompiler {

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

// "1 value", "2 values".
std::string Values(size_t n) { return Num(static_cast<int64_t>(n)) + (n == 1 ? " value" : " values"); }

// The stack values a command takes, and which inline operands name a piece
// and an axis. Opcodes not listed here are no commands.
struct CommandShape {
  int32_t opcode;
  int values;
  bool piece, axis;
};

constexpr CommandShape kCommands[] = {
    {OP_MOVE, 2, true, true},       {OP_TURN, 2, true, true},       {OP_SPIN, 2, true, true},
    {OP_STOP_SPIN, 1, true, true},  {OP_SHOW, 0, true, false},      {OP_HIDE, 0, true, false},
    {OP_CACHE, 0, true, false},     {OP_DONT_CACHE, 0, true, false}, {OP_MOVE_NOW, 1, true, true},
    {OP_TURN_NOW, 1, true, true},   {OP_SHADE, 0, true, false},     {OP_DONT_SHADE, 0, true, false},
    {OP_EMIT_SFX, 1, true, false},  {OP_WAIT_FOR_TURN, 0, true, true}, {OP_WAIT_FOR_MOVE, 0, true, true},
    {OP_SLEEP, 1, false, false},    {OP_SIGNAL, 1, false, false},   {OP_SET_SIGNAL_MASK, 1, false, false},
    {OP_EXPLODE, 1, true, false},   {OP_SET, 2, false, false},      {OP_ATTACH_UNIT, 3, false, false},
    {OP_DROP_UNIT, 1, false, false},
};

const CommandShape* FindCommand(int32_t opcode) {
  for (const CommandShape& c : kCommands)
    if (c.opcode == opcode) return &c;
  return nullptr;
}

bool IsBinary(int32_t opcode) {
  switch (opcode) {
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
    case OP_BITWISE_AND: case OP_BITWISE_OR: case OP_BITWISE_XOR:
    case OP_LESS: case OP_LESS_EQUAL: case OP_GREATER: case OP_GREATER_EQUAL:
    case OP_EQUAL: case OP_NOT_EQUAL: case OP_AND: case OP_OR: case OP_XOR:
      return true;
    default:
      return false;
  }
}

class Recovery {
 public:
  Recovery(const CobFile& file, const ScriptCode& script, Tree& tree) : file_(file), script_(script), tree_(tree) {}

  ScriptStructure Run() {
    ScriptStructure out;
    const int32_t first = script_.first, last = script_.last;
    if (last < first) {
      // A script of no words at all is an empty one, as some compilers lay
      // it out; words without a RETURN word have no statement.
      if (script_.bound == first) return out;
      std::vector<int32_t> items;
      Unreadable(items, first, std::max(first, script_.bound),
                 "the script has no RETURN word of its own below the next script");
      out.body = Store(items);
      out.readable = false;
      return out;
    }
    ins_ = DecodeInstructions(file_, first, last);
    indexAt_.assign(static_cast<size_t>(last - first) + 2, -1);
    lastJif_.assign(indexAt_.size(), -1);
    for (size_t i = 0; i < ins_.size(); ++i) indexAt_[static_cast<size_t>(ins_[i].at - first)] = static_cast<int32_t>(i);
    indexAt_.back() = static_cast<int32_t>(ins_.size());
    for (const Instruction& x : ins_)
      if (x.known && x.opcode == OP_JUMP_IF_FALSE && Inside(x.operand[0])) lastJif_[Slot(x.operand[0])] = x.at;

    // The compiler ends a script with a return of 0 unless the code laid
    // out so far ends in a RETURN word; the text leaves that return out. It
    // is that return when the words before it end in no RETURN word (before
    // the first script there are none; before any other, the one before
    // ends in one) and no jump leads into or past it (then it is the last
    // statement of a block).
    int32_t end = last + 1;
    const int32_t tail = Index(last - 2);
    const bool afterReturn = tail == 0 ? script_.number > 0 : Is(tail - 1, OP_RETURN);
    if (tail >= 0 && Is(tail, OP_PUSH_CONSTANT) && ins_[static_cast<size_t>(tail)].operand[0] == 0 &&
        Is(Index(last), OP_RETURN) && !afterReturn &&
        std::none_of(ins_.begin(), ins_.end(), [&](const Instruction& x) {
          return x.known && (x.opcode == OP_JUMP_IF_FALSE || x.opcode == OP_JUMP) && x.operand[0] > last - 2 &&
                 x.operand[0] <= last + 1;
        }))
      end = last - 2;

    size_t j = 0;
    out.body = ParseBlock(j, end, 0);
    if (out.body.count > 0) {
      const Stmt& head = tree_.Item(out.body, 0);
      if (head.kind == StmtKind::Var && head.at == first) out.leadingLocals = head.operand[1];
    }
    out.readable = readable_;
    return out;
  }

 private:
  bool Inside(int64_t word) const { return word >= script_.first && word <= static_cast<int64_t>(script_.last) + 1; }
  size_t Slot(int64_t word) const { return static_cast<size_t>(word - script_.first); }
  // The instruction that begins at `word` (ins_.size() for the word after the
  // script's RETURN), or -1.
  int32_t Index(int64_t word) const { return Inside(word) ? indexAt_[Slot(word)] : -1; }
  bool Is(int32_t index, int32_t opcode) const {
    return index >= 0 && static_cast<size_t>(index) < ins_.size() && ins_[static_cast<size_t>(index)].known &&
           ins_[static_cast<size_t>(index)].opcode == opcode;
  }

  Block Store(const std::vector<int32_t>& items) {
    Block b{static_cast<int32_t>(tree_.items.size()), static_cast<int32_t>(items.size())};
    tree_.items.insert(tree_.items.end(), items.begin(), items.end());
    return b;
  }

  int32_t AddStmt(std::vector<int32_t>& items, Stmt s) {
    tree_.stmts.push_back(std::move(s));
    items.push_back(static_cast<int32_t>(tree_.stmts.size()) - 1);
    return items.back();
  }

  // Words from..to-1 that no statement gives back; runs that follow each
  // other become one, with the first reason.
  void Unreadable(std::vector<int32_t>& items, int32_t from, int32_t to, std::string why) {
    readable_ = false;
    if (!items.empty()) {
      Stmt& previous = tree_.stmts[static_cast<size_t>(items.back())];
      if (previous.kind == StmtKind::Unreadable && previous.end == from) {
        previous.end = to;
        return;
      }
    }
    Stmt s;
    s.kind = StmtKind::Unreadable;
    s.at = from;
    s.end = to;
    tree_.notes.push_back(std::move(why));
    s.note = static_cast<int32_t>(tree_.notes.size()) - 1;
    AddStmt(items, std::move(s));
  }

  int32_t MakeExpr(ExprKind kind, int32_t opcode, int32_t value, std::vector<int32_t>& stack, int kidCount) {
    Expr e;
    e.kind = kind;
    e.opcode = opcode;
    e.value = value;
    e.firstKid = static_cast<int32_t>(tree_.kids.size());
    int32_t depth = 0;
    for (size_t k = stack.size() - static_cast<size_t>(kidCount); k < stack.size(); ++k) {
      tree_.kids.push_back(stack[k]);
      depth = std::max(depth, tree_.exprs[static_cast<size_t>(stack[k])].depth);
    }
    stack.resize(stack.size() - static_cast<size_t>(kidCount));
    e.depth = depth + 1;
    tree_.exprs.push_back(e);
    stack.push_back(static_cast<int32_t>(tree_.exprs.size()) - 1);
    return e.depth;
  }

  // Moves the stack's values into a statement, in push order.
  void TakeValues(Stmt& s, std::vector<int32_t>& stack) {
    s.firstValue = static_cast<int32_t>(tree_.kids.size());
    s.valueCount = static_cast<int32_t>(stack.size());
    tree_.kids.insert(tree_.kids.end(), stack.begin(), stack.end());
    stack.clear();
  }

  // Why a variable or table reference cannot be named; empty when it can.
  std::string CheckLocal(int32_t n) const {
    return n >= 0 && n < localCount_ ? "" : "local variable " + Num(n) + " is used before it is made";
  }
  std::string CheckStatic(int32_t n) const {
    return n >= 0 && n < file_.StaticVarCount() ? "" : "static variable " + Num(n) + " is not declared";
  }
  std::string CheckPieceAxis(const Instruction& x, const CommandShape& c) const {
    if (c.piece && (x.operand[0] < 0 || x.operand[0] >= file_.PieceCount()))
      return "piece " + Num(x.operand[0]) + " is not in the piece table";
    if (c.axis && (x.operand[1] < 0 || x.operand[1] > 2)) return "axis " + Num(x.operand[1]) + " is none of x, y and z";
    return "";
  }

  Block ParseBlock(size_t& j, int32_t end, int depth) {
    std::vector<int32_t> items;
    std::vector<int32_t> stack;
    int32_t start = end;  // first word of the statement being read
    auto fail = [&](const Instruction& x, std::string why) {
      Unreadable(items, start, x.at + x.size, std::move(why));
      stack.clear();
      ++j;
    };
    auto expectValues = [&](const Instruction& x, size_t wanted, const char* what) -> bool {
      if (stack.size() == wanted) return true;
      const size_t left = stack.size() - wanted;
      fail(x, stack.size() < wanted ? std::string(what) + " takes " + Values(wanted) + ", the stack holds " +
                                          Num(static_cast<int64_t>(stack.size()))
                                    : Values(left) + (left == 1 ? " is" : " are") + " left on the stack before " + what);
      return false;
    };

    while (j < ins_.size() && ins_[j].at < end) {
      const Instruction& x = ins_[j];
      if (stack.empty()) start = x.at;
      if (!x.known) {
        fail(x, FindOpcode(x.opcode) ? "an instruction runs past the script's RETURN word"
                                     : "no instruction begins with the word 0x" + Hex(static_cast<uint32_t>(x.opcode), 8));
        continue;
      }
      const int32_t op = x.opcode;

      // Values.
      if (op == OP_PUSH_CONSTANT || op == OP_PUSH_LOCAL || op == OP_PUSH_STATIC) {
        const std::string why = op == OP_PUSH_LOCAL ? CheckLocal(x.operand[0])
                                : op == OP_PUSH_STATIC ? CheckStatic(x.operand[0]) : "";
        if (!why.empty()) {
          fail(x, why);
          continue;
        }
        const ExprKind kind = op == OP_PUSH_CONSTANT ? ExprKind::Constant
                              : op == OP_PUSH_LOCAL  ? ExprKind::Local : ExprKind::Static;
        MakeExpr(kind, op, x.operand[0], stack, 0);
        ++j;
        continue;
      }
      int kidCount = -1;
      ExprKind kind = ExprKind::Binary;
      if (IsBinary(op)) kidCount = 2;
      else if (op == OP_NOT) kidCount = 1, kind = ExprKind::Not;
      else if (op == OP_RAND) kidCount = 2, kind = ExprKind::Rand;
      else if (op == OP_GET_UNIT_VALUE) kidCount = 1, kind = ExprKind::UnitValue;
      else if (op == OP_GET) kidCount = 5, kind = ExprKind::Get;
      if (kidCount >= 0) {
        if (stack.size() < static_cast<size_t>(kidCount)) {
          fail(x, "an operator takes " + Values(static_cast<size_t>(kidCount)) + ", the stack holds " +
                      Num(static_cast<int64_t>(stack.size())));
        } else if (MakeExpr(kind, op, 0, stack, kidCount) > kMaxExprDepth) {
          fail(x, "an expression is nested deeper than " + Num(kMaxExprDepth));
        } else {
          ++j;
        }
        continue;
      }

      if (op == OP_JUMP_IF_FALSE) {
        if (expectValues(x, 1, "a condition")) ParseCondition(items, stack, j, start, end, depth);
        continue;
      }
      if (op == OP_JUMP) {
        fail(x, "a JUMP that ends no while block and passes over no else block");
        continue;
      }

      Stmt s;
      s.at = start;
      s.end = x.at + x.size;
      s.opcode = op;
      s.operand[0] = x.operand[0];
      s.operand[1] = x.operand[1];

      if (op == OP_CREATE_LOCAL) {
        if (!expectValues(x, 0, "a local variable")) continue;
        // `return;` is laid out as a local creation and a RETURN word.
        if (j + 1 < ins_.size() && ins_[j + 1].at < end && Is(static_cast<int32_t>(j + 1), OP_RETURN)) {
          s.kind = StmtKind::BareReturn;
          s.end = ins_[j + 1].at + 1;
          AddStmt(items, std::move(s));
          j += 2;
          continue;
        }
        ++localCount_;
        ++j;
        if (!items.empty()) {
          Stmt& previous = tree_.stmts[static_cast<size_t>(items.back())];
          if (previous.kind == StmtKind::Var && previous.end == x.at) {
            ++previous.operand[1];
            previous.end = s.end;
            continue;
          }
        }
        s.kind = StmtKind::Var;
        s.operand[0] = localCount_ - 1;
        s.operand[1] = 1;
        AddStmt(items, std::move(s));
        continue;
      }
      if (op == OP_POP_LOCAL || op == OP_POP_STATIC) {
        const std::string why = op == OP_POP_LOCAL ? CheckLocal(x.operand[0]) : CheckStatic(x.operand[0]);
        if (!why.empty()) {
          fail(x, why);
          continue;
        }
        if (!expectValues(x, 1, "an assignment")) continue;
        s.kind = StmtKind::Assign;
      } else if (op == OP_START_SCRIPT || op == OP_CALL_SCRIPT) {
        if (x.operand[0] < 0 || x.operand[0] >= file_.ScriptCount()) {
          fail(x, "script " + Num(x.operand[0]) + " is not in the script table");
          continue;
        }
        if (x.operand[1] < 0) {
          fail(x, "a script call with " + Num(x.operand[1]) + " arguments");
          continue;
        }
        if (!expectValues(x, static_cast<size_t>(x.operand[1]), "a script call")) continue;
        s.kind = StmtKind::Call;
      } else if (op == OP_RETURN) {
        if (!expectValues(x, 1, "a return")) continue;
        s.kind = StmtKind::Return;
      } else if (const CommandShape* c = FindCommand(op)) {
        if (const std::string why = CheckPieceAxis(x, *c); !why.empty()) {
          fail(x, why);
          continue;
        }
        if (!expectValues(x, static_cast<size_t>(c->values), "the command")) continue;
        // attach-unit has no words for a third value other than 0.
        if (op == OP_ATTACH_UNIT) {
          const Expr& third = tree_.exprs[static_cast<size_t>(stack[2])];
          if (third.kind != ExprKind::Constant || third.value != 0) {
            fail(x, "attach-unit takes a third value other than 0");
            continue;
          }
        }
        s.kind = StmtKind::Command;
      } else {
        fail(x, "no statement ends with this instruction");
        continue;
      }
      TakeValues(s, stack);
      AddStmt(items, std::move(s));
      ++j;
    }
    if (!stack.empty())
      Unreadable(items, start, end, Values(stack.size()) + (stack.size() == 1 ? " is" : " are") + " left on the stack");
    return Store(items);
  }

  // The JUMP_IF_FALSE at ins_[j] with its condition on the stack: an `if`, an
  // `if`/`else` or a `while`, read up to the end of its last block.
  void ParseCondition(std::vector<int32_t>& items, std::vector<int32_t>& stack, size_t& j, int32_t start,
                      int32_t end, int depth) {
    const Instruction& x = ins_[j];
    const int32_t p = x.at, t = x.operand[0];
    auto fail = [&](std::string why, int32_t to) {
      Unreadable(items, start, to, std::move(why));
      stack.clear();
    };
    if (t < p + 2 || t > end || Index(t) < 0) {
      fail(t < p + 2 || t > end ? "a JUMP_IF_FALSE to word " + Num(t) + " leaves its block"
                                : "a JUMP_IF_FALSE to word " + Num(t) + " lands inside an instruction",
           p + x.size);
      ++j;
      return;
    }

    Stmt s;
    s.at = start;
    s.kind = StmtKind::If;

    // The JUMP just before the target belongs to the last JUMP_IF_FALSE that
    // aims there: a back jump to this condition makes a while, a jump forward
    // passes over an else block.
    const int32_t jumpAt = t - 2;
    int32_t blockEnd = t, elseEnd = -1;
    const int32_t jump = jumpAt >= p + 2 ? Index(jumpAt) : -1;
    if (Is(jump, OP_JUMP) && lastJif_[Slot(t)] == p) {
      const int32_t u = ins_[static_cast<size_t>(jump)].operand[0];
      if (u == start) {
        s.kind = StmtKind::While;
        blockEnd = jumpAt;
      } else if (u >= t && u <= end && Index(u) >= 0) {
        s.hasElse = true;
        blockEnd = jumpAt;
        elseEnd = u;
      }
    }
    const int32_t constructEnd = elseEnd >= 0 ? elseEnd : t;
    if (depth >= kMaxBlockDepth) {
      fail("blocks are nested deeper than " + Num(kMaxBlockDepth), constructEnd);
      j = static_cast<size_t>(Index(constructEnd));
      return;
    }

    TakeValues(s, stack);
    ++j;
    s.body = ParseBlock(j, blockEnd, depth + 1);
    j = static_cast<size_t>(Index(t));
    if (s.hasElse) s.elseBody = ParseBlock(j, elseEnd, depth + 1);
    s.end = constructEnd;
    AddStmt(items, std::move(s));
  }

  const CobFile& file_;
  const ScriptCode& script_;
  Tree& tree_;
  std::vector<Instruction> ins_;
  std::vector<int32_t> indexAt_;  // by word from the script's first: the instruction beginning there, or -1
  std::vector<int32_t> lastJif_;  // by word: the last JUMP_IF_FALSE aiming there, or -1
  int32_t localCount_ = 0;
  bool readable_ = true;
};

}  // namespace

ScriptStructure RecoverScript(const CobFile& file, const ScriptCode& script, Tree& tree) {
  return Recovery(file, script, tree).Run();
}

}  // namespace quorvel::decompiler

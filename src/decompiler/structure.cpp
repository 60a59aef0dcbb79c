#include "decompiler/structure.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cob/instructions.h"
#include "cob/plural.h"
#include "cob/words.h"
#include "decompiler/printer.h"

namespace quorvel::decompiler {

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

// "1 value", "2 values".
std::string Values(size_t n) { return Counted(static_cast<int64_t>(n), "value"); }

// A command's stack values and inline operands, from the opcode table: its
// first operand names a piece, a second an axis; play-sound's names a sound.
struct CommandShape {
  int values;
  bool piece, axis, sound;
};

std::optional<CommandShape> CommandOf(const OpcodeFacts& op) {
  if (op.role != OpcodeRole::Command) return std::nullopt;
  const bool sound = op.value == OP_PLAY_SOUND;
  return CommandShape{op.takes, op.operands >= 1 && !sound, op.operands >= 2, sound};
}

// Whether a name can stand between the quotes of a BOS string, which ends
// at a quote or a line's end.
bool Quotable(const std::string& name) { return name.find_first_of("\"\r\n") == std::string::npos; }

// By row of the opcode table: whether the text spells the operator, asked
// of the printer once.
const std::vector<uint8_t>& SpelledRows() {
  static const std::vector<uint8_t> rows = [] {
    std::vector<uint8_t> out;
    for (const OpcodeFacts& op : Opcodes()) out.push_back(PrintsOperator(op.value) ? 1 : 0);
    return out;
  }();
  return rows;
}

class Recovery {
 public:
  // The word tables are taken from the thread for the script and given
  // back after it: members of its own, which the code reaches without an
  // indirection, that keep what they grew to.
  Recovery(const CobFile& file, const ScriptCode& script, Tree& tree) : file_(file), script_(script), tree_(tree) {
    WordTables& kept = Tables();
    ins_.swap(kept.ins);
    indexAt_.swap(kept.indexAt);
    lastJif_.swap(kept.lastJif);
  }
  ~Recovery() {
    WordTables& kept = Tables();
    kept.ins.swap(ins_);
    kept.indexAt.swap(indexAt_);
    kept.lastJif.swap(lastJif_);
  }
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

  ScriptStructure Run() {
    ScriptStructure out;
    const int32_t first = script_.first, last = script_.last;
    if (last < first) {
      // A script of no words at all is an empty one, as some compilers lay
      // it out: its entry is the next script's of the table. An entry at
      // the end of the code before other scripts' is none a text can give,
      // since the compiler starts an empty script where the next one's code
      // does. Words without a RETURN word have no statement.
      if (script_.bound == first && script_.followedInOrder) return out;
      std::vector<int32_t> items;
      Unreadable(items, first, std::max(first, script_.bound),
                 script_.bound == first
                     ? "the script's entry is the end of the code, where only the table's last script can start"
                     : "the script has no RETURN word of its own below the next script");
      out.body = Store(items);
      out.readable = false;
      return out;
    }
    // Code words read straight from the file's bytes where all four lie in
    // it, as CodeWord reads them; the rare others through CodeWord itself.
    const std::span<const uint8_t> bytes = file_.Bytes();
    const int64_t codeStart = file_.CodeStart();
    const auto word = [&](int64_t i) {
      const int64_t at = codeStart + 4 * i;
      if (at < 0 || at + 4 > static_cast<int64_t>(bytes.size())) return file_.CodeWord(i);
      return LittleEndianWord(bytes.data() + at);
    };
    DecodeRange(word, first, int64_t{last} + 1, ins_);
    indexAt_.assign(static_cast<size_t>(last - first) + 2, -1);
    lastJif_.assign(indexAt_.size(), -1);
    // One pass over the instructions: where each begins, the last
    // JUMP_IF_FALSE to each word, and whether a jump leads into the words
    // of the closing return or just past them.
    // And whether the game runs only these words from the first: no jump
    // leads outside them or into an instruction, and the last instruction
    // is the closing RETURN (no other can have operands past it then).
    thread_local std::vector<int32_t> ahead;  // targets of jumps forward, checked once all is placed
    ahead.clear();
    bool jumpIntoTail = false, jumpsInside = true;
    for (size_t i = 0; i < ins_.size(); ++i) {
      const Instruction& x = ins_[i];
      indexAt_[static_cast<size_t>(x.at - first)] = static_cast<int32_t>(i);
      if (!x.known || (x.opcode != OP_JUMP_IF_FALSE && x.opcode != OP_JUMP)) continue;
      const int32_t target = x.operand[0];
      if (x.opcode == OP_JUMP_IF_FALSE && Inside(target)) lastJif_[Slot(target)] = x.at;
      jumpIntoTail |= target > last - 2 && target <= last + 1;
      if (target < first || target > last) {
        jumpsInside = false;
      } else if (target > x.at) {
        ahead.push_back(target);
      } else {
        jumpsInside &= indexAt_[Slot(target)] >= 0;
      }
    }
    out.ownWordsOnly = jumpsInside && ins_.back().at == last && Is(static_cast<int32_t>(ins_.size()) - 1, OP_RETURN) &&
                       std::all_of(ahead.begin(), ahead.end(), [&](int32_t t) { return indexAt_[Slot(t)] >= 0; });
    indexAt_.back() = static_cast<int32_t>(ins_.size());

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
        Is(Index(last), OP_RETURN) && !afterReturn && !jumpIntoTail)
      end = last - 2;

    size_t j = 0;
    out.body = ParseBlock(j, end, 0);
    // A jump just past the closing RETURN runs on into what follows it: in
    // the compiled text, the next script's code. Words between this script
    // and the next, or another script's code than the table's next, are not
    // what the text would lead there.
    const bool gap = script_.bound > last + 1;
    if ((gap || !script_.followedInOrder) && std::any_of(ins_.begin(), ins_.end(), [&](const Instruction& x) {
          return x.Jumps() && x.operand[0] == last + 1;
        })) {
      std::vector<int32_t> items(tree_.items.begin() + out.body.first,
                                 tree_.items.begin() + out.body.first + out.body.count);
      if (gap) {
        Unreadable(items, last + 1, script_.bound, "a jump of the script reaches these words after its RETURN word");
        out.reachedAfterReturn = script_.bound - last - 1;
      } else {
        Unreadable(items, last + 1, last + 1,
                   "a jump of the script leads past its RETURN word into the code of a script that does not follow "
                   "it in the text");
      }
      out.body = Store(items);
    }
    if (out.body.count > 0) {
      const Stmt& head = tree_.Item(out.body, 0);
      if (head.kind == StmtKind::Var && head.at == first) out.leadingLocals = head.operand[1];
    }
    out.readable = readable_;
    return out;
  }

 private:
  bool Spelled(const Instruction& x) const { return spelled_[static_cast<size_t>(x.facts - rows_)] != 0; }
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

  int32_t AddStmt(std::vector<int32_t>& items, const Stmt& s) {
    tree_.stmts.push_back(s);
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
    AddStmt(items, s);
  }

  // A push: a node without kids, one deep.
  void MakeLeaf(ExprKind kind, int32_t opcode, int32_t value, std::vector<int32_t>& stack) {
    stack.push_back(static_cast<int32_t>(tree_.exprs.size()));
    tree_.exprs.push_back(Expr{kind, opcode, value, static_cast<int32_t>(tree_.kids.size()), 1});
  }

  // An operator over the top `kidCount` values of the stack, which it
  // replaces; returns its depth.
  int32_t MakeExpr(ExprKind kind, int32_t opcode, int32_t value, std::vector<int32_t>& stack, int kidCount) {
    const size_t from = stack.size() - static_cast<size_t>(kidCount);
    const int32_t firstKid = static_cast<int32_t>(tree_.kids.size());
    int32_t depth = 0;
    for (size_t k = from; k < stack.size(); ++k) {
      tree_.kids.push_back(stack[k]);
      depth = std::max(depth, tree_.exprs[static_cast<size_t>(stack[k])].depth);
    }
    // A get's first value stands in parentheses of its own after the word:
    // two of the compiler's levels, counted so that the limit holds.
    if (opcode == OP_GET || opcode == OP_GET_UNIT_VALUE) ++depth;
    stack.resize(from);
    stack.push_back(static_cast<int32_t>(tree_.exprs.size()));
    tree_.exprs.push_back(Expr{kind, opcode, value, firstKid, depth + 1});
    return depth + 1;
  }

  // Moves the stack's values into a statement, in push order.
  void TakeValues(Stmt& s, std::vector<int32_t>& stack) {
    s.firstValue = static_cast<int32_t>(tree_.kids.size());
    s.valueCount = static_cast<int32_t>(stack.size());
    // A few values: pushed one by one, cheaper than a range insert.
    for (const int32_t v : stack) tree_.kids.push_back(v);
    stack.clear();
  }

  // Whether a variable can be named; why not, for the note, only when it cannot.
  bool LocalMade(int32_t n) const { return n >= 0 && n < localCount_; }
  bool StaticDeclared(int32_t n) const { return n >= 0 && n < file_.StaticVarCount(); }
  static std::string UnmadeLocal(int32_t n) { return "local variable " + Num(n) + " is used before it is made"; }
  static std::string UndeclaredStatic(int32_t n) { return "static variable " + Num(n) + " is not declared"; }
  // Whether play-sound's sound can be named: in the file's table, and
  // spelled in quotes.
  bool SoundNamed(int32_t n) const { return n >= 0 && n < file_.SoundCount() && Quotable(file_.SoundName(n)); }
  // Why a command's piece, axis or sound cannot be named; empty when it can.
  std::string CheckPieceAxis(const Instruction& x, const CommandShape& c) const {
    if (c.piece && (x.operand[0] < 0 || x.operand[0] >= file_.PieceCount()))
      return "piece " + Num(x.operand[0]) + " is not in the piece table";
    if (c.axis && (x.operand[1] < 0 || x.operand[1] > 2)) return "axis " + Num(x.operand[1]) + " is none of x, y and z";
    if (c.sound && (x.operand[0] < 0 || x.operand[0] >= file_.SoundCount()))
      return "sound " + Num(x.operand[0]) + " is not in the sound table" +
             (file_.Header().HasSoundWords() ? "" : ", which only files of ident 6 have");
    if (c.sound && !SoundNamed(x.operand[0]))
      return "the name of sound " + Num(x.operand[0]) + " holds a quote or a line end, which BOS cannot write";
    return "";
  }

  // What a block's reading holds between its instructions: the statements
  // so far, the values pushed for the next, and where that one began.
  struct Reading {
    std::vector<int32_t> items;
    std::vector<int32_t> stack;
    int32_t start = 0;  // first word of the statement being read
  };

  // Kept for the thread across scripts and files; a deque, so that a deeper
  // reading added leaves the open ones in place.
  static std::deque<Reading>& Readings() {
    thread_local std::deque<Reading> readings;
    return readings;
  }

  // The words from the statement's start to the end of `x` are unreadable;
  // the values pushed for it go with them.
  void Fail(Reading& r, size_t& j, const Instruction& x, std::string why) {
    Unreadable(r.items, r.start, x.at + x.size, std::move(why));
    r.stack.clear();
    ++j;
  }

  // True when the stack holds what `x` takes; else `x` fails with why not.
  bool ExpectValues(Reading& r, size_t& j, const Instruction& x, size_t wanted, const char* what) {
    if (r.stack.size() == wanted) return true;
    WrongValues(r, j, x, wanted, what);
    return false;
  }
  [[gnu::noinline]] void WrongValues(Reading& r, size_t& j, const Instruction& x, size_t wanted, const char* what) {
    const size_t left = r.stack.size() - wanted;
    Fail(r, j, x,
         r.stack.size() < wanted ? std::string(what) + " takes " + Values(wanted) + ", the stack holds " +
                                       Num(static_cast<int64_t>(r.stack.size()))
                                 : Values(left) + (left == 1 ? " is" : " are") + " left on the stack before " + what);
  }

  Block ParseBlock(size_t& j, int32_t end, int depth) {
    // One reading per depth, reused by the blocks after it (a block's
    // nested blocks are deeper): their vectors keep what they grew to.
    std::deque<Reading>& readings = Readings();
    while (readings.size() <= static_cast<size_t>(depth)) readings.emplace_back();
    Reading& r = readings[static_cast<size_t>(depth)];
    r.items.clear();
    r.stack.clear();
    r.start = end;
    // The instructions stay where they are while the script is read: held
    // here, not loaded again after every node stored.
    const Instruction* const ins = ins_.data();
    const size_t count = ins_.size();
    while (j < count && ins[j].at < end) {
      const Instruction& x = ins[j];
      if (r.stack.empty()) r.start = x.at;
      if (!x.known) {
        Fail(r, j, x,
             x.facts != nullptr ? "an instruction runs past the script's RETURN word"
                                : "no instruction begins with the word 0x" + Hex(static_cast<uint32_t>(x.opcode), 8));
        continue;
      }
      switch (x.facts->role) {
        case OpcodeRole::Push: ReadPush(r, j, x); break;
        case OpcodeRole::Binary:
        case OpcodeRole::Prefix:
        case OpcodeRole::Function:
          if (!ReadOperator(r, j, x)) ReadStatement(r, j, x);
          break;
        case OpcodeRole::Jump:
          if (x.opcode == OP_JUMP_IF_FALSE) {
            if (ExpectValues(r, j, x, 1, "a condition")) ParseCondition(r.items, r.stack, j, r.start, end, depth);
          } else {
            Fail(r, j, x, "a JUMP that ends no while block and passes over no else block");
          }
          break;
        case OpcodeRole::Local: ReadLocal(r, j, x, end); break;
        default: ReadStatement(r, j, x); break;
      }
    }
    if (!r.stack.empty())
      Unreadable(r.items, r.start, end,
                 Values(r.stack.size()) + (r.stack.size() == 1 ? " is" : " are") + " left on the stack");
    return Store(r.items);
  }

  // A push: a value on the stack.
  void ReadPush(Reading& r, size_t& j, const Instruction& x) {
    const int32_t op = x.opcode;
    if (op == OP_PUSH_CONSTANT) {
      MakeLeaf(ExprKind::Constant, op, x.operand[0], r.stack);
      ++j;
      return;
    }
    const bool local = op == OP_PUSH_LOCAL;
    if (local ? !LocalMade(x.operand[0]) : !StaticDeclared(x.operand[0]))
      return Fail(r, j, x, local ? UnmadeLocal(x.operand[0]) : UndeclaredStatic(x.operand[0]));
    MakeLeaf(local ? ExprKind::Local : ExprKind::Static, op, x.operand[0], r.stack);
    ++j;
  }

  // An operator: a value on the stack. False for one that the text cannot
  // spell.
  bool ReadOperator(Reading& r, size_t& j, const Instruction& x) {
    const int32_t op = x.opcode;
    ExprKind kind = ExprKind::Binary;
    switch (x.facts->role) {
      case OpcodeRole::Binary:
        // An operator the text cannot spell is no value it can give.
        if (!Spelled(x)) return false;
        break;
      case OpcodeRole::Prefix: kind = ExprKind::Not; break;
      case OpcodeRole::Function:
        kind = op == OP_RAND ? ExprKind::Rand : op == OP_GET_UNIT_VALUE ? ExprKind::UnitValue : ExprKind::Get;
        break;
      default: return false;
    }
    const int kidCount = x.facts->takes;
    if (r.stack.size() < static_cast<size_t>(kidCount)) {
      Fail(r, j, x,
           "an operator takes " + Values(static_cast<size_t>(kidCount)) + ", the stack holds " +
               Num(static_cast<int64_t>(r.stack.size())));
    } else if (MakeExpr(kind, op, 0, r.stack, kidCount) > kMaxExprDepth) {
      Fail(r, j, x, "an expression is nested deeper than " + Num(kMaxExprDepth));
    } else {
      ++j;
    }
    return true;
  }

  // A local creation: `return;` when a RETURN word follows, else one more
  // local of a `var` statement.
  void ReadLocal(Reading& r, size_t& j, const Instruction& x, int32_t end) {
    if (!ExpectValues(r, j, x, 0, "a local variable")) return;
    Stmt s;
    s.at = r.start;
    s.end = x.at + x.size;
    s.opcode = x.opcode;
    if (j + 1 < ins_.size() && ins_[j + 1].at < end && Is(static_cast<int32_t>(j + 1), OP_RETURN)) {
      s.kind = StmtKind::BareReturn;
      s.end = ins_[j + 1].at + 1;
      AddStmt(r.items, s);
      j += 2;
      return;
    }
    ++localCount_;
    ++j;
    if (!r.items.empty()) {
      Stmt& previous = tree_.stmts[static_cast<size_t>(r.items.back())];
      if (previous.kind == StmtKind::Var && previous.end == x.at) {
        ++previous.operand[1];
        previous.end = s.end;
        return;
      }
    }
    s.kind = StmtKind::Var;
    s.operand[0] = localCount_ - 1;
    s.operand[1] = 1;
    AddStmt(r.items, s);
  }

  // An instruction that takes the stack's values into a statement: an
  // assignment, a script call, a return or a command.
  void ReadStatement(Reading& r, size_t& j, const Instruction& x) {
    const int32_t op = x.opcode;
    Stmt s;
    s.at = r.start;
    s.end = x.at + x.size;
    s.opcode = op;
    s.operand[0] = x.operand[0];
    s.operand[1] = x.operand[1];
    if (op == OP_POP_LOCAL || op == OP_POP_STATIC) {
      const bool local = op == OP_POP_LOCAL;
      if (local ? !LocalMade(x.operand[0]) : !StaticDeclared(x.operand[0]))
        return Fail(r, j, x, local ? UnmadeLocal(x.operand[0]) : UndeclaredStatic(x.operand[0]));
      if (!ExpectValues(r, j, x, 1, "an assignment")) return;
      s.kind = StmtKind::Assign;
    } else if (op == OP_START_SCRIPT || op == OP_CALL_SCRIPT) {
      if (x.operand[0] < 0 || x.operand[0] >= file_.ScriptCount())
        return Fail(r, j, x, "script " + Num(x.operand[0]) + " is not in the script table");
      if (x.operand[1] < 0) return Fail(r, j, x, "a script call with " + Num(x.operand[1]) + " arguments");
      if (!ExpectValues(r, j, x, static_cast<size_t>(x.operand[1]), "a script call")) return;
      s.kind = StmtKind::Call;
    } else if (op == OP_RETURN) {
      if (!ExpectValues(r, j, x, 1, "a return")) return;
      s.kind = StmtKind::Return;
    } else if (const std::optional<CommandShape> c = CommandOf(*x.facts)) {
      const bool badPiece = c->piece && (x.operand[0] < 0 || x.operand[0] >= file_.PieceCount());
      if (badPiece || (c->axis && (x.operand[1] < 0 || x.operand[1] > 2)) || (c->sound && !SoundNamed(x.operand[0])))
        return Fail(r, j, x, CheckPieceAxis(x, *c));
      if (!ExpectValues(r, j, x, static_cast<size_t>(c->values), "the command")) return;
      // attach-unit has no words for a third value other than 0.
      if (op == OP_ATTACH_UNIT) {
        const Expr& third = tree_.exprs[static_cast<size_t>(r.stack[2])];
        if (third.kind != ExprKind::Constant || third.value != 0)
          return Fail(r, j, x, "attach-unit takes a third value other than 0");
      }
      s.kind = StmtKind::Command;
    } else {
      return Fail(r, j, x, "no statement ends with this instruction");
    }
    TakeValues(s, r.stack);
    AddStmt(r.items, s);
    ++j;
  }

  // The JUMP_IF_FALSE at ins_[j] with its condition on the stack: an `if`, an
  // `if`/`else` or a `while`, read up to the end of its last block.
  void ParseCondition(std::vector<int32_t>& items, std::vector<int32_t>& stack, size_t& j, int32_t start, int32_t end,
                      int depth) {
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
    if (depth >= compiler::kMaxNesting) {
      fail("blocks are nested deeper than " + Num(compiler::kMaxNesting), constructEnd);
      j = static_cast<size_t>(Index(constructEnd));
      return;
    }

    TakeValues(s, stack);
    ++j;
    s.body = ParseBlock(j, blockEnd, depth + 1);
    j = static_cast<size_t>(Index(t));
    if (s.hasElse) s.elseBody = ParseBlock(j, elseEnd, depth + 1);
    s.end = constructEnd;
    AddStmt(items, s);
  }

  const CobFile& file_;
  const ScriptCode& script_;
  Tree& tree_;
  // Word tables kept for the thread: one script is recovered at a time, and
  // the next one reuses what they grew to.
  struct WordTables {
    std::vector<Instruction> ins;
    std::vector<int32_t> indexAt, lastJif;
  };
  static WordTables& Tables() {
    thread_local WordTables tables;
    return tables;
  }
  std::vector<Instruction> ins_;
  std::vector<int32_t> indexAt_;  // by word from the script's first: the instruction beginning there, or -1
  std::vector<int32_t> lastJif_;  // by word: the last JUMP_IF_FALSE aiming there, or -1
  const OpcodeFacts* rows_ = Opcodes().data();
  const uint8_t* spelled_ = SpelledRows().data();
  int32_t localCount_ = 0;
  bool readable_ = true;
};

}  // namespace

ScriptStructure RecoverScript(const CobFile& file, const ScriptCode& script, Tree& tree) {
  return Recovery(file, script, tree).Run();
}

}  // namespace quorvel::decompiler

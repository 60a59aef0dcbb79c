#include "compiler/codegen.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "cob/words.h"
#include "compiler/lexer.h"

namespace quorvel::compiler {

namespace {

class CodeGen {
 public:
  CodeGen(const Program& p, const Dialect& dialect, Diagnostics& diags, CobParts& out, std::vector<CodePlace>& places,
          DialectUse& use)
      : p_(p), dialect_(dialect), diags_(diags), out_(out), code_(out.code), places_(places), use_(use) {}

  void Run() {
    // Script names are found in any letter case.
    std::unordered_map<std::string, int32_t> scriptIndex;
    std::vector<int32_t> slots;  // each script's table entry
    slots.reserve(p_.scripts.size());
    for (const Script& s : p_.scripts) {
      const int32_t slot = static_cast<int32_t>(out_.scripts.size());
      // Shipped files hold both scripts of a name defined twice, in order;
      // a call names the first.
      if (!scriptIndex.emplace(FoldLower(s.name), slot).second)
        diags_.Warning(s.pos, "script '" + s.name + "' is defined again: both are laid out, and calls start the first");
      slots.push_back(slot);
      out_.scripts.push_back({s.name, 0});
    }
    // Some two words a node: room enough, mostly, for the whole code.
    code_.reserve(2 * (p_.exprs.size() + p_.stmts.size()));
    places_.reserve(p_.stmts.size());
    refs_.reserve(p_.scriptRefs.size());
    for (const ScriptRef& r : p_.scriptRefs) {
      const auto it = scriptIndex.find(FoldLower(r.name));
      if (it == scriptIndex.end()) diags_.Error(r.pos, "call of undefined script '" + r.name + "'");
      refs_.push_back(it == scriptIndex.end() ? 0 : it->second);
    }
    out_.pieces = p_.pieces;
    out_.staticVarCount = static_cast<int32_t>(p_.statics.size());
    // The sound name table is one of the ident-6 layout's; a file without
    // sounds keeps the plain one.
    if (!p_.sounds.empty()) {
      out_.ident = 6;
      out_.sounds = p_.sounds;
    }
    std::vector<PastEnd> pastEnds;
    for (size_t n = 0; n < p_.scripts.size(); ++n) {
      if (slots[n] < 0) continue;
      const Script& s = p_.scripts[n];
      const int32_t k = slots[n];
      const int32_t start = Here();
      out_.scripts[static_cast<size_t>(k)].codeIndex = start;
      Mark(s.pos);
      for (uint32_t i = 0; i < s.argCount; ++i) Emit(OP_CREATE_LOCAL);
      exits_.clear();
      Statement(s.body, true);
      // The shipped files end a script with a return of 0 unless the code
      // area already ends in a RETURN word: even when a jump lands past
      // that word, and even when the RETURN word is the previous script's,
      // so that an empty script after another has no code at all. Some
      // look at the script's own code only.
      if (Here() == start && !code_.empty() && code_.back() == OP_RETURN) use_.emptyScript = true;
      const bool ownCode = !dialect_.ownReturnTest || Here() > start;
      if (code_.empty() || code_.back() != OP_RETURN || !ownCode) {
        Mark(s.end.line != 0 ? s.end : s.pos);
        Emit(OP_PUSH_CONSTANT, 0);
        Emit(OP_RETURN);
      } else if (Here() == start) {
        // Its table entry is where the next script's code begins.
        pastEnds.push_back({s.pos, s.name, start, nullptr});
      } else {
        // Without the closing return, a jump to the script's end leaves it.
        for (const Exit& e : exits_)
          if (code_[e.target] == Here()) pastEnds.push_back({e.pos, s.name, Here(), e.when});
      }
    }
    // Named once every script has its code: where a script runs on to.
    for (const PastEnd& p : pastEnds) {
      const std::string into = NextCode(p.address);
      if (p.when == nullptr)
        diags_.Warning(p.pos, "script '" + p.script + "' has no code of its own: starting it " +
                                  (into.empty() ? "runs past the end of the code" : "runs the code of '" + into + "'"));
      else
        diags_.Warning(p.pos, std::string(p.when) + ", script '" + p.script + "' runs past " +
                                  (into.empty() ? "the end of the code" : "its end into the code of '" + into + "'"));
    }
  }

 private:
  // A jump that control can take, and when it does.
  struct Exit {
    size_t target;  // the place of the jump's target in the code
    SourcePos pos;
    const char* when;
  };
  // A script that runs on past its own code from a place: a jump, or its
  // start when `when` is null (a script without code).
  struct PastEnd {
    SourcePos pos;
    std::string script;
    int32_t address;
    const char* when;
  };

  // The script whose code begins at `address`, or "" past the code area.
  // Scripts are laid out in table order; of several that begin at one place
  // only the last has code.
  std::string NextCode(int32_t address) const {
    if (address >= Here()) return "";
    const auto after = std::upper_bound(out_.scripts.begin(), out_.scripts.end(), address,
                                        [](int32_t a, const CobParts::Script& s) { return a < s.codeIndex; });
    return std::prev(after)->name;
  }

  int32_t Here() const { return static_cast<int32_t>(code_.size()); }
  // The words from here on come from `pos`, up to the next mark.
  void Mark(SourcePos pos) { places_.push_back({Here(), pos}); }
  void Emit(int32_t word) { code_.push_back(word); }
  void Emit(int32_t word, int32_t operand) {
    code_.push_back(word);
    code_.push_back(operand);
  }
  void Emit(int32_t word, int32_t a, int32_t b) {
    code_.push_back(word);
    code_.push_back(a);
    code_.push_back(b);
  }
  // A jump whose target is filled in later; returns the target's place.
  size_t EmitJump(int32_t opcode) {
    Emit(opcode, 0);
    return code_.size() - 1;
  }
  void Land(size_t jumpTarget) { code_[jumpTarget] = Here(); }

  // The operand a node lays out at a stage, in order; kNoNode once all are.
  uint32_t OperandOf(const Expr& e, uint32_t stage) const {
    switch (e.kind) {
      case ExprKind::Constant:
      case ExprKind::Local:
      case ExprKind::Static: return kNoNode;
      case ExprKind::Not:
      case ExprKind::GetUnitValue: return stage == 0 ? e.left : kNoNode;
      case ExprKind::Binary:
      case ExprKind::Rand: return stage == 0 ? e.left : stage == 1 ? e.right : kNoNode;
      case ExprKind::Get: return stage == 0 ? e.left : stage <= e.argCount ? p_.lists[e.firstArg + stage - 1] : kNoNode;
    }
    return kNoNode;
  }

  // What a node lays out after its operands.
  void Finish(const Expr& e) {
    switch (e.kind) {
      case ExprKind::Constant: return Emit(OP_PUSH_CONSTANT, e.value);
      case ExprKind::Local: return Emit(OP_PUSH_LOCAL, e.value);
      case ExprKind::Static: return Emit(OP_PUSH_STATIC, e.value);
      case ExprKind::Not: return Emit(OP_NOT);
      case ExprKind::GetUnitValue: return Emit(OP_GET_UNIT_VALUE);
      case ExprKind::Binary: return Emit(e.value);
      case ExprKind::Rand: return Emit(OP_RAND);
      case ExprKind::Get:
        // Four argument slots, 0 where no argument was given.
        for (uint32_t k = e.argCount; k < 4; ++k) Emit(OP_PUSH_CONSTANT, 0);
        return Emit(OP_GET);
    }
  }

  void Value(uint32_t node) {
    // Post-order without recursion: a left-nested chain of a thousand
    // additions takes no stack.
    // The stack is kept between calls: one allocation per compilation, not
    // one per value.
    const Expr& top = p_.exprs[node];
    if (top.kind == ExprKind::Constant || top.kind == ExprKind::Local || top.kind == ExprKind::Static) {
      // Most values are one number or variable: no walk.
      Finish(top);
      return;
    }
    std::vector<ValueStep>& stack = valueStack_;
    stack.assign(1, {node, 0});
    while (!stack.empty()) {
      const Expr& e = p_.exprs[stack.back().node];
      const uint32_t operand = OperandOf(e, stack.back().stage++);
      if (operand != kNoNode) {
        stack.push_back({operand, 0});
      } else {
        Finish(e);
        stack.pop_back();
      }
    }
  }

  void ValueOrZero(uint32_t node) {
    if (node == kNoNode)
      Emit(OP_PUSH_CONSTANT, 0);
    else
      Value(node);
  }

  // Whether a condition can be true and whether it can be false: a number
  // is one or the other; anything else may be either.
  struct Outcomes {
    bool canBeTrue = true;
    bool canBeFalse = true;
  };
  Outcomes ConditionOutcomes(uint32_t node) const {
    const Expr& e = p_.exprs[node];
    if (e.kind != ExprKind::Constant) return {};
    return {e.value != 0, e.value == 0};
  }

  void NoteExit(size_t target, SourcePos pos, const char* when) { exits_.push_back({target, pos, when}); }

  // Lays out a statement that control reaches when `live`; returns whether
  // control can reach the place after it. The jumps it can take are noted,
  // so that a script can tell which of them leave its code.
  bool Statement(uint32_t index, bool live) {
    const Stmt& s = p_.stmts[index];
    if (s.kind != StmtKind::Block) Mark(s.pos);
    switch (s.kind) {
      case StmtKind::Block:
        for (uint32_t k = 0; k < s.itemCount; ++k) live = Statement(p_.lists[s.firstItem + k], live);
        return live;
      case StmtKind::Locals:
        for (int32_t k = 0; k < s.index; ++k) Emit(OP_CREATE_LOCAL);
        return live;
      case StmtKind::Assign:
        Value(s.value);
        Emit(s.opcode, s.index);
        return live;
      case StmtKind::If: {
        Value(s.value);
        const Outcomes c = ConditionOutcomes(s.value);
        const bool toElseTaken = live && c.canBeFalse;
        const size_t toElse = EmitJump(OP_JUMP_IF_FALSE);
        if (toElseTaken) NoteExit(toElse, s.pos, "when this condition is false");
        const bool bodyLive = Statement(s.body, live && c.canBeTrue);
        if (s.elseBody == kNoNode) {
          Land(toElse);
          return bodyLive || toElseTaken;
        }
        Mark(s.pos);
        const size_t toEnd = EmitJump(OP_JUMP);
        if (bodyLive) NoteExit(toEnd, s.pos, "when this condition is true");
        Land(toElse);
        const bool elseLive = Statement(s.elseBody, toElseTaken);
        Land(toEnd);
        return bodyLive || elseLive;
      }
      case StmtKind::While: {
        const int32_t top = Here();
        Value(s.value);
        const Outcomes c = ConditionOutcomes(s.value);
        const bool toEndTaken = live && c.canBeFalse;
        const size_t toEnd = EmitJump(OP_JUMP_IF_FALSE);
        if (toEndTaken) NoteExit(toEnd, s.pos, "when this condition is false");
        Statement(s.body, live && c.canBeTrue);
        Mark(s.pos);
        Emit(OP_JUMP, top);
        Land(toEnd);
        return toEndTaken;
      }
      case StmtKind::Return:
        if (s.value == kNoNode && dialect_.returnNewLocal)
          Emit(OP_CREATE_LOCAL);  // a new local is 0 too
        else
          ValueOrZero(s.value);
        Emit(OP_RETURN);
        return false;
      case StmtKind::ValueCommand:
        Value(s.value);
        Emit(s.opcode);
        return live;
      case StmtKind::Call:
        for (uint32_t k = 0; k < s.itemCount; ++k) Value(p_.lists[s.firstItem + k]);
        Emit(s.opcode, refs_[static_cast<size_t>(s.index)], static_cast<int32_t>(s.itemCount));
        return live;
      case StmtKind::Motion:
        if (s.extra != kNoNode) Value(s.extra);  // the speed, below the target
        Value(s.value);
        Emit(s.opcode, s.piece, s.axis);
        return live;
      case StmtKind::Spin:
        ValueOrZero(s.extra);
        Value(s.value);
        Emit(OP_SPIN, s.piece, s.axis);
        return live;
      case StmtKind::StopSpin:
        ValueOrZero(s.value);
        Emit(OP_STOP_SPIN, s.piece, s.axis);
        return live;
      case StmtKind::Wait: Emit(s.opcode, s.piece, s.axis); return live;
      case StmtKind::PieceCommand: Emit(s.opcode, s.piece); return live;
      case StmtKind::PieceValue:
        Value(s.value);
        Emit(s.opcode, s.piece);
        return live;
      case StmtKind::Set:
        Value(s.value);
        Value(s.extra);
        Emit(OP_SET);
        return live;
      case StmtKind::AttachUnit:
        Value(s.value);
        Value(s.extra);
        Emit(OP_PUSH_CONSTANT, 0);
        Emit(OP_ATTACH_UNIT);
        return live;
      case StmtKind::PlaySound:
        Value(s.value);
        Emit(OP_PLAY_SOUND, s.index);
        return live;
      case StmtKind::Empty: return live;
    }
    return live;
  }

  const Program& p_;
  Dialect dialect_;
  Diagnostics& diags_;
  CobParts& out_;
  std::vector<int32_t>& code_;
  std::vector<CodePlace>& places_;
  DialectUse& use_;
  std::vector<int32_t> refs_;
  std::vector<Exit> exits_;  // of the script being laid out
  struct ValueStep {
    uint32_t node;
    uint32_t stage;
  };
  std::vector<ValueStep> valueStack_;  // Value's, reused
};

}  // namespace

CobParts GenerateCode(const Program& program, const Dialect& dialect, Diagnostics& diags,
                      std::vector<CodePlace>& places, DialectUse& use) {
  CobParts out;
  CodeGen gen(program, dialect, diags, out, places, use);
  gen.Run();
  return out;
}

}  // namespace quorvel::compiler

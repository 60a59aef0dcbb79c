#include "decompiler/printer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "cob/words.h"
#include "compiler/lexer.h"
#include "compiler/operators.h"
#include "decompiler/units.h"

namespace quorvel::decompiler {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kAxes[3] = {"x-axis", "y-axis", "z-axis"};

// A line being built, in room kept for the thread: pieces go in inline, a
// literal one with its length known where it is written, and the room
// grows only past the longest line so far.
class LineText {
 public:
  [[gnu::always_inline]] void Start(int tabs) {
    const size_t n = static_cast<size_t>(tabs);
    size_ = 0;
    Room(n + 8);
    // Mostly a few tabs: eight written at once, the rest when deeper.
    std::memcpy(room_.data(), "\t\t\t\t\t\t\t\t", 8);
    if (n > 8) std::memset(room_.data() + 8, '\t', n - 8);
    size_ = n;
  }
  [[gnu::always_inline]] LineText& operator+=(std::string_view piece) {
    Room(piece.size());
    Copy(room_.data() + size_, piece.data(), piece.size());
    size_ += piece.size();
    return *this;
  }
  [[gnu::always_inline]] LineText& operator+=(char c) {
    Room(1);
    room_[size_++] = c;
    return *this;
  }
  LineText& append(std::string_view piece) { return *this += piece; }
  // A number in decimal, written in place.
  void Number(int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    *this += std::string_view(digits, static_cast<size_t>(end - digits));
  }
  std::string Text() const { return std::string(room_.data(), size_); }

 private:
  // Short pieces, the most, in two overlapping moves of their size class
  // instead of a call; a literal's size class is known where it is written.
  [[gnu::always_inline]] static void Copy(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      uint64_t a, b;
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + n - 8, 8);
      std::memcpy(to, &a, 8);
      std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      uint32_t a, b;
      std::memcpy(&a, from, 4);
      std::memcpy(&b, from + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
      for (size_t k = 0; k < n; ++k) to[k] = from[k];
    } else {
      std::memcpy(to, from, n);
    }
  }
  [[gnu::always_inline]] void Room(size_t more) {
    if (size_ + more > room_.size()) Grow(more);
  }
  void Grow(size_t more) { room_.resize(std::max(room_.size() * 2, size_ + more + 256)); }
  std::string room_;
  size_t size_ = 0;
};

// The line buffer of the thread.
LineText& StartLine(int tabs) {
  thread_local LineText line;
  line.Start(tabs);
  return line;
}

// What a constant stands for where it is printed.
enum class Context : uint8_t {
  Number,
  Linear,        // a position or speed of move
  Angular,       // an angle or speed of turn and spin
  Piece,         // attach-unit's piece, the piece of PIECE_XZ and PIECE_Y
  ExplodeFlags,  // the type of explode: flags joined by |
  EffectType,    // the type of emit-sfx
  UnitValue,     // what get reads and set writes
  Signal,        // the mask of signal and set-signal-mask
  Truth,         // a value put into a variable that only holds TRUE or FALSE
};

// Above the binary operators stand the prefix operators ! and get, and
// above those the primaries: a constant, a name, rand(...), get F(...).
constexpr int kPrefix = compiler::kPrefixPrecedence;

// The compiler's own table of operators, as the dialect groups them.
const compiler::BinaryOperator& OperatorOf(int32_t opcode, compiler::LogicGrouping logic) {
  // The tree holds no binary opcode that PrintsOperator refuses.
  return *compiler::FindBinaryOperator(opcode, logic);
}

class ScriptPrinter {
 public:
  ScriptPrinter(const Tree& tree, int32_t script, int32_t argumentCount, const Names& names,
                const Conventions& conventions, std::vector<std::string>& lines, UsedConstants& used)
      : t_(tree),
        script_(script),
        arguments_(argumentCount),
        names_(names),
        conventions_(conventions),
        lines_(lines),
        used_(used) {}

  void Block(const Block& block, int depth) {
    Line(depth - 1, "{");
    for (int k = 0; k < block.count; ++k) Statement(t_.Item(block, k), depth);
    Line(depth - 1, "}");
  }

  void Statement(const Stmt& s, int depth) {
    // Built behind its tabs in a buffer kept for the printer, then copied
    // into a line of its own size: no string grows step by step, and no
    // tabs are put in front afterwards.
    LineText& text = StartLine(depth);
    switch (s.kind) {
      case StmtKind::Command: Command(s, text); break;
      case StmtKind::Assign: Assign(s, text); break;
      case StmtKind::Call:
        text += s.opcode == OP_START_SCRIPT ? "start-script "sv : "call-script "sv;
        text.append(names_.scripts[static_cast<size_t>(s.operand[0])]).append("("sv);
        for (int k = 0; k < s.valueCount; ++k) {
          if (k > 0) text += ", "sv;
          Expression(text, t_.Value(s, k), Context::Number);
        }
        text += ");"sv;
        break;
      case StmtKind::Return:
        text += "return ("sv;
        Expression(text, t_.Value(s, 0), Context::Number);
        text += ");"sv;
        break;
      case StmtKind::BareReturn: text += "return;"sv; break;
      case StmtKind::Var:
        text += "var "sv;
        for (int32_t k = 0; k < s.operand[1]; ++k) {
          if (k > 0) text += ", "sv;
          text += Local(s.operand[0] + k);
        }
        text += ";"sv;
        break;
      case StmtKind::While:
        ConditionLine(depth, "while ("sv, s);
        Block(s.body, depth + 1);
        return;
      case StmtKind::If: If(s, depth); return;
      case StmtKind::Unreadable:
        // A line the compiler reads, so that compiling the text says what
        // the new file lacks rather than leaving it to a comment.
        lines_.push_back(IncompleteLine(s, depth));
        if (s.end <= s.at) {
          text += "// No code is given back: "sv;
        } else if (s.end - s.at == 1) {
          text += "// Word "sv;
          text.Number(s.at);
          text += " of the code is not given back: "sv;
        } else {
          text += "// Words "sv;
          text.Number(s.at);
          text += " to "sv;
          text.Number(s.end - 1);
          text += " of the code are not given back: "sv;
        }
        text += t_.notes[static_cast<size_t>(s.note)];
        text += "."sv;
        break;
    }
    lines_.push_back(text.Text());
  }

 private:
  // "#pragma quorvel incomplete Killed words 6 to 11", behind the tabs of
  // the comment it stands above.
  std::string IncompleteLine(const Stmt& s, int depth) const {
    std::string line(static_cast<size_t>(depth), '\t');
    line += "#pragma quorvel incomplete ";
    line += names_.scripts[static_cast<size_t>(script_)];
    if (s.end <= s.at) {
      line += " no code";
    } else if (s.end - s.at == 1) {
      line += " word " + std::to_string(s.at);
    } else {
      line += " words " + std::to_string(s.at) + " to " + std::to_string(s.end - 1);
    }
    return line;
  }

  void Line(int depth, std::string_view text) {
    LineText& line = StartLine(depth);
    line += text;
    lines_.push_back(line.Text());
  }

  // "while (", "if (" or "else if (", the statement's condition and ")".
  void ConditionLine(int depth, std::string_view head, const Stmt& s) {
    LineText& line = StartLine(depth);
    line += head;
    Condition(s, line);
    line += ")"sv;
    lines_.push_back(line.Text());
  }

  // else if for an else block that holds one if and nothing else.
  void If(const Stmt& first, int depth) {
    ConditionLine(depth, "if ("sv, first);
    Block(first.body, depth + 1);
    for (const Stmt* s = &first; s->hasElse;) {
      if (s->elseBody.count == 1 && t_.Item(s->elseBody, 0).kind == StmtKind::If) {
        s = &t_.Item(s->elseBody, 0);
        ConditionLine(depth, "else if ("sv, *s);
        Block(s->body, depth + 1);
        continue;
      }
      Line(depth, "else");
      Block(s->elseBody, depth + 1);
      break;
    }
  }

  void Condition(const Stmt& s, LineText& out) {
    const Expr& e = t_.exprs[static_cast<size_t>(t_.Value(s, 0))];
    if (e.kind == ExprKind::Constant && (e.value == 0 || e.value == 1)) {
      out += e.value ? "TRUE"sv : "FALSE"sv;
      return;
    }
    Expression(out, t_.Value(s, 0), Context::Number);
  }

  const std::string& Piece(int32_t n) const { return names_.pieces[static_cast<size_t>(n)]; }

  std::string Local(int32_t slot) const { return names_.Local(script_, slot, arguments_); }

  // Decompile names every sound that a readable play-sound plays.
  std::string_view Sound(int32_t n) const {
    const auto it = names_.sounds.find(n);
    return it == names_.sounds.end() ? std::string_view() : std::string_view(it->second);
  }

  // x = x + 1 reads ++x; a constant put where a piece number or a truth
  // value belongs reads as one.
  void Assign(const Stmt& s, LineText& text) {
    const bool local = s.opcode == OP_POP_LOCAL;
    const size_t n = static_cast<size_t>(s.operand[0]);
    const std::string localName = local ? Local(s.operand[0]) : std::string();
    const std::string& name = local ? localName : names_.statics[n];
    const Expr& e = t_.exprs[static_cast<size_t>(t_.Value(s, 0))];
    if (e.kind == ExprKind::Binary && (e.opcode == OP_ADD || e.opcode == OP_SUB)) {
      const Expr& left = t_.Kid(e, 0);
      const Expr& right = t_.Kid(e, 1);
      if (left.kind == (local ? ExprKind::Local : ExprKind::Static) && left.value == s.operand[0] &&
          right.kind == ExprKind::Constant && right.value == 1) {
        text.append(e.opcode == OP_ADD ? "++"sv : "--"sv).append(name).append(";"sv);
        return;
      }
    }
    const RoleNames& r = names_.roles;
    Context context = Context::Number;
    if (local) {
      // Looked at in place: a conditional of a table and an empty one would
      // copy the table.
      auto slot = [&](const std::vector<std::vector<bool>>& tables) {
        if (script_ >= static_cast<int32_t>(tables.size())) return false;
        const std::vector<bool>& table = tables[static_cast<size_t>(script_)];
        return n < table.size() && table[n];
      };
      if (slot(r.pieceSlots))
        context = Context::Piece;
      else if (slot(r.flagSlots))
        context = Context::Truth;
    } else if (n < r.flagStatics.size() && r.flagStatics[n]) {
      context = Context::Truth;
    }
    text += name;
    text += " = "sv;
    Expression(text, t_.Value(s, 0), context);
    text += ";"sv;
  }

  void Command(const Stmt& s, LineText& text) {
    auto value = [&](int k, Context context) { Expression(text, t_.Value(s, k), context); };
    const std::string_view axis = kAxes[s.operand[1] >= 0 && s.operand[1] <= 2 ? s.operand[1] : 0];
    switch (s.opcode) {
      case OP_MOVE:
      case OP_TURN:
      case OP_MOVE_NOW:
      case OP_TURN_NOW: {
        const bool move = s.opcode == OP_MOVE || s.opcode == OP_MOVE_NOW;
        const bool now = s.opcode == OP_MOVE_NOW || s.opcode == OP_TURN_NOW;
        const Context unit = move ? Context::Linear : Context::Angular;
        // The commonest line of a script.
        text += move ? "move "sv : "turn "sv;
        text += Piece(s.operand[0]);
        text += " to "sv;
        text += axis;
        text += ' ';
        value(now ? 0 : 1, unit);
        if (now) {
          text += " now"sv;
        } else {
          text += " speed "sv;
          value(0, unit);
        }
        break;
      }
      case OP_SPIN:
        text.append("spin "sv).append(Piece(s.operand[0])).append(" around "sv).append(axis).append(" speed "sv);
        value(1, Context::Angular);
        if (!IsZero(t_.Value(s, 0))) {
          text += " accelerate "sv;
          value(0, Context::Angular);
        }
        break;
      case OP_STOP_SPIN:
        text.append("stop-spin "sv).append(Piece(s.operand[0])).append(" around "sv).append(axis);
        if (!IsZero(t_.Value(s, 0))) {
          text += " decelerate "sv;
          value(0, Context::Angular);
        }
        break;
      case OP_SHOW: text.append("show "sv).append(Piece(s.operand[0])); break;
      case OP_HIDE: text.append("hide "sv).append(Piece(s.operand[0])); break;
      case OP_CACHE: text.append("cache "sv).append(Piece(s.operand[0])); break;
      case OP_DONT_CACHE: text.append("dont-cache "sv).append(Piece(s.operand[0])); break;
      case OP_SHADE: text.append("shade "sv).append(Piece(s.operand[0])); break;
      case OP_DONT_SHADE: text.append("dont-shade "sv).append(Piece(s.operand[0])); break;
      case OP_EMIT_SFX:
        text += "emit-sfx "sv;
        value(0, Context::EffectType);
        text.append(" from "sv).append(Piece(s.operand[0]));
        break;
      case OP_WAIT_FOR_TURN:
        text.append("wait-for-turn "sv).append(Piece(s.operand[0])).append(" around "sv).append(axis);
        break;
      case OP_WAIT_FOR_MOVE:
        text.append("wait-for-move "sv).append(Piece(s.operand[0])).append(" along "sv).append(axis);
        break;
      case OP_SLEEP:
        text += "sleep "sv;
        value(0, Context::Number);
        break;
      case OP_SIGNAL:
        text += "signal "sv;
        value(0, Context::Signal);
        break;
      case OP_SET_SIGNAL_MASK:
        text += "set-signal-mask "sv;
        value(0, Context::Signal);
        break;
      case OP_EXPLODE:
        text.append("explode "sv).append(Piece(s.operand[0])).append(" type "sv);
        value(0, Context::ExplodeFlags);
        break;
      case OP_SET:
        text += "set "sv;
        value(0, Context::UnitValue);
        text += " to "sv;
        value(1, Context::Number);
        break;
      case OP_ATTACH_UNIT:
        text += "attach-unit "sv;
        value(0, Context::Number);
        text += " to "sv;
        value(1, Context::Piece);
        break;
      case OP_DROP_UNIT:
        text += "drop-unit "sv;
        value(0, Context::Number);
        break;
      case OP_PLAY_SOUND:
        text.append("play-sound(\""sv).append(Sound(s.operand[0])).append("\", "sv);
        value(0, Context::Number);
        text += ")"sv;
        break;
      default: break;
    }
    text += ";"sv;
  }

  bool IsZero(int32_t e) const {
    const Expr& x = t_.exprs[static_cast<size_t>(e)];
    return x.kind == ExprKind::Constant && x.value == 0;
  }

  void Expression(LineText& out, int32_t e, Context context) { Term(out, e, 0, false, context); }

  // Print, with a constant, the most terms, printed without its call.
  void Term(LineText& out, int32_t index, int floor, bool followed, Context context) {
    const Expr& e = t_.exprs[static_cast<size_t>(index)];
    if (e.kind == ExprKind::Constant)
      Constant(out, e.value, context);
    else
      Print(out, index, floor, followed, context);
  }

  // `floor`: the least precedence that stands here without parentheses;
  // `followed`: text follows, so that a `get NAME` must be closed off.
  void Print(LineText& out, int32_t index, int floor, bool followed, Context context) {
    const Expr& e = t_.exprs[static_cast<size_t>(index)];
    switch (e.kind) {
      case ExprKind::Constant: Constant(out, e.value, context); return;
      case ExprKind::Local: out += Local(e.value); return;
      case ExprKind::Static: out += names_.statics[static_cast<size_t>(e.value)]; return;
      case ExprKind::Binary: {
        const compiler::BinaryOperator& op = OperatorOf(e.opcode, conventions_.dialect.logic);
        const bool fromRight = op.grouping == compiler::Grouping::Right;
        const bool parens = op.precedence < floor;
        if (parens) out += "("sv;
        // Units carry into the terms of a sum and the left factor of a
        // product or quotient ([4.6] * speed / 100), explosion flags into
        // the operands of a bitwise or.
        const bool units = context == Context::Linear || context == Context::Angular;
        const bool sum = units && (e.opcode == OP_ADD || e.opcode == OP_SUB);
        const bool product = units && (e.opcode == OP_MUL || e.opcode == OP_DIV);
        const bool flags = context == Context::ExplodeFlags && e.opcode == OP_BITWISE_OR;
        // The first piece of a run and an offset: missilebox1 + gun_2.
        const bool piece = context == Context::Piece && e.opcode == OP_ADD;
        // An operand of the same precedence stands bare on the side the
        // operator groups from.
        Term(out, t_.kids[static_cast<size_t>(e.firstKid)], op.precedence + (fromRight ? 1 : 0), true,
             sum || product || flags || piece ? context : Context::Number);
        out += " "sv;
        out += op.spelling;
        out += " "sv;
        Term(out, t_.kids[static_cast<size_t>(e.firstKid + 1)], op.precedence + (fromRight ? 0 : 1),
             parens ? false : followed, sum || flags ? context : Context::Number);
        if (parens) out += ")"sv;
        return;
      }
      case ExprKind::Not: {
        out += "!"sv;
        const Expr& kid = t_.Kid(e, 0);
        if (kid.kind == ExprKind::Constant && kid.value < 0) {
          out += '(';
          out.Number(kid.value);
          out += ')';
        } else {
          Term(out, t_.kids[static_cast<size_t>(e.firstKid)], kPrefix, followed, Context::Number);
        }
        return;
      }
      case ExprKind::UnitValue:
        if (followed) out += "("sv;
        out += "get "sv;
        Operand(out, t_.kids[static_cast<size_t>(e.firstKid)], Context::UnitValue);
        if (followed) out += ")"sv;
        return;
      case ExprKind::Rand:
        out += "rand("sv;
        Term(out, t_.kids[static_cast<size_t>(e.firstKid)], 0, false, Context::Number);
        out += ", "sv;
        Term(out, t_.kids[static_cast<size_t>(e.firstKid + 1)], 0, false, Context::Number);
        out += ")"sv;
        return;
      case ExprKind::Get: {
        out += "get "sv;
        Operand(out, t_.kids[static_cast<size_t>(e.firstKid)], Context::UnitValue);
        out += "("sv;
        // Arguments left out are pushed as 0: print up to the last that is not.
        int count = 4;
        while (count > 1 && IsZero(t_.kids[static_cast<size_t>(e.firstKid + count)])) --count;
        // The piece of PIECE_XZ and PIECE_Y by its name.
        const Expr& function = t_.Kid(e, 0);
        const bool ofPiece = function.kind == ExprKind::Constant && (function.value == 7 || function.value == 8);
        for (int k = 1; k <= count; ++k) {
          if (k > 1) out += ", "sv;
          const int32_t arg = t_.kids[static_cast<size_t>(e.firstKid + k)];
          Term(out, arg, 0, false, k == 1 && ofPiece ? Context::Piece : Context::Number);
        }
        out += ")"sv;
        return;
      }
    }
  }

  // A constant as what it stands for: in a unit, or by the name of a piece,
  // an explosion flag, an effect type or a unit value, where it has one.
  void Constant(LineText& out, int32_t value, Context context) {
    if (context == Context::Linear || context == Context::Angular) {
      const std::string& inUnit =
          names_.UnitTextOf(value, context == Context::Linear ? Unit::Linear : Unit::Angular, conventions_);
      if (!inUnit.empty()) {
        out += inUnit;
        return;
      }
    } else if (context == Context::Piece) {
      if (value >= 0 && static_cast<size_t>(value) < names_.pieces.size()) {
        out += Piece(value);
        return;
      }
    } else if (context == Context::Truth) {
      if (value == 0 || value == 1) {
        out += value ? "TRUE"sv : "FALSE"sv;
        return;
      }
    } else if (context == Context::Signal) {
      if (const auto found = names_.roles.signalNames.find(value); found != names_.roles.signalNames.end()) {
        out += found->second;
        return;
      }
    } else if (context != Context::Number) {
      const ConstantKind kind = context == Context::ExplodeFlags ? ConstantKind::ExplodeFlag
                                : context == Context::EffectType ? ConstantKind::EffectType
                                                                 : ConstantKind::UnitValue;
      if (const std::string& name = names_.ConstantName(kind, value); !name.empty()) {
        used_.Add(kind, value);
        out += name;
        return;
      }
    }
    out.Number(value);
  }

  // The operand of get: a constant or a name as it is, anything else in
  // parentheses.
  void Operand(LineText& out, int32_t index, Context context) {
    const Expr& e = t_.exprs[static_cast<size_t>(index)];
    const bool simple = e.kind == ExprKind::Constant || e.kind == ExprKind::Local || e.kind == ExprKind::Static;
    if (!simple) out += "("sv;
    Print(out, index, 0, false, simple ? context : Context::Number);
    if (!simple) out += ")"sv;
  }

  const Tree& t_;
  int32_t script_;
  int32_t arguments_;
  const Names& names_;
  const Conventions& conventions_;
  std::vector<std::string>& lines_;
  UsedConstants& used_;
};

}  // namespace

bool PrintsOperator(int32_t opcode) {
  return compiler::FindBinaryOperator(opcode, compiler::LogicGrouping::C) != nullptr;
}

std::string Names::Local(int32_t script, int32_t slot, int32_t argumentCount) const {
  if (script >= 0 && static_cast<size_t>(script) < roles.slotNames.size()) {
    const auto& named = roles.slotNames[static_cast<size_t>(script)];
    if (slot >= 0 && static_cast<size_t>(slot) < named.size() && !named[static_cast<size_t>(slot)].empty())
      return named[static_cast<size_t>(slot)];
  }
  return (slot < argumentCount ? argumentPrefix : localPrefix) + std::to_string(slot);
}

// The mod's own name first, then the game's; a name that a header gives
// another value, or that the file uses for something else, is not used.
namespace {

// What a unit text depends on: the word, its unit's scale and the rounding
// it must read back in (none: both).
struct UnitKey {
  int32_t word;
  Unit unit;
  int8_t rounding;  // -1 for both
  int64_t scale, divisor;
  bool operator==(const UnitKey&) const = default;
};
struct UnitKeyHash {
  size_t operator()(const UnitKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.word) | static_cast<uint64_t>(k.unit) << 32 |
                 static_cast<uint64_t>(static_cast<uint8_t>(k.rounding)) << 40;
    h = (h ^ static_cast<uint64_t>(k.scale)) * 0x9E3779B97F4A7C15u;
    h = (h ^ static_cast<uint64_t>(k.divisor)) * 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

}  // namespace

// Kept for the thread, not per text: the files of a batch share most of
// their constants, and each new one costs the shortest-text search and two
// checks by the compiler's conversion. Bounded, for batches of any length.
const std::string& Names::UnitTextOf(int32_t word, Unit unit, const Conventions& conventions) const {
  thread_local std::unordered_map<UnitKey, std::string, UnitKeyHash> texts;
  const compiler::Dialect& d = conventions.dialect;
  const bool linear = unit == Unit::Linear;
  const UnitKey key{word, unit, conventions.ownRounding ? static_cast<int8_t>(d.rounding) : int8_t{-1},
                    linear ? d.linearScale : d.angularScale, linear ? 1 : d.angularDivisor};
  const auto found = texts.find(key);
  if (found != texts.end()) return found->second;
  if (texts.size() >= (size_t{1} << 16)) texts.clear();
  return texts.emplace(key, UnitText(word, unit, d, conventions.ownRounding)).first->second;
}

const std::string& Names::ConstantName(ConstantKind kind, int32_t value) const {
  const uint64_t key = ConstantKey(kind, value);
  Recent& recent = recent_[ConstantSlot(key)];
  if (recent.key != key) recent = {key, &FindConstantName(kind, value)};
  return *recent.name;
}

const std::string& Names::FindConstantName(ConstantKind kind, int32_t value) const {
  const auto key = std::make_pair(kind, value);
  if (const auto found = constantNames_.find(key); found != constantNames_.end()) return found->second;
  std::string name = headers != nullptr ? HeaderConstantName(*headers, kind, value) : "";
  if (name.empty()) {
    name = GameConstantName(kind, value);
    if (!name.empty() && headers != nullptr && headers->macros.count(name) && headers->ValueOf(name) != value)
      name.clear();
  }
  if (std::find(fileNames.begin(), fileNames.end(), compiler::FoldLower(name)) != fileNames.end()) name.clear();
  return constantNames_.emplace(key, name).first->second;
}

void PrintScript(const Tree& tree, const ScriptStructure& script, int32_t index, const std::string& name,
                 int32_t argumentCount, const Names& names, const Conventions& conventions,
                 std::vector<std::string>& lines, UsedConstants& used) {
  std::string head = name + "(";
  for (int32_t k = 0; k < argumentCount; ++k) {
    if (k > 0) head += ", "sv;
    head += names.Local(index, k, argumentCount);
  }
  lines.push_back(head + ")");
  ScriptPrinter printer(tree, index, argumentCount, names, conventions, lines, used);
  // The arguments are the first local creations; those beyond them stay vars.
  Block body = script.body;
  lines.push_back("{");
  for (int k = 0; k < body.count; ++k) {
    const Stmt& s = tree.Item(body, k);
    if (k == 0 && s.kind == StmtKind::Var && argumentCount > 0) {
      if (s.operand[1] == argumentCount) continue;
      Stmt rest = s;
      rest.operand[0] += argumentCount;
      rest.operand[1] -= argumentCount;
      printer.Statement(rest, 1);
      continue;
    }
    printer.Statement(s, 1);
  }
  lines.push_back("}");
}

}  // namespace quorvel::decompiler

#include "compiler/parser.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "cob/words.h"
#include "compiler/constants.h"

namespace quorvel::compiler {

namespace {

// An identifier in lower case (a-z folded), without allocating for names of
// up to 64 bytes: every name the parser meets is folded once.
class Folded {
 public:
  explicit Folded(std::string_view text) : size_(text.size()) {
    char* out = small_;
    if (size_ > sizeof small_) {
      large_.resize(size_);
      out = large_.data();
    }
    for (size_t i = 0; i < size_; ++i) out[i] = FoldLower(text[i]);
  }
  Folded(const Folded&) = delete;
  Folded& operator=(const Folded&) = delete;
  std::string_view view() const { return {size_ > sizeof small_ ? large_.data() : small_, size_}; }
  operator std::string_view() const { return view(); }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  size_t size_;
  char small_[64];
  std::string large_;
};

// Name tables looked up by a folded view.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>>;

// Words that begin statements or expressions and so name nothing else.
constexpr std::string_view kReserved[] = {
    "piece", "static-var", "var", "if", "else", "while", "return", "sleep", "signal", "set-signal-mask",
    "start-script", "call-script", "move", "turn", "spin", "stop-spin", "wait-for-turn", "wait-for-move",
    "show", "hide", "cache", "dont-cache", "shade", "dont-shade", "emit-sfx", "explode", "set", "get",
    "rand", "attach-unit", "drop-unit", "play-sound", "true", "false", "and", "or", "not",
};


struct BinaryOp {
  std::string_view punct;  // the operator's spelling, or
  std::string_view word;   // its keyword
  int level;               // C's precedence, higher binds tighter
  int32_t opcode;
};

constexpr BinaryOp kBinaryOps[] = {
    {"||", "or", 1, OP_OR},        {"^^", "", 2, OP_XOR},       {"&&", "and", 3, OP_AND},
    {"|", "", 4, OP_BITWISE_OR},   {"^", "", 5, OP_BITWISE_XOR}, {"&", "", 6, OP_BITWISE_AND},
    {"==", "", 7, OP_EQUAL},       {"!=", "", 7, OP_NOT_EQUAL}, {"<", "", 8, OP_LESS},
    {"<=", "", 8, OP_LESS_EQUAL},  {">", "", 8, OP_GREATER},    {">=", "", 8, OP_GREATER_EQUAL},
    {"+", "", 9, OP_ADD},          {"-", "", 9, OP_SUB},        {"*", "", 10, OP_MUL},
    {"/", "", 10, OP_DIV},
};

const BinaryOp* BinaryOpOf(int32_t opcode) {
  for (const BinaryOp& op : kBinaryOps)
    if (op.opcode == opcode) return &op;
  return nullptr;
}

// A prefix operator of an operand.
struct Prefix {
  char op = 0;  // '!', '-' or '+'
  SourcePos pos;
};

class Parser {
 public:
  Parser(Preprocessor& pp, Diagnostics& diags, const Dialect& dialect, Program& program)
      : pp_(pp), diags_(diags), dialect_(dialect), p_(program) {
    cur_ = pp_.Next();
  }

  void Run() {
    while (cur_.kind != TokenKind::End && !Stopped()) {
      if (IsWord("piece")) {
        NameList(p_.pieces, pieceIndex_, "piece");
      } else if (IsWord("static-var")) {
        NameList(p_.statics, staticIndex_, "static variable");
      } else if (cur_.Is(";")) {
        Advance();
      } else if (cur_.kind == TokenKind::Identifier && !IsReserved(Folded(cur_.text))) {
        ScriptDefinition();
      } else {
        Error(cur_.pos, "expected a declaration or a script");
        SkipTopLevel();
      }
    }
  }

 private:
  // --- tokens -------------------------------------------------------------

  void Advance() {
    if (havePeek_) {
      cur_ = peek_;
      havePeek_ = false;
    } else {
      cur_ = pp_.Next();
    }
  }
  // The token after cur_.
  const Token& Peek() {
    if (!havePeek_) {
      peek_ = pp_.Next();
      havePeek_ = true;
    }
    return peek_;
  }
  bool IsWord(std::string_view lower) const {
    return cur_.kind == TokenKind::Identifier && EqualsFolded(cur_.text, lower);
  }
  bool Stopped() const { return stop_ || diags_.Full(); }

  // One error per statement: the rest of a statement that went wrong says
  // nothing new.
  void Error(SourcePos pos, std::string message) {
    if (panic_ || pp_.Stopped()) return;  // the preprocessor said why the tokens end
    panic_ = true;
    if (cur_.kind == TokenKind::Invalid && pos.line == cur_.pos.line && pos.column == cur_.pos.column) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(cur_.text[0]));
      message = "stray '" + std::string(hex) + "' in program";
    }
    diags_.Error(pos, std::move(message));
  }

  bool Expect(std::string_view punct, const char* what) {
    if (cur_.Is(punct)) {
      Advance();
      return true;
    }
    Error(cur_.pos, std::string("expected ") + what);
    return false;
  }
  bool ExpectWord(std::string_view lower) {
    if (IsWord(lower)) {
      Advance();
      return true;
    }
    Error(cur_.pos, "expected '" + std::string(lower) + "'");
    return false;
  }

  // After an error: on to the end of the statement (its ';', consumed) or of
  // the block (its '}', left for the block).
  void SkipStatement() {
    int depth = 0;
    while (cur_.kind != TokenKind::End && !Stopped()) {
      if (cur_.Is("{")) {
        ++depth;
      } else if (cur_.Is("}")) {
        if (depth == 0) break;
        if (--depth == 0) {
          Advance();
          break;
        }
      } else if (cur_.Is(";") && depth == 0) {
        Advance();
        break;
      }
      Advance();
    }
    panic_ = false;
  }

  void SkipTopLevel() {
    int depth = 0;
    while (cur_.kind != TokenKind::End && !Stopped()) {
      const bool close = cur_.Is("}");
      if (cur_.Is("{")) ++depth;
      if (close && depth > 0) --depth;
      const bool end = depth == 0 && (cur_.Is(";") || close);
      Advance();
      if (end) break;
    }
    panic_ = false;
  }

  // --- declarations -------------------------------------------------------

  void NameList(std::vector<std::string>& names, NameIndex& index, const char* what) {
    Advance();
    for (;;) {
      if (cur_.kind != TokenKind::Identifier || IsReserved(Folded(cur_.text))) {
        Error(cur_.pos, std::string("expected a ") + what + " name");
        SkipTopLevel();
        return;
      }
      const Folded folded(cur_.text);
      if (index.count(folded)) {
        Error(cur_.pos, std::string("redefinition of ") + what + " " + Quoted(cur_.text));
      } else {
        index.emplace(std::string(folded.view()), static_cast<int32_t>(names.size()));
        names.emplace_back(cur_.text);
      }
      Advance();
      if (cur_.Is(",")) {
        Advance();
        continue;
      }
      if (cur_.Is(";")) {
        Advance();
        panic_ = false;
        return;
      }
      Error(cur_.pos, "expected ',' or ';' after a name");
      SkipTopLevel();
      return;
    }
  }

  void ScriptDefinition() {
    Script script;
    script.name = std::string(cur_.text);
    script.pos = cur_.pos;
    Advance();
    locals_.clear();
    if (!Expect("(", "'(' after the script name")) {
      SkipTopLevel();
      return;
    }
    if (!cur_.Is(")")) {
      for (;;) {
        if (!DeclareLocal()) {
          SkipTopLevel();
          return;
        }
        ++script.argCount;
        if (cur_.Is(",")) {
          Advance();
          continue;
        }
        break;
      }
    }
    if (!Expect(")", "')' after the arguments") || !cur_.Is("{")) {
      if (!panic_) Error(cur_.pos, "expected '{' to begin the script's body");
      SkipTopLevel();
      return;
    }
    script.body = Block(1);
    panic_ = false;
    p_.scripts.push_back(std::move(script));
  }

  bool DeclareLocal() {
    if (cur_.kind != TokenKind::Identifier || IsReserved(Folded(cur_.text))) {
      Error(cur_.pos, "expected a variable name");
      return false;
    }
    const Folded folded(cur_.text);
    if (std::find(locals_.begin(), locals_.end(), folded) != locals_.end()) {
      Error(cur_.pos, "redefinition of local variable " + Quoted(cur_.text));
      return false;
    }
    locals_.emplace_back(folded.view());
    Advance();
    return true;
  }

  // --- statements ---------------------------------------------------------

  uint32_t Add(Stmt s) {
    p_.stmts.push_back(s);
    return static_cast<uint32_t>(p_.stmts.size() - 1);
  }
  uint32_t Add(Expr e) {
    p_.exprs.push_back(e);
    return static_cast<uint32_t>(p_.exprs.size() - 1);
  }

  // cur_ is '{'.
  uint32_t Block(int depth) {
    Stmt block;
    block.kind = StmtKind::Block;
    block.pos = cur_.pos;
    Advance();
    std::vector<uint32_t> items;
    while (!cur_.Is("}") && !Stopped()) {
      if (cur_.kind == TokenKind::End) {
        Error(cur_.pos, "expected '}' at end of input");
        stop_ = true;
        break;
      }
      items.push_back(Statement(depth));
    }
    if (cur_.Is("}")) Advance();
    block.firstItem = static_cast<uint32_t>(p_.lists.size());
    block.itemCount = static_cast<uint32_t>(items.size());
    p_.lists.insert(p_.lists.end(), items.begin(), items.end());
    return Add(block);
  }

  uint32_t Statement(int depth) {
    if (depth > kMaxNesting) {
      Error(cur_.pos, "statements nested too deeply");
      stop_ = true;
      return Add(Stmt{});
    }
    Stmt s;
    s.pos = cur_.pos;
    if (cur_.Is("{")) return Block(depth + 1);
    if (cur_.Is(";")) {
      Advance();
      return Add(s);
    }
    if (cur_.Is("++") || cur_.Is("--")) {
      const bool up = cur_.Is("++");
      Advance();
      const bool ok = Increment(&s, up) && EndOfStatement();
      if (!ok) SkipStatement();
      return Add(s);
    }
    if (cur_.kind != TokenKind::Identifier) {
      Error(cur_.pos, "expected a statement");
      SkipStatement();
      return Add(s);
    }
    const Folded word(cur_.text);
    bool ok = true;
    if (word == "if" || word == "while") {
      Advance();
      s.kind = word == "if" ? StmtKind::If : StmtKind::While;
      ok = Expect("(", word == "if" ? "'(' after 'if'" : "'(' after 'while'") && Value(&s.value) &&
           Expect(")", "')' after the condition");
      if (!ok) {
        SkipStatement();
        return Add(s);
      }
      s.body = Statement(depth + 1);
      if (s.kind == StmtKind::If && IsWord("else")) {
        Advance();
        s.elseBody = Statement(depth + 1);
      }
      return Add(s);
    }
    if (word == "var") {
      Advance();
      s.kind = StmtKind::Locals;
      for (ok = DeclareLocal(); ok; ok = DeclareLocal()) {
        ++s.index;
        if (!cur_.Is(",")) break;
        Advance();
      }
    } else if (word == "return") {
      Advance();
      s.kind = StmtKind::Return;
      if (!cur_.Is(";")) ok = Value(&s.value);
    } else if (word == "sleep" || word == "signal" || word == "set-signal-mask" || word == "drop-unit") {
      Advance();
      s.kind = StmtKind::ValueCommand;
      s.opcode = word == "sleep" ? OP_SLEEP : word == "signal" ? OP_SIGNAL : word == "drop-unit" ? OP_DROP_UNIT : OP_SET_SIGNAL_MASK;
      ok = Value(&s.value);
    } else if (word == "start-script" || word == "call-script") {
      Advance();
      s.kind = StmtKind::Call;
      s.opcode = word == "start-script" ? OP_START_SCRIPT : OP_CALL_SCRIPT;
      ok = CallStatement(&s);
    } else if (word == "move" || word == "turn") {
      Advance();
      s.kind = StmtKind::Motion;
      ok = Piece(&s.piece) && ExpectWord("to") && Axis(&s.axis) && Value(&s.value);
      if (ok && IsWord("now")) {
        Advance();
        s.opcode = word == "move" ? OP_MOVE_NOW : OP_TURN_NOW;
      } else if (ok) {
        s.opcode = word == "move" ? OP_MOVE : OP_TURN;
        ok = IsWord("speed") ? (Advance(), Value(&s.extra)) : (Error(cur_.pos, "expected 'speed' or 'now'"), false);
      }
    } else if (word == "spin") {
      Advance();
      s.kind = StmtKind::Spin;
      ok = Piece(&s.piece) && ExpectWord("around") && Axis(&s.axis) && ExpectWord("speed") && Value(&s.value);
      if (ok && IsWord("accelerate")) {
        Advance();
        ok = Value(&s.extra);
      }
    } else if (word == "stop-spin") {
      Advance();
      s.kind = StmtKind::StopSpin;
      ok = Piece(&s.piece) && ExpectWord("around") && Axis(&s.axis);
      if (ok && IsWord("decelerate")) {
        Advance();
        ok = Value(&s.value);
      }
    } else if (word == "wait-for-turn" || word == "wait-for-move") {
      Advance();
      s.kind = StmtKind::Wait;
      s.opcode = word == "wait-for-turn" ? OP_WAIT_FOR_TURN : OP_WAIT_FOR_MOVE;
      ok = Piece(&s.piece) && ExpectWord(word == "wait-for-turn" ? "around" : "along") && Axis(&s.axis);
    } else if (const int32_t op = PieceCommandOpcode(word); op != 0) {
      Advance();
      s.kind = StmtKind::PieceCommand;
      s.opcode = op;
      ok = Piece(&s.piece);
    } else if (word == "emit-sfx") {
      Advance();
      s.kind = StmtKind::PieceValue;
      s.opcode = OP_EMIT_SFX;
      ok = Value(&s.value) && ExpectWord("from") && Piece(&s.piece);
    } else if (word == "explode") {
      Advance();
      s.kind = StmtKind::PieceValue;
      s.opcode = OP_EXPLODE;
      ok = Piece(&s.piece) && ExpectWord("type") && Value(&s.value);
    } else if (word == "set") {
      Advance();
      s.kind = StmtKind::Set;
      ok = Value(&s.value) && ExpectWord("to") && Value(&s.extra);
    } else if (word == "attach-unit") {
      Advance();
      s.kind = StmtKind::AttachUnit;
      ok = Value(&s.value) && ExpectWord("to") && Value(&s.extra);
    } else if (IsReserved(word)) {
      Error(cur_.pos, "expected a statement, not " + Quoted(cur_.text));
      ok = false;
    } else {
      ok = Assignment(&s);
    }
    if (!(ok && EndOfStatement())) SkipStatement();
    return Add(s);
  }

  bool EndOfStatement() {
    if (!cur_.Is(";")) {
      Error(cur_.pos, "expected ';' after statement");
      return false;
    }
    Advance();
    panic_ = false;
    return true;
  }

  // The variable an assignment or an increment stores into.
  bool Target(Stmt* s) {
    const Token name = cur_;
    const Folded folded(name.text);
    if (name.kind != TokenKind::Identifier) {
      Error(name.pos, "expected a variable name");
      return false;
    }
    if (const auto local = std::find(locals_.begin(), locals_.end(), folded); local != locals_.end()) {
      s->opcode = OP_POP_LOCAL;
      s->index = static_cast<int32_t>(local - locals_.begin());
    } else if (const auto st = staticIndex_.find(folded); st != staticIndex_.end()) {
      s->opcode = OP_POP_STATIC;
      s->index = st->second;
    } else {
      Error(name.pos, "use of undeclared variable " + Quoted(name.text));
      return false;
    }
    Advance();
    return true;
  }

  // ++x and --x store x + 1 and x - 1.
  bool Increment(Stmt* s, bool up) {
    s->kind = StmtKind::Assign;
    const SourcePos pos = cur_.pos;
    if (!Target(s)) return false;
    IncrementValue(s, up, pos);
    return true;
  }

  void IncrementValue(Stmt* s, bool up, SourcePos pos) {
    Expr var;
    var.kind = s->opcode == OP_POP_LOCAL ? ExprKind::Local : ExprKind::Static;
    var.value = s->index;
    var.pos = pos;
    Expr sum;
    sum.kind = ExprKind::Binary;
    sum.value = up ? OP_ADD : OP_SUB;
    sum.left = Add(var);
    sum.right = Constant(1, pos);
    sum.pos = pos;
    s->value = Add(sum);
  }

  static int32_t PieceCommandOpcode(std::string_view word) {
    if (word == "show") return OP_SHOW;
    if (word == "hide") return OP_HIDE;
    if (word == "cache") return OP_CACHE;
    if (word == "dont-cache") return OP_DONT_CACHE;
    if (word == "shade") return OP_SHADE;
    if (word == "dont-shade") return OP_DONT_SHADE;
    return 0;
  }

  bool Assignment(Stmt* s) {
    s->kind = StmtKind::Assign;
    const Token name = cur_;
    const Folded folded(name.text);
    const bool known = std::find(locals_.begin(), locals_.end(), folded) != locals_.end() || staticIndex_.count(folded);
    if (!known) {
      const Token& next = Peek();
      Error(name.pos, next.Is("=") || next.Is("++") || next.Is("--") ? "use of undeclared variable " + Quoted(name.text)
                                                                     : "unknown statement " + Quoted(name.text));
      return false;
    }
    if (!Target(s)) return false;
    if (cur_.Is("++") || cur_.Is("--")) {
      // x++ and x-- as statements, the same as ++x and --x.
      IncrementValue(s, cur_.Is("++"), name.pos);
      Advance();
      return true;
    }
    return Expect("=", "'=' after the variable") && Value(&s->value);
  }

  bool CallStatement(Stmt* s) {
    if (cur_.kind != TokenKind::Identifier || IsReserved(Folded(cur_.text))) {
      Error(cur_.pos, "expected a script name");
      return false;
    }
    s->index = static_cast<int32_t>(p_.scriptRefs.size());
    p_.scriptRefs.push_back({std::string(cur_.text), cur_.pos});
    Advance();
    std::vector<uint32_t> args;
    if (!Expect("(", "'(' after the script name")) return false;
    if (!cur_.Is(")")) {
      for (;;) {
        uint32_t arg;
        if (!Value(&arg)) return false;
        args.push_back(arg);
        if (!cur_.Is(",")) break;
        Advance();
      }
    }
    if (!Expect(")", "')' after the arguments")) return false;
    s->firstItem = static_cast<uint32_t>(p_.lists.size());
    s->itemCount = static_cast<uint32_t>(args.size());
    p_.lists.insert(p_.lists.end(), args.begin(), args.end());
    return true;
  }

  bool Piece(int32_t* piece) {
    if (cur_.kind == TokenKind::Identifier) {
      const auto it = pieceIndex_.find(Folded(cur_.text));
      if (it != pieceIndex_.end()) {
        *piece = it->second;
        Advance();
        return true;
      }
      Error(cur_.pos, "unknown piece " + Quoted(cur_.text));
      return false;
    }
    Error(cur_.pos, "expected a piece name");
    return false;
  }

  bool Axis(int32_t* axis) {
    static constexpr std::string_view kAxes[] = {"x-axis", "y-axis", "z-axis"};
    for (int32_t a = 0; a < 3; ++a) {
      if (IsWord(kAxes[a])) {
        *axis = a;
        Advance();
        return true;
      }
    }
    Error(cur_.pos, "expected x-axis, y-axis or z-axis");
    return false;
  }

  // --- expressions --------------------------------------------------------

  bool Value(uint32_t* node) {
    depth_ = 0;
    *node = BinaryExpr(0);
    return *node != kNoNode;
  }

  const BinaryOp* CurrentBinaryOp() const {
    if (cur_.kind == TokenKind::Punct) {
      for (const BinaryOp& op : kBinaryOps)
        if (cur_.text == op.punct) return &op;
    } else if (cur_.kind == TokenKind::Identifier && cur_.text.size() <= 3) {
      for (const BinaryOp& op : kBinaryOps)
        if (!op.word.empty() && EqualsFolded(cur_.text, op.word)) return &op;
    }
    return nullptr;
  }

  // `first`: a prefix that stands before the operand in another token, the
  // second sign of "a--b" (a minus and a negative b) or "a++b".
  uint32_t BinaryExpr(int minLevel, Prefix first = {}) {
    uint32_t left = UnaryExpr(first);
    while (left != kNoNode) {
      const bool doubled = cur_.Is("--") || cur_.Is("++");
      const BinaryOp* op = doubled ? BinaryOpOf(cur_.Is("--") ? OP_SUB : OP_ADD) : CurrentBinaryOp();
      if (op == nullptr || op->level <= minLevel) {
        if (cur_.Is("%")) {
          Error(cur_.pos, "the '%' operator has no code word");
          return kNoNode;
        }
        break;
      }
      Expr e;
      e.kind = ExprKind::Binary;
      e.value = op->opcode;
      e.pos = cur_.pos;
      const Prefix sign = doubled ? Prefix{cur_.text[0], cur_.pos} : Prefix{};
      Advance();
      e.left = left;
      // AND groups from the right in the shipped files ("a AND b AND c" is
      // a AND (b AND c)); every other operator from the left.
      e.right = BinaryExpr(op->opcode == OP_AND ? op->level - 1 : op->level, sign);
      if (e.right == kNoNode) return kNoNode;
      left = Add(e);
    }
    return left;
  }

  // Prefix operators are gathered in a loop, so that a long run of them
  // takes no stack.
  uint32_t UnaryExpr(Prefix first) {
    std::vector<Prefix> prefixes;
    if (first.op != 0) prefixes.push_back(first);
    for (;;) {
      if (cur_.Is("!") || IsWord("not")) {
        prefixes.push_back({'!', cur_.pos});
      } else if (cur_.Is("-") || cur_.Is("+")) {
        prefixes.push_back({cur_.text[0], cur_.pos});
      } else if (cur_.Is("--") || cur_.Is("++")) {
        prefixes.push_back({cur_.text[0], cur_.pos});
        prefixes.push_back({cur_.text[0], cur_.pos});
      } else {
        break;
      }
      Advance();
    }
    uint32_t node;
    if (!prefixes.empty() && prefixes.back().op == '-' && cur_.kind == TokenKind::Number) {
      // A minus before a number makes a negative constant, down to -2^31.
      const Token number = cur_;
      Advance();
      int32_t value;
      if (!IntegerLiteral(number, &value, true)) return kNoNode;
      node = Constant(value, prefixes.back().pos);
      prefixes.pop_back();
    } else {
      node = Primary();
    }
    for (auto it = prefixes.rbegin(); it != prefixes.rend() && node != kNoNode; ++it) {
      if (it->op == '+') continue;
      Expr e;
      e.pos = it->pos;
      if (it->op == '-') {
        if (p_.exprs[node].kind == ExprKind::Constant) {
          if (p_.exprs[node].value == INT32_MIN) {
            Error(it->pos, "constant out of range");
            return kNoNode;
          }
          p_.exprs[node].value = -p_.exprs[node].value;
          p_.exprs[node].pos = it->pos;
          continue;
        }
        e.kind = ExprKind::Binary;
        e.value = OP_SUB;
        e.left = Constant(0, it->pos);
        e.right = node;
      } else {
        e.kind = ExprKind::Not;
        e.left = node;
      }
      node = Add(e);
    }
    return node;
  }

  struct Nest {
    Parser& p;
    bool ok;
    explicit Nest(Parser& parser) : p(parser), ok(++parser.depth_ <= kMaxNesting) {
      if (!ok) {
        p.Error(p.cur_.pos, "expression nested too deeply");
        p.stop_ = true;
      }
    }
    ~Nest() { --p.depth_; }
  };

  uint32_t Constant(int32_t value, SourcePos pos) {
    Expr e;
    e.value = value;
    e.pos = pos;
    return Add(e);
  }

  uint32_t Primary() {
    const Token t = cur_;
    if (t.kind == TokenKind::Number) {
      Advance();
      int32_t value;
      if (!IntegerLiteral(t, &value)) return kNoNode;
      return Constant(value, t.pos);
    }
    if (t.Is("[") || t.Is("<")) return ScaledConstant();
    if (t.Is("(")) {
      Nest nest(*this);
      if (!nest.ok) return kNoNode;
      Advance();
      const uint32_t inner = BinaryExpr(0);
      if (inner == kNoNode || !Expect(")", "')'")) return kNoNode;
      return inner;
    }
    if (t.kind != TokenKind::Identifier) {
      Error(t.pos, "expected an expression");
      return kNoNode;
    }
    const Folded word(t.text);
    if (word == "true" || word == "false") {
      Advance();
      return Constant(word == "true" ? 1 : 0, t.pos);
    }
    if (word == "rand") return RandExpr();
    if (word == "unknown_unit_value" && Peek().Is("(")) {
      // The name translators give a value number that has no name of its
      // own: UNKNOWN_UNIT_VALUE(74) is 74.
      Nest nest(*this);
      if (!nest.ok) return kNoNode;
      Advance();
      Advance();
      const uint32_t inner = BinaryExpr(0);
      if (inner == kNoNode || !Expect(")", "')'")) return kNoNode;
      return inner;
    }
    if (word == "get") return GetExpr();
    if (IsReserved(word)) {
      Error(t.pos, "expected an expression, not " + Quoted(t.text));
      return kNoNode;
    }
    Advance();
    Expr e;
    e.pos = t.pos;
    if (const auto local = std::find(locals_.begin(), locals_.end(), word); local != locals_.end()) {
      e.kind = ExprKind::Local;
      e.value = static_cast<int32_t>(local - locals_.begin());
    } else if (const auto st = staticIndex_.find(word); st != staticIndex_.end()) {
      e.kind = ExprKind::Static;
      e.value = st->second;
    } else if (const auto piece = pieceIndex_.find(word); piece != pieceIndex_.end()) {
      e.value = piece->second;  // a piece's name is its number
    } else {
      Error(t.pos, "use of undeclared identifier " + Quoted(t.text));
      return kNoNode;
    }
    return Add(e);
  }

  // A whole number, decimal or 0x-hexadecimal. `negated`: it follows a
  // minus sign, and *value is the negative number (down to -2^31).
  bool IntegerLiteral(const Token& t, int32_t* value, bool negated = false) {
    const std::string_view text = t.text;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t limit = hex ? 0xFFFFFFFFu : negated ? uint64_t{1} << 31 : INT32_MAX;
    uint64_t v = 0;
    bool valid = true;
    for (size_t i = hex ? 2 : 0; i < text.size() && valid && v <= limit; ++i) {
      const char c = FoldLower(text[i]);
      const int d = (c >= '0' && c <= '9') ? c - '0' : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      valid = d >= 0;
      v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (valid && v <= limit) {
      const uint32_t bits = static_cast<uint32_t>(v);
      *value = static_cast<int32_t>(negated ? 0u - bits : bits);
      return true;
    }
    if (!valid && !hex && LinearWord(text)) {
      Error(t.pos, "a number with a point must stand in [ ] or < >");
    } else {
      Error(t.pos, valid ? "constant out of range" : "invalid number " + Quoted(text));
    }
    return false;
  }

  // [x] in linear units, <x> in degrees.
  uint32_t ScaledConstant() {
    const Token open = cur_;
    const bool linear = open.Is("[");
    Advance();
    std::string text;
    if (cur_.Is("-") || cur_.Is("+")) {
      text = std::string(cur_.text);
      Advance();
    }
    if (cur_.kind != TokenKind::Number) {
      Error(cur_.pos, "expected a number in " + std::string(linear ? "[ ]" : "< >"));
      return kNoNode;
    }
    const Token number = cur_;
    text += std::string(number.text);
    Advance();
    const std::optional<int32_t> word = ScaledWord(text, linear ? dialect_.linearScale : kAngularScale, dialect_.rounding);
    if (!word) {
      // A malformed number, or one whose word does not fit.
      const std::string_view n = number.text;
      const bool wellFormed = n.find_first_not_of("0123456789.") == std::string_view::npos &&
                              std::count(n.begin(), n.end(), '.') <= 1;
      Error(number.pos, wellFormed ? "constant out of range" : "invalid number " + Quoted(n));
      return kNoNode;
    }
    if (!Expect(linear ? "]" : ">", linear ? "']' after the number" : "'>' after the number")) return kNoNode;
    return Constant(*word, open.pos);
  }

  uint32_t RandExpr() {
    Expr e;
    e.kind = ExprKind::Rand;
    e.pos = cur_.pos;
    Advance();
    Nest nest(*this);
    if (!nest.ok || !Expect("(", "'(' after 'rand'")) return kNoNode;
    e.left = BinaryExpr(0);
    if (e.left == kNoNode || !Expect(",", "',' between the bounds of rand")) return kNoNode;
    e.right = BinaryExpr(0);
    if (e.right == kNoNode || !Expect(")", "')' after the bounds of rand")) return kNoNode;
    return Add(e);
  }

  // get VALUE, or get FUNCTION(arguments) with up to four arguments.
  uint32_t GetExpr() {
    Expr e;
    e.pos = cur_.pos;
    Advance();
    Nest nest(*this);
    if (!nest.ok) return kNoNode;
    e.left = Primary();
    if (e.left == kNoNode) return kNoNode;
    if (!cur_.Is("(")) {
      e.kind = ExprKind::GetUnitValue;
      return Add(e);
    }
    e.kind = ExprKind::Get;
    const Token open = cur_;
    Advance();
    std::vector<uint32_t> args;
    if (!cur_.Is(")")) {
      for (;;) {
        const uint32_t arg = BinaryExpr(0);
        if (arg == kNoNode) return kNoNode;
        args.push_back(arg);
        if (!cur_.Is(",")) break;
        Advance();
      }
    }
    if (!Expect(")", "')' after the arguments of get")) return kNoNode;
    if (args.size() > 4) {
      Error(open.pos, "get takes at most 4 arguments");
      return kNoNode;
    }
    e.firstArg = static_cast<uint32_t>(p_.lists.size());
    e.argCount = static_cast<uint32_t>(args.size());
    p_.lists.insert(p_.lists.end(), args.begin(), args.end());
    return Add(e);
  }

  Preprocessor& pp_;
  Diagnostics& diags_;
  Dialect dialect_;
  Program& p_;
  Token cur_;
  Token peek_;
  bool havePeek_ = false;
  bool panic_ = false;
  bool stop_ = false;
  int depth_ = 0;
  std::vector<std::string> locals_;
  NameIndex pieceIndex_, staticIndex_;
};

}  // namespace

bool IsReserved(std::string_view folded) {
  static const std::unordered_set<std::string_view> reserved(std::begin(kReserved), std::end(kReserved));
  return reserved.count(folded) != 0;
}

void ParseProgram(Preprocessor& pp, Diagnostics& diags, const Dialect& dialect, Program& program) {
  Parser parser(pp, diags, dialect, program);
  parser.Run();
}

}  // namespace quorvel::compiler

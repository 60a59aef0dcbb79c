/*
 * Turns source files into one stream of tokens, carrying out directives and expanding macros on
 * the way. Open files lie on a stack of frames, each with its own lexer, and the token at a file's
 * end or at a "#" that begins a line goes through a slower path that pops frames or runs a
 * directive. Names are expanded by pushing the replacement onto a stack of pending tokens, whose
 * back is the next token, and reading on from there. Each token carries the number of a hide set,
 * the macros it may no longer expand to, which is what ends recursion. #if lines use the same
 * expansion over a list of their own, then a small evaluator. Begin must succeed before tokens are
 * asked for, and after a fatal error only the end token is given.
 */
#include "compiler/preprocessor.h"

#include <algorithm>

#include "cob/plural.h"

namespace quorvel::compiler {

namespace {

bool IsIdent(const Token& t, std::string_view word) { return t.kind == TokenKind::Identifier && t.text == word; }

// Integer of a #if operand: decimal or 0x-hexadecimal, with C's integer
// suffixes left out.
bool ParseIfNumber(std::string_view text, int64_t* value) {
  // Unsigned, so that a value too large for 64 bits wraps instead of being undefined:
  // 0xFFFFFFFFFFFFFFFF ends as -1. For 0x1F the loop makes 1, then 1 * 16 + 15 = 31.
  uint64_t v = 0;
  size_t i = 0;
  int base = 10;
  // The size test leaves "0x" alone to the decimal loop, which refuses it at the x. A leading zero
  // does not change the base: 010 is 10.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    // One character that is no digit of the base refuses the whole text, so 10L fails at its L.
    const char c = FoldLower(text[i]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  *value = static_cast<int64_t>(v);
  return true;
}

// The integer expression of a #if line, in C's precedence, evaluated in
// 64-bit two's complement.
class IfExpression {
 public:
  IfExpression(const std::vector<Token>& tokens, Diagnostics& diags, SourcePos where)
      : tokens_(tokens), diags_(diags), where_(where) {}

  bool Evaluate(int64_t* value) {
    if (tokens_.empty()) return Fail(where_, "#if with no expression");
    *value = Binary(0);
    if (failed_) return false;
    // Tokens are left when the climb stopped at something that is no binary operator. "1 2" and "1
    // (" report a missing operator, while "1 )" reports the ")" itself.
    if (i_ < tokens_.size()) {
      const Token& t = tokens_[i_];
      return Fail(t.pos, t.kind == TokenKind::Punct && !t.Is("(")
                             ? "token " + Quoted(t.text) + " is not valid in #if expressions"
                             : "missing binary operator before " + Quoted(t.text));
    }
    return true;
  }

 private:
  // Bounds the recursion through prefix operators and parentheses, so that a long run of "(" or
  // "!" gives an error instead of using up the stack. 63 parentheses around a number still pass.
  static constexpr int kMaxDepth = 64;

  // Reports the first error alone: what follows while the calls unwind is a consequence of it. The
  // false it returns lets Evaluate fail in one statement.
  bool Fail(SourcePos pos, std::string message) {
    if (!failed_) diags_.Error(pos, std::move(message));
    failed_ = true;
    return false;
  }
  const Token* Peek() const { return i_ < tokens_.size() ? &tokens_[i_] : nullptr; }
  // At the end of the tokens the last one gives the position, so that "ends too early" points at
  // the line's end.
  SourcePos Here() const {
    return i_ < tokens_.size() ? tokens_[i_].pos : (tokens_.empty() ? where_ : tokens_.back().pos);
  }

  // Higher binds tighter. Levels begin at 1, so that Binary(0) takes every operator of the table.
  // Any other token, a ")" included, gives -1, which ends the loop in Binary.
  static int Precedence(const Token& t) {
    if (t.kind != TokenKind::Punct) return -1;
    static constexpr std::pair<std::string_view, int> kLevels[] = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},
        {">", 7},  {"<=", 7}, {">=", 7}, {"+", 8}, {"-", 8}, {"*", 9},  {"/", 9},  {"%", 9},
    };
    for (const auto& [text, level] : kLevels)
      if (t.text == text) return level;
    return -1;
  }

  // Takes operators that bind tighter than minLevel. The right side is read with the operator's
  // own level, so an equal one is left to this loop and groups to the left: 10 - 4 - 3 makes 6,
  // then 3. In 1 + 2 * 3 the right side of + takes the *, level 9 over 8, and the sum is 7.
  int64_t Binary(int minLevel) {
    int64_t left = Unary();
    while (!failed_) {
      const Token* op = Peek();
      const int level = op ? Precedence(*op) : -1;
      if (level < 0 || level < minLevel + 1) break;
      ++i_;
      const int64_t right = Binary(level);
      if (failed_) break;
      left = Apply(*op, left, right);
    }
    return left;
  }

  int64_t Apply(const Token& op, int64_t a, int64_t b) {
    // Sums, differences and products are made unsigned, where overflow wraps; in signed arithmetic
    // it would be undefined. Comparisons and division stay signed.
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    const std::string_view o = op.text;
    if (o == "||") return (a || b) ? 1 : 0;
    if (o == "&&") return (a && b) ? 1 : 0;
    if (o == "|") return a | b;
    if (o == "^") return a ^ b;
    if (o == "&") return a & b;
    if (o == "==") return a == b;
    if (o == "!=") return a != b;
    if (o == "<") return a < b;
    if (o == ">") return a > b;
    if (o == "<=") return a <= b;
    if (o == ">=") return a >= b;
    if (o == "+") return static_cast<int64_t>(ua + ub);
    if (o == "-") return static_cast<int64_t>(ua - ub);
    if (o == "*") return static_cast<int64_t>(ua * ub);
    // Only / and % get this far, and both need a divisor other than zero.
    if (b == 0) {
      Fail(op.pos, "division by zero in #if");
      return 0;
    }
    // The one signed quotient that does not fit 64 bits. The division is undefined in C++ and
    // traps on some processors, so the wrapped results are given directly: the dividend itself for
    // /, 0 for %.
    if (a == INT64_MIN && b == -1) return o == "/" ? a : 0;
    return o == "/" ? a / b : a % b;
  }

  int64_t Unary() {
    // The count goes down again only on return from Primary, so it measures nesting and not
    // length: 1 + 1 + 1 stays at depth 1. After a failure it no longer matters, as the evaluation
    // ends.
    if (++depth_ > kMaxDepth) {
      Fail(Here(), "#if expression nested too deeply");
      return 0;
    }
    int64_t v = Primary();
    --depth_;
    return v;
  }

  int64_t Primary() {
    const Token* t = Peek();
    if (t == nullptr) {
      Fail(Here(), "#if expression ends too early");
      return 0;
    }
    // The token is consumed before its kind is known. Each branch below may then recurse and finds
    // the next token in place.
    ++i_;
    if (t->Is("!")) return Unary() == 0 ? 1 : 0;
    // Negated as unsigned, because the lowest 64-bit value has no signed opposite.
    if (t->Is("-")) return static_cast<int64_t>(0 - static_cast<uint64_t>(Unary()));
    if (t->Is("+")) return Unary();
    if (t->Is("~")) return ~Unary();
    if (t->Is("(")) {
      // Starts again from level 0, since inside parentheses the operators around them have no say.
      // It stops at the ")", which is no operator, and leaves it to be checked here.
      const int64_t v = Binary(0);
      if (failed_) return 0;
      const Token* close = Peek();
      if (close == nullptr || !close->Is(")")) {
        Fail(Here(), "missing ')' in #if expression");
        return 0;
      }
      ++i_;
      return v;
    }
    if (t->kind == TokenKind::Identifier) return 0;  // a name that is no macro
    if (t->kind == TokenKind::Number) {
      int64_t v = 0;
      if (!ParseIfNumber(t->text, &v)) Fail(t->pos, "invalid integer " + Quoted(t->text) + " in #if");
      return v;
    }
    Fail(t->pos, "token " + Quoted(t->text) + " is not valid in #if expressions");
    return 0;
  }

  const std::vector<Token>& tokens_;
  Diagnostics& diags_;
  SourcePos where_;
  // Index of the next token to read; it only moves forward.
  size_t i_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};

}  // namespace

// Where Expand gets tokens once its pending ones are used up: the open files, or the list of a #if
// line. A source must go on giving an end token after its last one, since Expand may ask again.
struct Preprocessor::TokenSource {
  virtual ~TokenSource() = default;
  virtual Token Get() = 0;
};

Preprocessor::Preprocessor(FileReader& reader, SourceSet& sources, Diagnostics& diags,
                           std::vector<std::string> includeDirs)
    : reader_(reader), sources_(sources), diags_(diags), includeDirs_(std::move(includeDirs)) {
  // Set 0 is the empty one. HideWith relies on that number and treats it apart.
  hideSets_.emplace_back();
  hideIndex_[{}] = 0;
}

Preprocessor::~Preprocessor() = default;

// For errors after which reading on makes no sense. Expand and ReadFromFilesSlowly test fatal_
// first and then give the end token, so callers stop in the usual way.
void Preprocessor::Fatal(SourcePos pos, std::string message) {
  diags_.Error(pos, std::move(message));
  fatal_ = true;
  FindPlain();
}

// The count runs over the whole program, not one expansion, and is charged for arguments read as
// well as for tokens put out. It bounds macros that double at each level, where thirty short
// definitions would give a billion tokens. After a false the caller must stop, as the error is
// already fatal.
bool Preprocessor::Spend(size_t tokens, SourcePos pos) {
  expanded_ += tokens;
  if (expanded_ <= kMaxExpandedTokens) return true;
  Fatal(pos, "macro expansion too large");
  return false;
}

bool Preprocessor::Defined(std::string_view name) const {
  // #undef leaves the name in the table with definition -1, so finding it is not enough.
  const MacroName* found = names_.Find(name);
  return found != nullptr && found->definition >= 0;
}

// The sets are kept sorted by macro number, which the binary search needs; HideWith inserts in
// that order.
bool Preprocessor::Hidden(uint32_t hide, uint32_t macro) const {
  const std::vector<uint32_t>& set = hideSets_[hide];
  return std::binary_search(set.begin(), set.end(), macro);
}

// Gives the number of the set `hide` with `macro` added. The macro must not be in it yet, which
// Expand ensures by asking Hidden first. With A defined as B and B as A, numbered 0 and 1, reading
// A gives B with set {0}, then A with set {0, 1}, and that A is hidden and stays a name.
uint32_t Preprocessor::HideWith(uint32_t hide, uint32_t macro) {
  // Most names that expand come from the files, with no hide set: their sets
  // are kept by macro, without the searches. A set made twice under two
  // numbers hides the same names.
  if (hide == 0) {
    if (macro >= aloneHidden_.size()) aloneHidden_.resize(macro + 1, 0);
    uint32_t& id = aloneHidden_[macro];  // never 0, the empty set's: it holds the macro
    if (id == 0) {
      id = static_cast<uint32_t>(hideSets_.size());
      hideSets_.push_back({macro});
    }
    return id;
  }
  const auto cached = hideWith_.find({hide, macro});
  if (cached != hideWith_.end()) return cached->second;
  // A copy, because set `hide` is still in use by other tokens and must not change under its
  // number.
  std::vector<uint32_t> set = hideSets_[hide];
  set.insert(std::upper_bound(set.begin(), set.end(), macro), macro);
  uint32_t id;
  const auto known = hideIndex_.find(set);
  if (known != hideIndex_.end()) {
    id = known->second;
  } else {
    id = static_cast<uint32_t>(hideSets_.size());
    // The index takes its copy before the set is moved into the list. The other way round it would
    // store an empty key.
    hideIndex_.emplace(set, id);
    hideSets_.push_back(std::move(set));
  }
  hideWith_.emplace(std::make_pair(hide, macro), id);
  return id;
}

// Opens the main file, and above it the predefined text when there is some. Returns false, with
// the reason reported and no frame open, when the file cannot be read.
bool Preprocessor::Begin(const std::string& path, const std::string& predefined) {
  auto begin = [&](std::string_view bytes) {
    const uint32_t id = sources_.Add(path, bytes);
    frames_.push_back({std::make_unique<Lexer>(sources_.File(id), id, diags_), conditions_.size()});
    if (!predefined.empty()) {
      // Read first, as the top of the include stack.
      const uint32_t line = sources_.Add("<command line>", predefined);
      frames_.push_back({std::make_unique<Lexer>(sources_.File(line), line, diags_), conditions_.size()});
    }
    FindPlain();
    return true;
  };
  // A file held in memory is cleaned from where it lies, without a copy.
  if (const std::string* held = reader_.Held(path)) return begin(*held);
  FileContent content = reader_.Read(path);
  switch (content.status) {
    case FileContent::Status::Ok: return begin(content.bytes);
    case FileContent::Status::NotFound: diags_.FileError(path, "no such file"); break;
    case FileContent::Status::IsDirectory: diags_.FileError(path, "is a folder, not a file"); break;
    case FileContent::Status::TooLarge: diags_.FileError(path, "file larger than 64 MB"); break;
    case FileContent::Status::Unreadable: diags_.FileError(path, "cannot read the file: " + content.reason); break;
  }
  return false;
}

void Preprocessor::ExpandName(Token& t) {
  // The name goes through the pending tokens so that it takes the same path as one that came out
  // of a macro.
  pending_.push_back(t);
  t = ExpandPending();
}

// The files stand behind the pending tokens, so a macro may find its "(" beyond its own text: with
// g defined as f, in g(1) the f comes from the expansion and the "(1)" from the file.
Token Preprocessor::ExpandPending() {
  struct FileSource : TokenSource {
    Preprocessor& pp;
    explicit FileSource(Preprocessor& p) : pp(p) {}
    Token Get() override {
      Token t;
      pp.ReadFromFiles(t);
      return t;
    }
  } files(*this);
  return Expand(pending_, files);
}

void Preprocessor::ReadFromFilesSlowly(Token& t) {
  for (;;) {
    // Tested on each round, because the token before may have closed the last file or run a
    // directive that failed for good.
    if (fatal_ || diags_.Full() || frames_.empty()) {
      t = end_;
      return;
    }
    // The top frame is looked up anew each time: ReadSlowly may have pushed or popped one.
    frames_.back().lexer->Read(t);
    const bool plain = t.kind != TokenKind::End && !(t.lineStart && t.Is("#")) && !Skipping();
    if (plain || ReadSlowly(t)) return;
  }
}

// The token the files gave when it ends a file, begins a directive or lies
// in a skipped group: true when it is to be given after all.
bool Preprocessor::ReadSlowly(Token& t) {
  if (t.kind == TokenKind::End) {
    // Only the conditions this file opened are dropped, each with an error. Those below the base
    // belong to the file that includes it and must still be in force when reading goes back there.
    while (conditions_.size() > frames_.back().conditionBase) {
      diags_.Error(conditions_.back().pos, "unterminated conditional directive");
      conditions_.pop_back();
    }
    frames_.pop_back();
    // The end of an included file is not passed on, so a macro call may run past it. The end of
    // the last file is kept and given from then on.
    if (frames_.empty()) end_ = t;
    FindPlain();
    return false;
  }
  if (t.lineStart && t.Is("#")) {
    const Token hash = t;
    Directive(hash);  // may open a file or a group, or close one
    FindPlain();
    return false;
  }
  return !Skipping();
}

// Gives the next token that expands no further. Pending tokens come before the source, and a
// replaced name leads back to the top of the loop, so its result is scanned again together with
// what follows.
Token Preprocessor::Expand(std::vector<Token>& pending, TokenSource& source) {
  for (;;) {
    if (fatal_) return end_;
    Token t;
    if (!pending.empty()) {
      t = pending.back();
      pending.pop_back();
    } else {
      t = source.Get();
    }
    // MayBeName spares most words the table lookup.
    if (t.kind != TokenKind::Identifier || !MayBeName(t.text)) return t;
    const MacroName* found = names_.Find(t.text);
    if (found == nullptr || found->definition < 0) return t;
    // Held by value: reading a call's arguments may meet a #define that
    // replaces this macro.
    const uint32_t id = found->id;
    const Macro macro = definitions_[static_cast<size_t>(found->definition)];
    if (Hidden(t.hide, id)) return t;
    // A number or an operator alone, as most definitions are: it is the
    // next token, and no name to look up again.
    if (!macro.functionLike && macro.bodyCount == 1 && bodies_[macro.firstBody].kind != TokenKind::Identifier) {
      Token out = bodies_[macro.firstBody];
      out.hide = HideWith(t.hide, id);
      // The result takes the place of the name, so later errors point to where the macro was used
      // and not to its definition.
      out.pos = t.pos;
      out.lineStart = false;
      return Spend(1, t.pos) ? out : end_;
    }
    if (!ExpandMacro(t, id, macro, pending, source)) return t;
  }
}

// False means that the name stands for itself and the caller gives it out. True means that it was
// used up, by an expansion or by an error, and the caller reads on.
bool Preprocessor::ExpandMacro(const Token& name, uint32_t id, const Macro& macro, std::vector<Token>& pending,
                               TokenSource& source) {
  auto take = [&]() {
    if (pending.empty()) return source.Get();
    Token t = pending.back();
    pending.pop_back();
    return t;
  };
  std::vector<std::vector<Token>> args;
  if (macro.functionLike) {
    Token open = take();
    if (!open.Is("(")) {
      // The token read in vain goes back on top, so it is the next one after the name.
      pending.push_back(open);  // a function-like macro's name alone is a name
      return false;
    }
    std::vector<Token> current;
    int depth = 0;
    for (;;) {
      Token a = take();
      if (a.kind == TokenKind::End) {
        diags_.Error(name.pos, "unterminated argument list invoking macro " + Quoted(name.text));
        // The end token is put back so that the caller meets it too; the arguments collected so
        // far are dropped.
        pending.push_back(a);
        return true;
      }
      if (a.Is("(")) {
        ++depth;
      } else if (a.Is(")")) {
        // Only a ")" at depth 0 closes the call, and only a comma there separates: f(a, (b, c))
        // has the two arguments "a" and "(b, c)".
        if (depth == 0) break;
        --depth;
      } else if (a.Is(",") && depth == 0) {
        args.push_back(std::move(current));
        current.clear();
        continue;
      }
      current.push_back(a);
      if (!Spend(1, name.pos)) return true;
    }
    args.push_back(std::move(current));
    // "f()" reads as one empty argument. That is right for a macro with one parameter, but one
    // with none has to see zero.
    if (macro.paramCount == 0 && args.size() == 1 && args[0].empty()) args.clear();
    if (args.size() != macro.paramCount) {
      diags_.Error(name.pos, "macro " + Quoted(name.text) + " takes " +
                                 Counted(static_cast<int64_t>(macro.paramCount), "argument") + ", not " +
                                 std::to_string(args.size()));
      return true;
    }
  }

  const uint32_t hide = HideWith(name.hide, id);
  // Taken only after the arguments are read: a #define met among them may grow params_ and leave
  // an earlier iterator dangling.
  const auto params = params_.begin() + macro.firstParam;
  // Kept between expansions: nothing from here to the insert below expands.
  std::vector<Token>& out = expansion_;
  out.clear();
  for (uint32_t k = 0; k < macro.bodyCount; ++k) {
    const Token& b = bodies_[macro.firstBody + k];
    if (b.kind == TokenKind::Identifier && macro.paramCount > 0) {
      const auto param = std::find(params, params + macro.paramCount, b.text);
      if (param != params + macro.paramCount) {
        const std::vector<Token>& arg = args[static_cast<size_t>(param - params)];
        // Arguments go in as written and expand when the result is read again. They keep their own
        // hide sets, so with f(x) defined as x+1, f(f(1)) still expands the inner f and gives
        // 1+1+1.
        out.insert(out.end(), arg.begin(), arg.end());
        continue;
      }
    }
    Token t = b;
    // Body tokens alone get the name's set with this macro added, which keeps the macro from
    // expanding inside its own text.
    t.hide = hide;
    t.pos = name.pos;
    out.push_back(t);
  }
  // An argument may span lines and bring line starts with it, while the result counts as a part of
  // the name's line.
  for (Token& t : out) t.lineStart = false;
  if (!Spend(out.size(), name.pos)) return true;
  // Reversed, as the back of pending is read first.
  pending.insert(pending.end(), out.rbegin(), out.rend());
  return true;
}

// Collects the tokens up to the next one that begins a line, which is only peeked at. The end
// token must count as beginning a line too, or this would not stop. The vector is reused by the
// next directive, so the reference holds only until then.
const std::vector<Token>& Preprocessor::RestOfLine() {
  line_.clear();
  Lexer& lexer = *frames_.back().lexer;
  while (!lexer.Peek().lineStart) line_.push_back(lexer.Next());
  return line_;
}

// One directive: its name, whether it counts while lines are skipped (the
// conditionals do, to keep their nesting), and what it does.
struct Preprocessor::DirectiveRow {
  std::string_view name;
  bool whileSkipping;
  void (*run)(Preprocessor& p, const Token& hash, const Token& name, const std::vector<Token>& line);
};

const Preprocessor::DirectiveRow* Preprocessor::FindDirective(std::string_view name) {
  using Line = const std::vector<Token>&;
  // The lambdas capture nothing and so convert to plain function pointers, which lets the table be
  // built once.
  static const DirectiveRow kDirectives[] = {
      {"if", true, [](Preprocessor& p, const Token& h, const Token& n, Line l) { p.IfDirective(h, n, l); }},
      {"ifdef", true, [](Preprocessor& p, const Token& h, const Token& n, Line l) { p.IfDirective(h, n, l); }},
      {"ifndef", true, [](Preprocessor& p, const Token& h, const Token& n, Line l) { p.IfDirective(h, n, l); }},
      {"elif", true, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.ElseDirective(n, l); }},
      {"else", true, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.ElseDirective(n, l); }},
      {"endif", true, [](Preprocessor& p, const Token&, const Token& n, Line) { p.EndifDirective(n); }},
      {"define", false, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.Define(l, n); }},
      {"undef", false, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.UndefDirective(n, l); }},
      {"include", false, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.Include(l, n); }},
      {"error", false, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.ErrorDirective(n, l); }},
      {"pragma", false, [](Preprocessor& p, const Token&, const Token& n, Line l) { p.PragmaDirective(n, l); }},
  };
  for (const DirectiveRow& row : kDirectives)
    if (row.name == name) return &row;
  return nullptr;
}

// The whole line is consumed before anything is decided, so a skipped or unknown directive leaves
// no tokens behind for the program.
void Preprocessor::Directive(const Token& hash) {
  Lexer& lexer = *frames_.back().lexer;
  if (lexer.Peek().lineStart) return;  // "#" alone
  const Token name = lexer.Next();
  const std::vector<Token>& line = RestOfLine();
  const std::string_view d = name.kind == TokenKind::Identifier ? name.text : std::string_view();
  const DirectiveRow* row = FindDirective(d);
  // In a skipped group unknown directives pass without an error, since the text there need not be
  // meant for this compiler.
  if (Skipping() && (row == nullptr || !row->whileSkipping)) return;
  if (row != nullptr) {
    row->run(*this, hash, name, line);
  } else if (EqualsFolded(d, "define") || EqualsFolded(d, "include")) {
    // "#DEFINE" and "#INCLUDE" begin lines of the reading text of a COB file.
    diags_.Error(name.pos, "invalid preprocessing directive #" + std::string(name.text) +
                               ": this looks like the reading text of a COB file, which does not compile; "
                               "the structured text (quorvel-cli --structured) does");
  } else {
    diags_.Error(name.pos, "invalid preprocessing directive #" + std::string(name.text));
  }
}

// #if, #ifdef, #ifndef: a group kept when its condition holds; inside a
// skipped group, one that is never kept.
void Preprocessor::IfDirective(const Token& hash, const Token& name, const std::vector<Token>& line) {
  const std::string_view d = name.text;
  if (conditions_.size() >= kMaxConditionDepth) {
    Fatal(name.pos, "#if nested too deeply");
    return;
  }
  if (Skipping()) {
    // Not active, yet marked as taken, so that a later #elif or #else of it stays off as well. Its
    // condition is not evaluated, so it gives no errors either.
    conditions_.push_back({false, true, false, hash.pos});
    return;
  }
  // Stays false when the line is malformed: the group is then skipped, and its #else is kept.
  bool value = false;
  if (d == "if") {
    value = Evaluate(line, name);
  } else if (line.empty() || line[0].kind != TokenKind::Identifier) {
    diags_.Error(name.pos, "no macro name given in #" + std::string(d) + " directive");
  } else {
    // For an undefined name under #ifndef both sides are false, so they are equal and the group is
    // kept.
    value = Defined(line[0].text) == (d == "ifdef");
  }
  conditions_.push_back({value, value, false, hash.pos});
}

// #elif, #else: the next group of the innermost #if, kept when none was.
void Preprocessor::ElseDirective(const Token& name, const std::vector<Token>& line) {
  const std::string_view d = name.text;
  if (conditions_.empty()) {
    diags_.Error(name.pos, "#" + std::string(d) + " without #if");
    return;
  }
  Condition& c = conditions_.back();
  if (c.elseSeen) {
    diags_.Error(name.pos, "#" + std::string(d) + " after #else");
    return;
  }
  if (d == "else") {
    // Must read `taken` before the next line sets it. After "#if 0" and "#elif 1" taken is true,
    // so the #else is off.
    c.active = !c.taken;
    c.taken = true;
    c.elseSeen = true;
  } else if (c.taken) {
    // An earlier group was kept. The expression is not evaluated, so a mistake in it goes
    // unreported.
    c.active = false;
  } else {
    c.active = Evaluate(line, name);
    c.taken = c.active;
  }
}

// #endif, of an #if of this file only.
void Preprocessor::EndifDirective(const Token& name) {
  // The base is how many conditions were open when the file began. With a base of 2 the stack must
  // hold at least 3 before one is popped.
  if (conditions_.empty() || conditions_.size() <= frames_.back().conditionBase)
    diags_.Error(name.pos, "#endif without #if");
  else
    conditions_.pop_back();
}

// The entry stays, marked by -1, so that the name keeps its number. Undefining a name that was
// never defined does nothing.
void Preprocessor::UndefDirective(const Token& name, const std::vector<Token>& line) {
  if (line.empty() || line[0].kind != TokenKind::Identifier)
    diags_.Error(name.pos, "no macro name given in #undef directive");
  else if (MacroName* found = names_.Find(line[0].text))
    found->definition = -1;
}

// The tokens are joined by single spaces whatever the source had: "a+b" is shown as "a + b".
// Reading goes on after the error.
void Preprocessor::ErrorDirective(const Token& name, const std::vector<Token>& line) {
  // Built by appending: GCC 12 warns falsely of overlapping copies in
  // "#error " + text here.
  std::string message = "#error ";
  for (size_t k = 0; k < line.size(); ++k) {
    if (k > 0) message += ' ';
    message.append(line[k].text);
  }
  diags_.Error(name.pos, std::move(message));
}

// Only this program's own pragma means anything; other compilers skip it as
// an unknown one.
void Preprocessor::PragmaDirective(const Token& name, const std::vector<Token>& line) {
  // "#pragma quorvel incomplete SCRIPT WHAT": the structured text's mark of
  // words it could not give back, which the compiled file then lacks.
  if (line.size() >= 3 && line[0].text == "quorvel" && line[1].text == "incomplete") {
    std::string what;
    for (size_t k = 3; k < line.size(); ++k) what += std::string(k > 3 ? " " : "") + std::string(line[k].text);
    const std::string script(line[2].text);
    // With the position 0, rfind tests for a prefix only. A line that ends after the script name
    // leaves `what` empty and gets the second wording.
    const bool words = what.rfind("word", 0) == 0;
    diags_.Warning(name.pos, "script '" + script + "' is incomplete: " +
                                 (words ? "the text leaves " + what +
                                              " of the file's code out, and the compiled file "
                                              "lacks them"
                                        : "the text gives none of its code back, and the compiled file lacks it"));
    return;
  }
  if (line.size() >= 2 && line[0].text == "quorvel" && line[1].text == "dialect" && onDialectPragma) {
    std::string text;
    // Spaces are put back only where the source had some, so that a text the lexer cut into
    // several tokens reaches the callback in one piece.
    for (size_t k = 2; k < line.size(); ++k)
      text += std::string(k > 2 && line[k].spaceBefore ? " " : "") + std::string(line[k].text);
    onDialectPragma(name.pos, text);
  }
}

// Parameters and bodies are appended to shared vectors, and a Macro holds positions in them.
// Redefining a name adds a new entry and leaves the old one's tokens in place, so a copy of the
// old Macro that Expand still holds remains valid.
void Preprocessor::Define(const std::vector<Token>& line, const Token& directive) {
  if (line.empty() || line[0].kind != TokenKind::Identifier) {
    diags_.Error(line.empty() ? directive.pos : line[0].pos, "macro names must be identifiers");
    return;
  }
  Macro macro;
  macro.firstParam = static_cast<uint32_t>(params_.size());
  size_t i = 1;
  // Only a "(" that touches the name opens parameters: "F(x) x" takes one, while "F (x) x" takes
  // none and has "(x) x" as its body.
  if (line.size() > 1 && line[1].Is("(") && !line[1].spaceBefore) {
    macro.functionLike = true;
    i = 2;
    if (i < line.size() && line[i].Is(")")) {
      ++i;
    } else {
      for (;;) {
        if (i >= line.size() || line[i].kind != TokenKind::Identifier) {
          // Takes back the parameters this line has already added, so that a refused definition
          // leaves params_ as it was.
          params_.resize(macro.firstParam);
          diags_.Error(i < line.size() ? line[i].pos : line.back().pos, "expected parameter name in macro");
          return;
        }
        params_.push_back(line[i++].text);
        if (i < line.size() && line[i].Is(",")) {
          ++i;
          continue;
        }
        if (i < line.size() && line[i].Is(")")) {
          ++i;
          break;
        }
        params_.resize(macro.firstParam);
        diags_.Error(i < line.size() ? line[i].pos : line.back().pos, "expected ',' or ')' in macro parameters");
        return;
      }
    }
  }
  macro.paramCount = static_cast<uint32_t>(params_.size()) - macro.firstParam;
  macro.firstBody = static_cast<uint32_t>(bodies_.size());
  // What is left after the name and parameters. i is at most the line's size here, so an empty
  // body counts 0.
  macro.bodyCount = static_cast<uint32_t>(line.size() - i);
  bodies_.insert(bodies_.end(), line.begin() + static_cast<std::ptrdiff_t>(i), line.end());
  // A new name gets the table's size before the insertion as its number, so numbers run from 0
  // without gaps. A known name keeps its own.
  const auto [name, added] = names_.TryEmplace(line[0].text, MacroName{static_cast<uint32_t>(names_.Size()), -1});
  const size_t bit = NameBit(line[0].text);
  // The upper part of the number picks a 64-bit word and the low six bits the place in it: 130 is
  // bit 2 of word 2. #undef does not clear it, so a set bit does not prove that the macro is
  // defined.
  nameBits_[bit >> 6] |= uint64_t{1} << (bit & 63);
  name->definition = static_cast<int32_t>(definitions_.size());
  definitions_.push_back(macro);
}

// Three steps: settle `defined`, expand the rest, evaluate. An error in any of them counts as
// false. With FOO defined as 0, "defined FOO" must give 1, which it could not if FOO had already
// become 0.
bool Preprocessor::Evaluate(const std::vector<Token>& line, const Token& directive) {
  // "defined NAME" and "defined(NAME)" are decided before any expansion.
  static const std::string_view kOne = "1", kZero = "0";
  std::vector<Token> replaced;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!IsIdent(line[i], "defined")) {
      replaced.push_back(line[i]);
      continue;
    }
    Token value = line[i];
    // A copy of the word `defined` made into a number; its position is kept for error messages.
    value.kind = TokenKind::Number;
    value.punct = 0;
    value.word = 0;
    size_t at = i + 1;
    const bool paren = at < line.size() && line[at].Is("(");
    if (paren) ++at;
    if (at >= line.size() || line[at].kind != TokenKind::Identifier) {
      diags_.Error(line[i].pos, "operator 'defined' requires an identifier");
      return false;
    }
    value.text = Defined(line[at].text) ? kOne : kZero;
    if (paren) {
      if (at + 1 >= line.size() || !line[at + 1].Is(")")) {
        diags_.Error(line[at].pos, "missing ')' after 'defined'");
        return false;
      }
      ++at;
    }
    i = at;
    replaced.push_back(value);
  }
  // Having a source of its own keeps a macro call in a #if from reading into the lines below: an
  // unclosed argument list ends with the line.
  struct FromList : TokenSource {
    const std::vector<Token>& list;
    size_t next = 0;
    Token end;
    explicit FromList(const std::vector<Token>& l) : list(l) {}
    Token Get() override { return next < list.size() ? list[next++] : end; }
  } source(replaced);
  source.end.pos = line.empty() ? directive.pos : line.back().pos;
  std::vector<Token> pending, expanded;
  // Stops at the first end token, so a default-made Token must be of that kind.
  for (Token t = Expand(pending, source); t.kind != TokenKind::End; t = Expand(pending, source)) expanded.push_back(t);
  // The expansion was cut short, and evaluating the rest would only add misleading errors.
  if (fatal_) return false;
  int64_t value = 0;
  IfExpression expression(expanded, diags_, directive.pos);
  return expression.Evaluate(&value) && value != 0;
}

// Tries the including file's folder, then the include folders in order, all by exact name before
// any by other case, so an exact match in a later folder wins over a near one in an earlier
// folder. Returns "" when nothing matches. The name must not be empty.
std::string Preprocessor::Resolve(const std::string& name, const std::string& fromFolder, FileContent* content) {
  std::vector<std::string> folders{fromFolder};
  folders.insert(folders.end(), includeDirs_.begin(), includeDirs_.end());
  auto tryPath = [&](const std::string& path) {
    // A file already loaded is not read again. `content` then says Ok but holds no bytes, so the
    // caller must look in the sources first.
    if (sources_.Find(path) >= 0) {
      content->status = FileContent::Status::Ok;
      return true;
    }
    *content = reader_.Read(path);
    // A folder or an unreadable file ends the search too, and the caller reports it instead of
    // going on to the next folder.
    return content->status != FileContent::Status::NotFound;
  };
  for (const std::string& folder : folders) {
    const std::string path = JoinPath(folder, name);
    if (tryPath(path)) return path;
  }
  // Sources written on systems that ignore letter case name their headers
  // in any case: each part of the name may match an entry in another case.
  for (const std::string& folder : folders) {
    std::string path = name.size() > 0 && name[0] == '/' ? "/" : folder;
    bool found = true;
    size_t start = name[0] == '/' ? 1 : 0;
    // Walks the name part by part: "inc/a.h" gives "inc", then "a.h", each replaced by the entry
    // as the folder spells it. The first part without a match ends the walk.
    while (found && start <= name.size()) {
      const size_t slash = std::min(name.find('/', start), name.size());
      const std::string part = name.substr(start, slash - start);
      start = slash + 1;
      // Empty parts are skipped, and "." and ".." are joined as they stand, without a search in
      // the folder's listing.
      if (part.empty() || part == "." || part == "..") {
        if (!part.empty()) path = JoinPath(path, part);
        continue;
      }
      found = false;
      for (const std::string& entry : reader_.List(path)) {
        if (entry.size() != part.size()) continue;
        bool same = true;
        for (size_t k = 0; k < part.size() && same; ++k) same = FoldLower(entry[k]) == FoldLower(part[k]);
        if (same) {
          path = JoinPath(path, entry);
          found = true;
          break;
        }
      }
    }
    if (found && tryPath(path)) return path;
  }
  return "";
}

// The first file that the open includes repeat, as ": a cycle, 'a.h'
// includes 'b.h', which includes 'a.h'", or "" when none repeats.
std::string Preprocessor::IncludeCycle() const {
  for (size_t j = 0; j < frames_.size(); ++j) {
    for (size_t k = j + 1; k < frames_.size(); ++k) {
      // With main.c, a.h, b.h and a.h open, j = 1 and k = 3 are the first to agree. Asked only
      // once the depth limit is hit, as a file that includes itself under a condition may well
      // end.
      if (frames_[k].lexer->FileId() != frames_[j].lexer->FileId()) continue;
      std::string text = ": a cycle, ";
      for (size_t i = j; i <= k; ++i)
        text += (i == j       ? ""
                 : i == j + 1 ? " includes "
                              : ", which includes ") +
                Quoted(sources_.File(frames_[i].lexer->FileId()).path);
      return text;
    }
  }
  return "";
}

void Preprocessor::Include(const std::vector<Token>& line, const Token& directive) {
  std::string name;
  if (!line.empty() && line[0].kind == TokenKind::String && line[0].text.size() >= 2 && line[0].text.back() == '"') {
    name = std::string(line[0].text.substr(1, line[0].text.size() - 2));
  } else if (!line.empty() && line[0].Is("<")) {
    size_t i = 1;
    // The lexer has cut the name into tokens, so it is put together from their texts, without the
    // spaces between them. A missing ">" empties the name and leads to the error below.
    for (; i < line.size() && !line[i].Is(">"); ++i) name += std::string(line[i].text);
    if (i == line.size()) name.clear();
  }
  if (name.empty()) {
    diags_.Error(line.empty() ? directive.pos : line[0].pos, "#include expects \"FILENAME\"");
    return;
  }
  // The main file counts as a frame as well. This limit ends include cycles, while the one below
  // bounds files that include many others without going deep.
  if (frames_.size() >= kMaxIncludeDepth) {
    Fatal(directive.pos, "#include nested too deeply" + IncludeCycle());
    return;
  }
  if (++includes_ > kMaxIncludes) {
    Fatal(directive.pos, "too many #include directives");
    return;
  }
  // Names written with backslashes are found as well, since the search splits at "/" only.
  std::replace(name.begin(), name.end(), '\\', '/');
  const uint32_t from = frames_.back().lexer->FileId();
  FileContent content;
  const std::string fromFolder = FolderOf(sources_.File(from).path);
  const std::string path = Resolve(name, fromFolder, &content);
  const std::string shown = Quoted(name);
  if (path.empty()) {
    // The folders searched, so that the modder sees which one is missing.
    std::string searched = Quoted(fromFolder.empty() ? "." : fromFolder);
    for (size_t k = 0; k < includeDirs_.size(); ++k)
      searched += (k + 1 == includeDirs_.size() ? " and " : ", ") + Quoted(includeDirs_[k]);
    diags_.Error(line[0].pos,
                 "cannot find include file " + shown + " in " + searched + "; add -I DIR for the folder that holds it");
    // Kept besides the error, and reading goes on without the file.
    missingIncludes_.push_back(name);
    return;
  }
  switch (content.status) {
    case FileContent::Status::Ok: break;
    case FileContent::Status::IsDirectory: diags_.Error(line[0].pos, "include file " + shown + " is a folder"); return;
    case FileContent::Status::TooLarge:
      diags_.Error(line[0].pos, "include file " + shown + " is larger than 64 MB");
      return;
    default: diags_.Error(line[0].pos, "cannot read include file " + shown + ": " + content.reason); return;
  }
  // Looked up by path first: a file included twice keeps one id, which IncludeCycle compares, and
  // its bytes are in `content` only on the first reading.
  int64_t id = sources_.Find(path);
  if (id < 0) id = sources_.Add(path, content.bytes);
  const uint32_t file = static_cast<uint32_t>(id);
  // Reading goes on in the new file from the next token. The conditions open now become its base,
  // which its own #endif cannot go below.
  frames_.push_back({std::make_unique<Lexer>(sources_.File(file), file, diags_), conditions_.size()});
}

}  // namespace quorvel::compiler

#include "compiler/parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <unordered_set>

#include "cob/words.h"
#include "compiler/constants.h"
#include "compiler/engine_names.h"
#include "compiler/operators.h"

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
    // Eight bytes at a time: a byte from 'A' to 'Z' gains 0x20.
    size_t i = 0;
    for (; i + 8 <= size_; i += 8) {
      uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      w = FoldWord(w);
      std::memcpy(out + i, &w, 8);
    }
    for (; i < size_; ++i) out[i] = FoldLower(text[i]);
  }
  static uint64_t FoldWord(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    const uint64_t low7 = w & ~kHigh;
    const uint64_t fromA = low7 + kOnes * (0x80 - 'A');      // high bit: the byte is 'A' or above
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'Z' - 1);  // high bit: the byte is above 'Z'
    const uint64_t upper = (fromA ^ pastZ) & ~w & kHigh;     // ...and below 0x80
    return w | (upper >> 2);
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

// Names to numbers, looked up by a name in any case. Open addressing over a
// power-of-two table, probed in turn; the names are folded and hashed eight
// bytes at a time, with no folded copy made for a lookup. A source names a
// few dozen pieces, statics and locals, and looks them up at every use.
class NameIndex {
 public:
  // A name to look up, hashed once for every table it is looked up in.
  struct Key {
    explicit Key(std::string_view name) : text(name), hash(Hash(name)) {}
    std::string_view text;
    uint64_t hash;
  };
  // The number of the name that `text` folds to, or -1.
  int32_t Find(std::string_view text) const { return size_ == 0 ? -1 : Find(Key(text)); }
  int32_t Find(const Key& key) const {
    if (size_ == 0) return -1;
    const std::string_view text = key.text;
    const uint64_t hash = key.hash;
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.value < 0) return -1;
      if (slot.hash == hash && slot.length == text.size() && SameFolded(text, keys_.data() + slot.key))
        return slot.value;
    }
  }
  // Adds a name, folded; false, changing nothing, when it is there.
  bool Insert(std::string_view folded, int32_t value) {
    const Key key(folded);
    if (Find(key) >= 0) return false;
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = key.hash;
    size_t i = hash & mask_;
    while (slots_[i].value >= 0) i = (i + 1) & mask_;
    slots_[i] = {hash, static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(folded.size()), value};
    keys_.append(folded);
    ++size_;
    return true;
  }
  void Clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.value = -1;
    keys_.clear();
    size_ = 0;
  }
  size_t Size() const { return size_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t key = 0, length = 0;  // the folded name in keys_
    int32_t value = -1;            // -1: empty
  };
  // The n bytes at p (at most 8), folded, in a word, byte k at bit 8k; no
  // memcpy of a length known only here, which would be a call. From four
  // bytes on, two loads of four that overlap: a byte in both stands at the
  // same place in each.
  static uint64_t Word(const char* p, size_t n) {
    uint64_t w = 0;
    if (n == 8) {
      std::memcpy(&w, p, 8);
    } else if (std::endian::native == std::endian::little && n >= 4) {
      uint32_t low, high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      w = low | uint64_t{high} << (8 * (n - 4));
    } else {
      for (size_t k = 0; k < n; ++k) w |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    }
    return Folded::FoldWord(w);
  }
  static uint64_t Hash(std::string_view text) {
    uint64_t h = text.size() * 0x9E3779B97F4A7C15u;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) h = (h ^ Word(text.data() + i, 8)) * 0xFF51AFD7ED558CCDu;
    if (i < text.size()) h = (h ^ Word(text.data() + i, text.size() - i)) * 0xFF51AFD7ED558CCDu;
    // Every byte reaches the low bits, which pick the slot.
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
  }
  // `text` folded is the `text.size()` bytes at `folded`.
  static bool SameFolded(std::string_view text, const char* folded) {
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
      if (Word(text.data() + i, 8) != Word(folded + i, 8)) return false;
    for (; i < text.size(); ++i)
      if (FoldLower(text[i]) != folded[i]) return false;
    return true;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.value < 0) continue;
      size_t i = slot.hash & mask_;
      while (slots_[i].value >= 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::string keys_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

// Words that begin statements or expressions and so name nothing else: the
// first ones of the language's words.
constexpr std::span<const std::string_view> kReserved(kWords, kReservedWords);

// A bit per first letter and length of the reserved words: most names asked
// about are none, and the bit says so, in any case, before any compare.
constexpr auto kReservedLengths = [] {
  std::array<uint32_t, 26> bits{};
  for (const std::string_view w : kReserved) bits[static_cast<size_t>(w[0] - 'a')] |= uint32_t{1} << w.size();
  return bits;
}();
// A token's word number is one of the reserved words.
bool ReservedWord(uint8_t word) { return word != 0 && word <= kReservedWords; }

bool MayBeReserved(std::string_view text) {
  if (text.empty() || text.size() > 31) return false;
  const char lead = FoldLower(text[0]);
  return lead >= 'a' && lead <= 'z' && (kReservedLengths[static_cast<size_t>(lead - 'a')] >> text.size() & 1) != 0;
}

// The first bytes of the binary operators' spellings, from their table (every
// dialect spells them alike; it only groups them otherwise).
const std::array<bool, 256> kOperatorStart = [] {
  std::array<bool, 256> table{};
  for (const BinaryOperator& op : BinaryOperators(Dialect{}.logic))
    table[static_cast<unsigned char>(op.spelling[0])] = true;
  return table;
}();

// A prefix operator of an operand.
struct Prefix {
  char op = 0;  // '!', '-' or '+'
  SourcePos pos;
};

class Parser {
 public:
  Parser(Preprocessor& pp, Diagnostics& diags, const std::optional<Dialect>& given, Dialect& dialect, Program& program,
         DialectUse& use, std::string_view givenBy)
      : pp_(pp), diags_(diags), given_(given), givenBy_(givenBy), dialect_(dialect), p_(program), use_(use) {
    pp_.onDialectPragma = [this](SourcePos pos, const std::string& text) { DialectPragma(pos, text); };
    cur_ = pp_.Next();
    begun_ = true;
  }
  ~Parser() { pp_.onDialectPragma = nullptr; }

  // program := {"piece" names ";" | "static-var" names ";" | script | ";"}
  void Run() {
    while (cur_.kind != TokenKind::End && !Stopped()) {
      if (IsWord(WordOf("piece"))) {
        NameList(p_.pieces, pieceIndex_, "piece");
      } else if (IsWord(WordOf("static-var"))) {
        NameList(p_.statics, staticIndex_, "static variable");
      } else if (cur_.Is(";")) {
        Advance();
      } else if (cur_.kind == TokenKind::Identifier && !ReservedWord(cur_.word)) {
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
    prevPos_ = cur_.pos;
    prevLength_ = static_cast<uint32_t>(cur_.text.size());
    if (havePeek_) {
      cur_ = peek_;
      havePeek_ = false;
    } else {
      pp_.Next(cur_);
    }
  }
  // The token after cur_.
  const Token& Peek() {
    if (!havePeek_) {
      pp_.Next(peek_);
      havePeek_ = true;
    }
    return peek_;
  }
  // cur_ is the word (WordOf) in any case; only identifiers have a number.
  bool IsWord(uint8_t word) const { return cur_.word == word; }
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
  bool ExpectWord(uint8_t word) {
    if (IsWord(word)) {
      Advance();
      return true;
    }
    Error(cur_.pos, "expected '" + std::string(kWords[word - 1]) + "'");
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

  // #pragma quorvel dialect SETTINGS. Only before the first declaration:
  // what was read before it could not follow it.
  void DialectPragma(SourcePos pos, const std::string& text) {
    const Result<Dialect> d = ParseDialect(text);
    if (!d) {
      diags_.Error(pos, "invalid dialect line: " + d.Reason());
      return;
    }
    if (begun_) {
      diags_.Error(pos, "the dialect line must come before the first declaration");
      return;
    }
    if (given_) {
      if (*d != *given_)
        diags_.Warning(pos, "this source is written for the dialect '" + FormatDialect(*d) + "'; compiling in '" +
                                FormatDialect(*given_) + "' " + std::string(givenBy_));
      return;
    }
    dialect_ = *d;
  }

  // names := name {"," name}
  void NameList(std::vector<std::string>& names, NameIndex& index, const char* what) {
    Advance();
    for (;;) {
      if (cur_.kind != TokenKind::Identifier || ReservedWord(cur_.word)) {
        Error(cur_.pos, std::string("expected a ") + what + " name");
        SkipTopLevel();
        return;
      }
      const Folded folded(cur_.text);
      const bool known = index.Find(folded) >= 0;
      if (known && &names == &p_.pieces) {
        // The shipped files of sources that repeat a piece have one entry.
        diags_.Warning(cur_.pos, "piece " + Quoted(cur_.text) + " is declared again: it is the same piece");
      } else if (known) {
        Error(cur_.pos, std::string("redefinition of ") + what + " " + Quoted(cur_.text));
      } else {
        index.Insert(folded, static_cast<int32_t>(names.size()));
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

  // script := name "(" [name {"," name}] ")" block
  void ScriptDefinition() {
    Script script;
    script.name = std::string(cur_.text);
    script.pos = cur_.pos;
    script_ = script.name;
    Advance();
    localIndex_.Clear();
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
    lastClose_ = {};
    script.body = Block(0);
    script.end = lastClose_;
    panic_ = false;
    p_.scripts.push_back(std::move(script));
  }

  bool DeclareLocal() {
    if (cur_.kind != TokenKind::Identifier || ReservedWord(cur_.word)) {
      Error(cur_.pos, "expected a variable name");
      return false;
    }
    const Folded folded(cur_.text);
    if (!localIndex_.Insert(folded, static_cast<int32_t>(localIndex_.Size()))) {
      Error(cur_.pos, "redefinition of local variable " + Quoted(cur_.text));
      return false;
    }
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

  // block := "{" {statement} "}"   (cur_ is '{')
  uint32_t Block(int depth) {
    // Deeper statements are errors (compiler/limits.h): no input may take the stack.
    if (depth > kMaxNesting) return TooDeep();
    Stmt block;
    block.kind = StmtKind::Block;
    block.pos = cur_.pos;
    Advance();
    // The items go on one stack shared by the nested blocks, which end
    // before this one goes on: no vector per block.
    const size_t first = itemStack_.size();
    while (!cur_.Is("}") && !Stopped()) {
      if (cur_.kind == TokenKind::End) {
        // Sources whose last '{' is never closed compiled as if the end of
        // the input closed it.
        if (!pp_.Stopped() && !panic_)
          diags_.Warning(block.pos, "this '{' is never closed: the end of the input closes it");
        break;
      }
      const uint32_t item = Statement(depth);
      itemStack_.push_back(item);
    }
    if (cur_.Is("}")) {
      lastClose_ = cur_.pos;
      Advance();
    }
    block.firstItem = static_cast<uint32_t>(p_.lists.size());
    block.itemCount = static_cast<uint32_t>(itemStack_.size() - first);
    p_.lists.insert(p_.lists.end(), itemStack_.begin() + static_cast<std::ptrdiff_t>(first), itemStack_.end());
    itemStack_.resize(first);
    return Add(block);
  }

  uint32_t TooDeep() {
    Error(cur_.pos, "statements nested too deeply");
    stop_ = true;
    return Add(Stmt{});
  }

  // The body of an if, an else or a while: one level deeper, braced or not.
  uint32_t Body(int depth) { return cur_.Is("{") ? Block(depth + 1) : Statement(depth + 1); }

  // statement := block | ";" | ("++" | "--") variable ";"
  //            | "if" "(" value ")" statement ["else" statement]
  //            | "while" "(" value ")" statement
  //            | keyword-statement ";" | assignment ";"
  uint32_t Statement(int depth) {
    if (depth > kMaxNesting) return TooDeep();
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
    // Keywords are matched in any case where they stand, without a folded
    // copy of the word.
    const uint8_t word = cur_.word;
    if (word == WordOf("if") || word == WordOf("while")) return Conditional(s, word == WordOf("if"), depth);
    bool ok;
    if (const KeywordStatement* k = FindKeywordStatement(word)) {
      Advance();
      s.kind = k->kind;
      s.opcode = k->opcode;
      ok = (this->*k->parse)(&s);
    } else if (ReservedWord(word)) {
      Error(cur_.pos, "expected a statement, not " + Quoted(cur_.text));
      ok = false;
    } else {
      ok = Assignment(&s);
    }
    if (!(ok && EndOfStatement())) SkipStatement();
    return Add(s);
  }

  // if-statement := "if" "(" value ")" statement ["else" statement]
  // while-statement := "while" "(" value ")" statement
  uint32_t Conditional(Stmt s, bool isIf, int depth) {
    Advance();
    s.kind = isIf ? StmtKind::If : StmtKind::While;
    if (!(Expect("(", isIf ? "'(' after 'if'" : "'(' after 'while'") && Value(&s.value) &&
          Expect(")", "')' after the condition"))) {
      SkipStatement();
      return Add(s);
    }
    s.body = Body(depth);
    if (isIf && IsWord(WordOf("else"))) {
      Advance();
      s.elseBody = Body(depth);
    }
    return Add(s);
  }

  // The statements that a keyword begins, each read after its keyword by a
  // method whose production stands above it; the ';' is read by Statement.
  struct KeywordStatement {
    std::string_view word;
    StmtKind kind;
    int32_t opcode;
    bool (Parser::*parse)(Stmt*);
  };
  // The row of a word number, or null.
  static const KeywordStatement* FindKeywordStatement(uint8_t word) {
    static constexpr KeywordStatement kTable[] = {
        {"var", StmtKind::Locals, 0, &Parser::VarRest},
        {"return", StmtKind::Return, 0, &Parser::ReturnRest},
        {"sleep", StmtKind::ValueCommand, OP_SLEEP, &Parser::ValueRest},
        {"signal", StmtKind::ValueCommand, OP_SIGNAL, &Parser::ValueRest},
        {"set-signal-mask", StmtKind::ValueCommand, OP_SET_SIGNAL_MASK, &Parser::ValueRest},
        {"drop-unit", StmtKind::ValueCommand, OP_DROP_UNIT, &Parser::ValueRest},
        {"start-script", StmtKind::Call, OP_START_SCRIPT, &Parser::CallStatement},
        {"call-script", StmtKind::Call, OP_CALL_SCRIPT, &Parser::CallStatement},
        {"move", StmtKind::Motion, OP_MOVE, &Parser::MotionRest},
        {"turn", StmtKind::Motion, OP_TURN, &Parser::MotionRest},
        {"spin", StmtKind::Spin, OP_SPIN, &Parser::SpinRest},
        {"stop-spin", StmtKind::StopSpin, OP_STOP_SPIN, &Parser::StopSpinRest},
        {"wait-for-turn", StmtKind::Wait, OP_WAIT_FOR_TURN, &Parser::WaitRest},
        {"wait-for-move", StmtKind::Wait, OP_WAIT_FOR_MOVE, &Parser::WaitRest},
        {"show", StmtKind::PieceCommand, OP_SHOW, &Parser::PieceRest},
        {"hide", StmtKind::PieceCommand, OP_HIDE, &Parser::PieceRest},
        {"cache", StmtKind::PieceCommand, OP_CACHE, &Parser::PieceRest},
        {"dont-cache", StmtKind::PieceCommand, OP_DONT_CACHE, &Parser::PieceRest},
        {"shade", StmtKind::PieceCommand, OP_SHADE, &Parser::PieceRest},
        {"dont-shade", StmtKind::PieceCommand, OP_DONT_SHADE, &Parser::PieceRest},
        {"emit-sfx", StmtKind::PieceValue, OP_EMIT_SFX, &Parser::EmitSfxRest},
        {"explode", StmtKind::PieceValue, OP_EXPLODE, &Parser::ExplodeRest},
        {"set", StmtKind::Set, OP_SET, &Parser::ValueToValueRest},
        {"attach-unit", StmtKind::AttachUnit, OP_ATTACH_UNIT, &Parser::ValueToValueRest},
        {"play-sound", StmtKind::PlaySound, OP_PLAY_SOUND, &Parser::PlaySoundRest},
    };
    // The rows by word number.
    static constexpr auto kRowOf = [] {
      std::array<int8_t, std::size(kWords) + 1> rows{};
      rows.fill(-1);
      for (int8_t k = 0; k < static_cast<int8_t>(std::size(kTable)); ++k) rows[FindWord(kTable[k].word)] = k;
      return rows;
    }();
    static_assert(
        [] {
          for (const KeywordStatement& row : kTable)
            if (FindWord(row.word) == 0) return false;
          return true;
        }(),
        "every statement keyword is a word of the language");
    const int8_t row = kRowOf[word];
    return row < 0 ? nullptr : &kTable[row];
  }

  // "var" name {"," name}
  bool VarRest(Stmt* s) {
    bool ok;
    for (ok = DeclareLocal(); ok; ok = DeclareLocal()) {
      ++s->index;
      if (!cur_.Is(",")) break;
      Advance();
    }
    return ok;
  }

  // "return" [value]
  bool ReturnRest(Stmt* s) {
    if (!cur_.Is(";")) return Value(&s->value);
    use_.emptyReturn = true;
    return true;
  }

  // ("sleep" | "signal" | "set-signal-mask" | "drop-unit") value
  bool ValueRest(Stmt* s) { return Value(&s->value); }

  // ("move" | "turn") piece "to" axis value ("now" | "speed" value)
  bool MotionRest(Stmt* s) {
    const bool move = s->opcode == OP_MOVE;
    if (!(Piece(&s->piece) && ExpectWord(WordOf("to")) && Axis(&s->axis) && Value(&s->value))) return false;
    if (IsWord(WordOf("now"))) {
      Advance();
      s->opcode = move ? OP_MOVE_NOW : OP_TURN_NOW;
      return true;
    }
    if (!IsWord(WordOf("speed"))) {
      Error(cur_.pos, "expected 'speed' or 'now'");
      return false;
    }
    Advance();
    return Value(&s->extra);
  }

  // "spin" piece "around" axis "speed" value ["accelerate" value]
  bool SpinRest(Stmt* s) {
    if (!(Piece(&s->piece) && ExpectWord(WordOf("around")) && Axis(&s->axis) && ExpectWord(WordOf("speed")) &&
          Value(&s->value)))
      return false;
    if (!IsWord(WordOf("accelerate"))) return true;
    Advance();
    return Value(&s->extra);
  }

  // "stop-spin" piece "around" axis ["decelerate" value]
  bool StopSpinRest(Stmt* s) {
    if (!(Piece(&s->piece) && ExpectWord(WordOf("around")) && Axis(&s->axis))) return false;
    if (!IsWord(WordOf("decelerate"))) return true;
    Advance();
    return Value(&s->value);
  }

  // "wait-for-turn" piece "around" axis | "wait-for-move" piece "along" axis
  bool WaitRest(Stmt* s) {
    return Piece(&s->piece) && ExpectWord(s->opcode == OP_WAIT_FOR_TURN ? WordOf("around") : WordOf("along")) &&
           Axis(&s->axis);
  }

  // ("show" | "hide" | "cache" | "dont-cache" | "shade" | "dont-shade") piece
  bool PieceRest(Stmt* s) { return Piece(&s->piece); }

  // "emit-sfx" value "from" piece
  bool EmitSfxRest(Stmt* s) { return Value(&s->value) && ExpectWord(WordOf("from")) && Piece(&s->piece); }

  // "explode" piece "type" value
  bool ExplodeRest(Stmt* s) { return Piece(&s->piece) && ExpectWord(WordOf("type")) && Value(&s->value); }

  // ("set" | "attach-unit") value "to" value
  bool ValueToValueRest(Stmt* s) { return Value(&s->value) && ExpectWord(WordOf("to")) && Value(&s->extra); }

  // "play-sound" "(" string "," value ")". A sound's number is its place in
  // the file's sound table, which holds each name once, in the order of
  // first use, as first spelled; names are found in any letter case, as
  // pieces are.
  bool PlaySoundRest(Stmt* s) {
    if (!Expect("(", "'(' after 'play-sound'")) return false;
    if (cur_.kind != TokenKind::String) {
      Error(cur_.pos, "expected a sound name in quotes");
      return false;
    }
    // An unterminated name has been reported; what it holds is its name.
    const std::string_view quoted = cur_.text;
    const std::string_view name =
        quoted.substr(1, quoted.size() >= 2 && quoted.back() == '"' ? quoted.size() - 2 : std::string_view::npos);
    const Folded folded(name);
    s->index = soundIndex_.Find(folded);
    if (s->index < 0) {
      s->index = static_cast<int32_t>(p_.sounds.size());
      soundIndex_.Insert(folded, s->index);
      p_.sounds.emplace_back(name);
    }
    Advance();
    return Expect(",", "',' after the sound name") && Value(&s->value) && Expect(")", "')' after the value");
  }

  bool EndOfStatement() {
    if (!cur_.Is(";")) {
      // A ';' forgotten at a line's end is reported there, not at the next
      // line's first token.
      const bool lineEnd = cur_.lineStart && prevPos_.line != 0 && prevPos_.file == cur_.pos.file;
      const SourcePos at = lineEnd ? SourcePos{prevPos_.file, prevPos_.line, prevPos_.column + prevLength_} : cur_.pos;
      Error(at, "expected ';' after statement");
      return false;
    }
    Advance();
    panic_ = false;
    return true;
  }

  // The variable an assignment or an increment stores into.
  bool Target(Stmt* s) {
    const Token& name = cur_;
    if (name.kind != TokenKind::Identifier) {
      Error(name.pos, "expected a variable name");
      return false;
    }
    const NameIndex::Key key(name.text);
    if (const int32_t local = localIndex_.Find(key); local >= 0) {
      s->opcode = OP_POP_LOCAL;
      s->index = local;
    } else if (const int32_t st = staticIndex_.Find(key); st >= 0) {
      s->opcode = OP_POP_STATIC;
      s->index = st;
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

  // assignment := variable "=" value | variable ("++" | "--")
  bool Assignment(Stmt* s) {
    s->kind = StmtKind::Assign;
    const Token name = cur_;
    const NameIndex::Key key(name.text);
    const bool known = localIndex_.Find(key) >= 0 || staticIndex_.Find(key) >= 0;
    if (!known) {
      const Token& next = Peek();
      Error(name.pos, next.Is("=") || next.Is("++") || next.Is("--") ? "use of undeclared variable " + Quoted(name.text)
                      : next.Is(";")                                 ? Quoted(name.text) + " is not defined"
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

  // ("start-script" | "call-script") name "(" [value {"," value}] ")"
  bool CallStatement(Stmt* s) {
    if (cur_.kind != TokenKind::Identifier || ReservedWord(cur_.word)) {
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
      if (const int32_t found = pieceIndex_.Find(cur_.text); found >= 0) {
        *piece = found;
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
    static_assert(WordOf("y-axis") == WordOf("x-axis") + 1 && WordOf("z-axis") == WordOf("x-axis") + 2);
    if (cur_.word >= WordOf("x-axis") && cur_.word <= WordOf("z-axis")) {
      *axis = cur_.word - WordOf("x-axis");
      Advance();
      return true;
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

  const BinaryOperator* CurrentBinaryOp() const {
    if (cur_.kind == TokenKind::Punct) {
      // Most tokens after an operand (")", ";", ",") begin no operator: a
      // byte's test rules them out before the table is read.
      const std::string_view t = cur_.text;
      if (t.size() > 2 || !kOperatorStart[static_cast<unsigned char>(t[0])]) return nullptr;
      for (const BinaryOperator& op : BinaryOperators(dialect_.logic)) {
        const std::string_view o = op.spelling;
        if (o.size() == t.size() && o[0] == t[0] && (t.size() == 1 || o[1] == t[1])) return &op;
      }
    } else if (ReservedWord(cur_.word) && cur_.text.size() <= 3) {  // "and", "or"
      for (const BinaryOperator& op : BinaryOperators(dialect_.logic))
        if (!op.word.empty() && EqualsFolded(cur_.text, op.word)) return &op;
    }
    return nullptr;
  }

  // `first`: a prefix that stands before the operand in another token, the
  // second sign of "a--b" (a minus and a negative b) or "a++b".
  // value := unary {binary-operator unary}, by the precedence and grouping
  // of the operator table
  uint32_t BinaryExpr(int minLevel, Prefix first = {}) {
    uint32_t left = UnaryExpr(first);
    while (left != kNoNode) {
      const bool doubled = cur_.Is("--") || cur_.Is("++");
      const BinaryOperator* op =
          doubled ? FindBinaryOperator(cur_.Is("--") ? OP_SUB : OP_ADD, dialect_.logic) : CurrentBinaryOp();
      if (op == nullptr || op->precedence <= minLevel) break;
      if (op->opcode == OP_AND || op->opcode == OP_OR || op->opcode == OP_XOR) use_.logic = true;
      Expr e;
      e.kind = ExprKind::Binary;
      e.value = op->opcode;
      e.pos = cur_.pos;
      const Prefix sign = doubled ? Prefix{cur_.text[0], cur_.pos} : Prefix{};
      Advance();
      e.left = left;
      e.right = BinaryExpr(op->grouping == Grouping::Right ? op->precedence - 1 : op->precedence, sign);
      if (e.right == kNoNode) return kNoNode;
      left = Add(e);
    }
    return left;
  }

  // Prefix operators are gathered in a loop, so that a long run of them
  // takes no stack.
  // unary := {"!" | "not" | "-" | "+"} primary
  uint32_t UnaryExpr(Prefix first) {
    // Most operands have no prefix: straight to the operand.
    if (first.op == 0 && !cur_.Is("!") && !IsWord(WordOf("not")) && !cur_.Is("-") && !cur_.Is("+") && !cur_.Is("--") &&
        !cur_.Is("++"))
      return Primary();
    std::vector<Prefix> prefixes;
    if (first.op != 0) prefixes.push_back(first);
    for (;;) {
      if (cur_.Is("!") || IsWord(WordOf("not"))) {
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

  // primary := number | "[" number "]" | "<" number ">" | "(" value ")"
  //          | "true" | "false" | rand | get | "unknown_unit_value" "(" value ")"
  //          | local | static | piece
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
    // Matched in any case where it stands: most names are no word of the
    // language, and need no folded copy.
    const std::string_view word = t.text;
    if (t.word == 0) {
      // a name
    } else if (t.word == WordOf("true") || t.word == WordOf("false")) {
      Advance();
      return Constant(t.word == WordOf("true") ? 1 : 0, t.pos);
    } else if (t.word == WordOf("rand")) {
      return RandExpr();
    } else if (t.word == WordOf("get")) {
      return GetExpr();
    } else if (t.word == WordOf("unknown_unit_value") && Peek().Is("(")) {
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
    if (ReservedWord(t.word)) {
      Error(t.pos, "expected an expression, not " + Quoted(t.text));
      return kNoNode;
    }
    Advance();
    Expr e;
    e.pos = t.pos;
    const NameIndex::Key key(word);
    if (const int32_t local = localIndex_.Find(key); local >= 0) {
      e.kind = ExprKind::Local;
      e.value = local;
    } else if (const int32_t st = staticIndex_.Find(key); st >= 0) {
      e.kind = ExprKind::Static;
      e.value = st;
    } else if (const int32_t piece = pieceIndex_.Find(key); piece >= 0) {
      e.value = piece;  // a piece's name is its number
    } else if (const EngineName* engine = FindEngineName(t.text)) {
      e.value = EngineValue(t.pos, *engine);
    } else {
      Error(t.pos, "use of undeclared identifier " + Quoted(t.text));
      return kNoNode;
    }
    return Add(e);
  }

  // A name that the headers leave undefined but the engine defines: its
  // value, said once per name. A header's #define never comes here: the
  // preprocessor has replaced the name before.
  int32_t EngineValue(SourcePos pos, const EngineName& engine) {
    auto use = std::find_if(p_.engineNames.begin(), p_.engineNames.end(),
                            [&](const EngineNameUse& u) { return u.name == engine.name; });
    if (use == p_.engineNames.end()) {
      const std::string value = std::to_string(engine.value);
      diags_.Warning(
          pos, std::string(engine.name) + " is not defined in the included headers; using the engine's value " + value);
      use = p_.engineNames.insert(p_.engineNames.end(), {std::string(engine.name), engine.value, pos, {}});
    }
    if (std::find(use->scripts.begin(), use->scripts.end(), script_) == use->scripts.end())
      use->scripts.push_back(script_);
    return engine.value;
  }

  // A whole number, decimal or 0x-hexadecimal. `negated`: it follows a
  // minus sign, and *value is the negative number (down to -2^31).
  bool IntegerLiteral(const Token& t, int32_t* value, bool negated = false) {
    const std::string_view text = t.text;
    if (text.size() <= 9) {
      // Up to nine decimal digits, the commonest by far, fit whatever the sign.
      uint32_t v = 0;
      size_t i = 0;
      for (; i < text.size(); ++i) {
        const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) - '0';
        if (d > 9) break;
        v = v * 10 + d;
      }
      if (i == text.size()) {
        *value = static_cast<int32_t>(negated ? 0u - v : v);
        return true;
      }
    }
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
      // The shipped files hold such a number's integer part, cut toward
      // zero, as a constant of its own: 2.2 * v is push 2, push v, MUL.
      const std::string_view whole = text.substr(0, text.find('.'));
      uint64_t w = 0;
      for (const char c : whole) w = std::min<uint64_t>(w * 10 + static_cast<uint64_t>(c - '0'), limit + 1);
      if (w <= limit) {
        const uint32_t bits = static_cast<uint32_t>(w);
        *value = static_cast<int32_t>(negated ? 0u - bits : bits);
        if (text.find_first_not_of("0", text.find('.') + 1) != std::string_view::npos)
          diags_.Warning(t.pos, "the fraction of " + Quoted(text) + " is dropped: outside [ ] and < > it is " +
                                    std::to_string(negated ? -static_cast<int64_t>(w) : static_cast<int64_t>(w)));
        return true;
      }
      Error(t.pos, "constant out of range");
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
    char sign = 0;
    if (cur_.Is("-") || cur_.Is("+")) {
      sign = cur_.text[0];
      Advance();
    }
    if (cur_.kind == TokenKind::Identifier) {
      // A name left here is one that no #define gave a value.
      Error(cur_.pos, "expected a number in " + std::string(linear ? "[ ]" : "< >") + ", not the undefined name " +
                          Quoted(cur_.text) + ": #define it, or give -D " + std::string(cur_.text) + "=VALUE");
      return kNoNode;
    }
    if (cur_.kind != TokenKind::Number) {
      Error(cur_.pos, "expected a number in " + std::string(linear ? "[ ]" : "< >"));
      return kNoNode;
    }
    const Token number = cur_;
    // The sign and the number as one text, on the stack when it is short
    // (a plus changes nothing, and needs no copy).
    std::string_view text = number.text;
    char buffer[48];
    std::string longer;
    if (sign == '-') {
      if (text.size() < sizeof buffer) {
        buffer[0] = sign;
        std::memcpy(buffer + 1, text.data(), text.size());
        text = {buffer, text.size() + 1};
      } else {
        longer = std::string(1, sign).append(text);
        text = longer;
      }
    }
    Advance();
    (linear ? use_.linear : use_.angular) = true;
    const std::optional<int32_t> word =
        linear ? ScaledWord(text, dialect_.linearScale, 1, dialect_.rounding)
               : ScaledWord(text, dialect_.angularScale, dialect_.angularDivisor, dialect_.rounding);
    if (!word) {
      // A malformed number, or one whose word does not fit.
      const std::string_view n = number.text;
      const bool wellFormed =
          n.find_first_not_of("0123456789.") == std::string_view::npos && std::count(n.begin(), n.end(), '.') <= 1;
      Error(number.pos, wellFormed ? "constant out of range" : "invalid number " + Quoted(n));
      return kNoNode;
    }
    if (!Expect(linear ? "]" : ">", linear ? "']' after the number" : "'>' after the number")) return kNoNode;
    return Constant(*word, open.pos);
  }

  // rand := "rand" "(" value "," value ")"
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

  // get := "get" primary ["(" [value {"," value}] ")"], at most four values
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
  const std::optional<Dialect>& given_;
  std::string_view givenBy_;  // who gave given_, as the dialect line's warning says
  Dialect& dialect_;
  Program& p_;
  DialectUse& use_;
  bool begun_ = false;   // a token of the program has been read
  SourcePos lastClose_;  // of the last block closed
  Token cur_;
  // Where the token before cur_ stood and its length: all a message needs of it.
  std::vector<uint32_t> itemStack_;  // the items of the open blocks
  SourcePos prevPos_;
  uint32_t prevLength_ = 0;
  Token peek_;
  bool havePeek_ = false;
  bool panic_ = false;
  bool stop_ = false;
  int depth_ = 0;
  std::string script_;                               // the name of the script being read
  NameIndex localIndex_, pieceIndex_, staticIndex_;  // locals: of the script being read
  NameIndex soundIndex_;
};

}  // namespace

bool IsReserved(std::string_view folded) {
  if (!MayBeReserved(folded)) return false;
  return std::find(kReserved.begin(), kReserved.end(), folded) != kReserved.end();
}

void ParseProgram(Preprocessor& pp, Diagnostics& diags, const std::optional<Dialect>& given, Dialect& dialect,
                  Program& program, DialectUse& use, std::string_view givenBy) {
  dialect = given.value_or(Dialect{});
  Parser parser(pp, diags, given, dialect, program, use, givenBy);
  parser.Run();
}

}  // namespace quorvel::compiler

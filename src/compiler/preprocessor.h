// The preprocessor: #include, #define (object- and function-like), #undef,
// #if/#ifdef/#ifndef/#elif/#else/#endif, giving the parser one stream of
// tokens with their places in the files they came from.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/file_reader.h"
#include "compiler/lexer.h"
#include "compiler/source.h"

namespace quorvel::compiler {

// Bounds that keep every input finite: deeper or larger inputs are errors.
inline constexpr size_t kMaxIncludeDepth = 64;
inline constexpr size_t kMaxIncludes = 4096;
inline constexpr size_t kMaxExpandedTokens = size_t{1} << 22;
inline constexpr int kMaxConditionDepth = 256;

class Preprocessor {
 public:
  Preprocessor(FileReader& reader, SourceSet& sources, Diagnostics& diags, std::vector<std::string> includeDirs);
  ~Preprocessor();

  // Reads the main file; false, with the reason in the diagnostics, when it
  // cannot be read. `predefined` is read before it, as lines of a file
  // named "<command line>" ("#define NAME VALUE").
  bool Begin(const std::string& path, const std::string& predefined = "");
  // The next token after preprocessing; End at the end, or once an input
  // has passed a bound. Inline: every token the parser reads comes this way,
  // and most come straight from the files and name no macro, so they pass
  // without the expansion's loop. A name that may be a macro goes through it
  // as the next token waiting, just as if it had come from the files.
  Token Next() {
    Token t;
    Next(t);
    return t;
  }
  // The same into a token the caller holds (the parser's current one).
  // The expansion sits out of line, so that this stays small enough to be
  // inlined into the parser's step.
  void Next(Token& t) {
    if (pending_.empty() && !fatal_) {
      ReadFromFiles(t);
      if (t.kind != TokenKind::Identifier || !MayBeName(t.text)) return;
      return ExpandName(t);
    }
    t = ExpandPending();
  }
  // True once an input has passed a bound: the tokens ended early.
  bool Stopped() const { return fatal_; }
  // The include files found nowhere, as the directives name them: the names
  // they would have defined show up later as undeclared.
  const std::vector<std::string>& MissingIncludes() const { return missingIncludes_; }

  // Called for each "#pragma quorvel dialect TEXT" line that is not skipped,
  // with the place of "pragma" and TEXT.
  std::function<void(SourcePos, const std::string&)> onDialectPragma;

 private:
  // A definition; its parameters and body lie in params_ and bodies_.
  struct Macro {
    bool functionLike = false;
    uint32_t firstParam = 0, paramCount = 0;
    uint32_t firstBody = 0, bodyCount = 0;
  };
  // A name that is or was a macro: the number hide sets know it by, and its
  // definition (-1 once undefined).
  struct MacroName {
    uint32_t id = 0;
    int32_t definition = -1;
  };
  // The names that are or were macros, by their text: open addressing over
  // a power-of-two table, each name hashed eight bytes at a time. A source
  // defines a few dozen names and asks for them at every use.
  class MacroNames {
   public:
    const MacroName* Find(std::string_view name) const {
      if (count_ == 0) return nullptr;
      const uint64_t hash = Hash(name);
      for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.name.data() == nullptr) return nullptr;
        if (slot.hash == hash && slot.name == name) return &slot.value;
      }
    }
    MacroName* Find(std::string_view name) { return const_cast<MacroName*>(std::as_const(*this).Find(name)); }
    // The entry of `name`, added with `value` when there is none; true when added.
    std::pair<MacroName*, bool> TryEmplace(std::string_view name, MacroName value) {
      if (MacroName* found = Find(name)) return {found, false};
      if ((count_ + 1) * 2 > slots_.size()) Grow();
      const uint64_t hash = Hash(name);
      size_t i = hash & mask_;
      while (slots_[i].name.data() != nullptr) i = (i + 1) & mask_;
      slots_[i] = {hash, name, value};
      ++count_;
      return {&slots_[i].value, true};
    }
    size_t Size() const { return count_; }

   private:
    struct Slot {
      uint64_t hash = 0;
      std::string_view name;  // no data: empty (a name has at least one byte)
      MacroName value;
    };
    static uint64_t Hash(std::string_view s) {
      uint64_t h = s.size() * 0x9E3779B97F4A7C15u;
      size_t i = 0;
      for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
      }
      uint64_t tail = 0;
      for (size_t k = 0; i + k < s.size(); ++k) tail |= uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
      h = (h ^ tail) * 0xFF51AFD7ED558CCDu;
      // Every byte reaches the low bits, which pick the slot.
      h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
      return h ^ (h >> 33);
    }
    void Grow() {
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
      mask_ = slots_.size() - 1;
      for (const Slot& slot : old) {
        if (slot.name.data() == nullptr) continue;
        size_t i = slot.hash & mask_;
        while (slots_[i].name.data() != nullptr) i = (i + 1) & mask_;
        slots_[i] = slot;
      }
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
  };
  struct Frame {
    std::unique_ptr<Lexer> lexer;
    size_t conditionBase;  // conditions open when the file began
  };
  struct Condition {
    bool active;  // this group's lines are kept
    bool taken;   // a group of this #if was kept already, or its parent is skipped
    bool elseSeen;
    SourcePos pos;
  };
  // Where a macro call reads more tokens from: the files, or a list.
  struct TokenSource;

  // The next token of the files into t; lines that begin with '#', the
  // ends of files and skipped groups go to ReadSlowly. Inline for the token
  // of a file whose lines are kept, the commonest by far.
  void ReadFromFiles(Token& t) {
    if (plain_ != nullptr && !diags_.Full()) {
      plain_->Read(t);
      if (t.kind != TokenKind::End && !(t.lineStart && t.Is("#"))) return;
      if (ReadSlowly(t)) return;
    }
    ReadFromFilesSlowly(t);
  }
  void ReadFromFilesSlowly(Token& t);
  bool ReadSlowly(Token& t);
  // The lexer of the innermost file while no bound is passed and its lines
  // are kept, or null: set again wherever files, conditions or fatal_ change.
  void FindPlain() { plain_ = !fatal_ && !frames_.empty() && !Skipping() ? frames_.back().lexer.get() : nullptr; }
  Token ExpandPending();
  // A name of the files that may be a macro, expanded as the next token waiting.
  void ExpandName(Token& t);
  Token Expand(std::vector<Token>& pending, TokenSource& source);
  bool ExpandMacro(const Token& name, uint32_t id, const Macro& macro, std::vector<Token>& pending,
                   TokenSource& source);
  void Directive(const Token& hash);
  // The directives by name (kDirectives in preprocessor.cpp), each a method
  // that takes the "#", the name and the rest of the line.
  struct DirectiveRow;
  static const DirectiveRow* FindDirective(std::string_view name);
  void IfDirective(const Token& hash, const Token& name, const std::vector<Token>& line);
  void ElseDirective(const Token& name, const std::vector<Token>& line);
  void EndifDirective(const Token& name);
  void UndefDirective(const Token& name, const std::vector<Token>& line);
  void ErrorDirective(const Token& name, const std::vector<Token>& line);
  void PragmaDirective(const Token& name, const std::vector<Token>& line);
  // The rest of the directive's line, in line_.
  const std::vector<Token>& RestOfLine();
  bool Defined(std::string_view name) const;
  void Define(const std::vector<Token>& line, const Token& directive);
  void Include(const std::vector<Token>& line, const Token& directive);
  std::string IncludeCycle() const;
  bool Evaluate(const std::vector<Token>& line, const Token& directive);
  bool Skipping() const { return !conditions_.empty() && !conditions_.back().active; }
  // The path under which an include file is found, with what reading it
  // gave; "" when it is found nowhere.
  std::string Resolve(const std::string& name, const std::string& fromFolder, FileContent* content);
  bool Hidden(uint32_t hide, uint32_t macro) const;
  uint32_t HideWith(uint32_t hide, uint32_t macro);
  void Fatal(SourcePos pos, std::string message);
  // Counts tokens that expansion made or read as arguments; false, after a
  // fatal error, once they pass kMaxExpandedTokens.
  [[nodiscard]] bool Spend(size_t tokens, SourcePos pos);

  FileReader& reader_;
  SourceSet& sources_;
  Diagnostics& diags_;
  std::vector<std::string> includeDirs_;
  std::vector<std::string> missingIncludes_;
  std::vector<Frame> frames_;
  std::vector<Condition> conditions_;
  MacroNames names_;
  // A bit for each name of names_ by its length and outer letters: most
  // identifiers of a source are no macro, and the bit says so without a hash.
  std::array<uint64_t, 4> nameBits_{};
  static size_t NameBit(std::string_view name) {
    return (name.size() * 7 + static_cast<unsigned char>(name.front()) +
            static_cast<size_t>(static_cast<unsigned char>(name.back())) * 3) &
           255;
  }
  bool MayBeName(std::string_view name) const {
    const size_t bit = NameBit(name);
    return (nameBits_[bit >> 6] >> (bit & 63) & 1) != 0;
  }
  std::vector<Macro> definitions_;
  std::vector<std::string_view> params_;
  std::vector<Token> bodies_;
  std::vector<Token> line_;
  std::vector<std::vector<uint32_t>> hideSets_;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> hideWith_;
  std::map<std::vector<uint32_t>, uint32_t> hideIndex_;
  std::vector<uint32_t> aloneHidden_;  // HideWith(0, macro) by macro, 0 where not yet made
  std::vector<Token> pending_;         // expanded tokens still to give, the next at the back
  std::vector<Token> expansion_;       // ExpandMacro's, reused
  size_t expanded_ = 0;
  size_t includes_ = 0;
  bool fatal_ = false;
  Lexer* plain_ = nullptr;  // see FindPlain
  Token end_;               // the end of the main file, once reached
};

}  // namespace quorvel::compiler

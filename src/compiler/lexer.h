// Splits a cleaned source file into tokens, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/source.h"

namespace quorvel::compiler {

enum class TokenKind : uint8_t {
  End,         // end of the input
  Identifier,  // names, keywords, and the hyphenated keywords ("start-script")
  Number,      // digits, points, letters: checked where used ("12", "0.5", "0x1F")
  String,      // "..." with its quotes
  Punct,       // operators and brackets
  Invalid,     // one byte that begins no token
};

// An operator's bytes in one number: the first in the low byte, a second
// one above it. No other spelling has the same number, and none is 0.
constexpr uint16_t PunctCode(std::string_view punct) {
  return punct.size() == 1 ? static_cast<uint16_t>(static_cast<unsigned char>(punct[0]))
         : punct.size() == 2
             ? static_cast<uint16_t>(static_cast<unsigned char>(punct[0]) | static_cast<unsigned char>(punct[1]) << 8)
             : uint16_t{0xFFFF};  // longer than any operator
}

// The words of the language, in lower case; the reserved ones first, in
// the parser's order. The lexer gives an identifier that spells one, in any
// case, its number here plus one, so that the parser compares numbers.
inline constexpr std::string_view kWords[] = {
    "piece",
    "static-var",
    "var",
    "if",
    "else",
    "while",
    "return",
    "sleep",
    "signal",
    "set-signal-mask",
    "start-script",
    "call-script",
    "move",
    "turn",
    "spin",
    "stop-spin",
    "wait-for-turn",
    "wait-for-move",
    "show",
    "hide",
    "cache",
    "dont-cache",
    "shade",
    "dont-shade",
    "emit-sfx",
    "explode",
    "set",
    "get",
    "rand",
    "attach-unit",
    "drop-unit",
    "play-sound",
    "true",
    "false",
    "and",
    "or",
    "not",
    // The words that name nothing within statements.
    "to",
    "now",
    "speed",
    "around",
    "along",
    "accelerate",
    "decelerate",
    "from",
    "type",
    "x-axis",
    "y-axis",
    "z-axis",
    "unknown_unit_value",
};
inline constexpr size_t kReservedWords = 37;  // the first ones of kWords
// The number of a word of kWords, or 0.
constexpr uint8_t FindWord(std::string_view lower) {
  for (size_t k = 0; k < std::size(kWords); ++k)
    if (kWords[k] == lower) return static_cast<uint8_t>(k + 1);
  return 0;
}
// The same where the word is written in the code: a word that is none of
// kWords does not compile.
consteval uint8_t WordOf(std::string_view lower) {
  const uint8_t word = FindWord(lower);
  if (word == 0) throw "not a word of the language";
  return word;
}

struct Token {
  TokenKind kind = TokenKind::End;
  bool lineStart = false;    // the first token of its line
  bool spaceBefore = false;  // a blank or a comment stands right before it
  uint8_t word = 0;          // an identifier's number in kWords (FindWord), else 0
  uint32_t hide = 0;         // the macros that may not expand it again (a hide set)
  SourcePos pos;
  // An operator's PunctCode, 0 for every other kind: the parser asks what
  // operator a token is at almost every step, and so compares one number.
  uint16_t punct = 0;
  std::string_view text;

  bool Is(std::string_view p) const { return punct == PunctCode(p); }
};

// Hyphenated words that are one keyword, lower case. "x-axis" is one token,
// "x - axis" three.
bool IsHyphenatedKeyword(std::string_view lowerText);

class Lexer {
 public:
  Lexer(const SourceFile& file, uint32_t fileId, Diagnostics& diags);

  Token Next() {
    Token t;
    Read(t);
    return t;
  }
  // Next into a token the caller holds: the preprocessor hands every token
  // of the files on this way, without a copy per layer.
  void Read(Token& t) {
    if (havePeek_) {
      havePeek_ = false;
      t = peek_;
      return;
    }
    Scan(t);
  }
  const Token& Peek();
  uint32_t FileId() const { return fileId_; }

 private:
  void Scan(Token& t);
  [[gnu::noinline]] void SkipBlockComment();
  [[gnu::noinline]] void Unterminated(SourcePos pos);
  // Moves to byte `to`, keeping the line and column; Skip moves over n
  // bytes that hold no line end.
  void MoveTo(size_t to);
  void Skip(size_t n) {
    if (i_ + n < spliceAt_) {
      i_ += n;
    } else {
      SkipToSplice(n);
    }
  }
  void SkipToSplice(size_t n);
  // The text is a std::string's, so the byte at its size is a readable '\0'.
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  bool AtEnd(size_t i) const { return i >= text_.size(); }
  size_t HyphenatedEnd(size_t identEnd) const;

  std::string_view text_;
  const std::vector<Splice>& splices_;
  uint32_t fileId_;
  Diagnostics& diags_;
  size_t i_ = 0;
  size_t nextSplice_ = 0;
  size_t spliceAt_ = SIZE_MAX;  // the offset of splices_[nextSplice_], or none
  uint32_t line_ = 1;
  // The column of byte i_ is i_ - lineBase_: kept so, a move along a line
  // changes i_ alone.
  size_t lineBase_ = SIZE_MAX;
  uint32_t Column() const { return static_cast<uint32_t>(i_ - lineBase_); }
  bool atLineStart_ = true;
  bool havePeek_ = false;
  Token peek_;
};

// Case folding of a-z only; inline, since the parser folds every name it meets.
inline char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string FoldLower(std::string_view text);
inline bool EqualsFolded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (FoldLower(text[i]) != lower[i]) return false;
  return true;
}

}  // namespace quorvel::compiler

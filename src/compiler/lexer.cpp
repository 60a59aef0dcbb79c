#include "compiler/lexer.h"

#include <algorithm>
#include <string>

namespace quorvel::compiler {

namespace {

constexpr std::string_view kHyphenated[] = {
    "start-script", "call-script",   "emit-sfx",    "set-signal-mask", "static-var", "wait-for-turn",
    "wait-for-move", "stop-spin",    "dont-cache",  "dont-shade",      "attach-unit", "drop-unit",
    "play-sound",   "x-axis",        "y-axis",      "z-axis",
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (FoldLower(text[i]) != lower[i]) return false;
  return true;
}

bool IsHyphenatedKeyword(std::string_view lowerText) {
  return std::find(std::begin(kHyphenated), std::end(kHyphenated), lowerText) != std::end(kHyphenated);
}

Lexer::Lexer(const SourceFile& file, uint32_t fileId, Diagnostics& diags)
    : text_(file.text), splices_(file.splices), fileId_(fileId), diags_(diags) {
  while (nextSplice_ < splices_.size() && splices_[nextSplice_].offset == 0) {
    line_ = splices_[nextSplice_].line;
    column_ = splices_[nextSplice_].column;
    ++nextSplice_;
  }
}

void Lexer::Advance() {
  if (text_[i_] == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  ++i_;
  while (nextSplice_ < splices_.size() && splices_[nextSplice_].offset == i_) {
    line_ = splices_[nextSplice_].line;
    column_ = splices_[nextSplice_].column;
    ++nextSplice_;
  }
}

const Token& Lexer::Peek() {
  if (!havePeek_) {
    peek_ = Scan();
    havePeek_ = true;
  }
  return peek_;
}

Token Lexer::Next() {
  if (havePeek_) {
    havePeek_ = false;
    return peek_;
  }
  return Scan();
}

// The end of the longest hyphenated keyword that starts at the identifier
// ending at identEnd, or identEnd when none does.
size_t Lexer::HyphenatedEnd(size_t identEnd) const {
  if (At(identEnd) != '-') return identEnd;
  size_t best = identEnd;
  size_t end = identEnd;
  std::string lower;
  for (size_t k = i_; k < identEnd; ++k) lower.push_back(FoldLower(text_[k]));
  while (At(end) == '-' && IsIdentStart(At(end + 1))) {
    size_t next = end + 1;
    std::string candidate = lower + "-";
    while (IsIdentChar(At(next))) candidate.push_back(FoldLower(text_[next++]));
    const bool prefix = std::any_of(std::begin(kHyphenated), std::end(kHyphenated), [&](std::string_view k) {
      return k.size() >= candidate.size() && k.substr(0, candidate.size()) == candidate;
    });
    if (!prefix) break;
    lower = std::move(candidate);
    end = next;
    if (IsHyphenatedKeyword(lower)) best = end;
  }
  return best;
}

Token Lexer::Scan() {
  Token t;
  for (;;) {
    if (AtEnd(i_)) {
      t.kind = TokenKind::End;
      t.lineStart = true;
      t.pos = {fileId_, line_, column_};
      return t;
    }
    const char c = text_[i_];
    if (c == '\n') {
      atLineStart_ = true;
      t.spaceBefore = false;
      Advance();
    } else if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
      t.spaceBefore = true;
      Advance();
    } else if (c == '/' && At(i_ + 1) == '/') {
      while (!AtEnd(i_) && text_[i_] != '\n') Advance();
      t.spaceBefore = true;
    } else if (c == '/' && At(i_ + 1) == '*') {
      const SourcePos start{fileId_, line_, column_};
      Advance();
      Advance();
      while (!AtEnd(i_) && !(text_[i_] == '*' && At(i_ + 1) == '/')) Advance();
      if (AtEnd(i_)) {
        diags_.Error(start, "unterminated comment");
      } else {
        Advance();
        Advance();
      }
      t.spaceBefore = true;
    } else {
      break;
    }
  }

  t.lineStart = atLineStart_;
  atLineStart_ = false;
  t.pos = {fileId_, line_, column_};
  const size_t start = i_;
  const char c = text_[i_];
  if (IsIdentStart(c)) {
    size_t end = i_;
    while (IsIdentChar(At(end))) ++end;
    end = HyphenatedEnd(end);
    while (i_ < end) Advance();
    t.kind = TokenKind::Identifier;
  } else if (IsDigit(c) || (c == '.' && IsDigit(At(i_ + 1)))) {
    while (!AtEnd(i_) && (IsIdentChar(text_[i_]) || text_[i_] == '.')) Advance();
    t.kind = TokenKind::Number;
  } else if (c == '"') {
    Advance();
    while (!AtEnd(i_) && text_[i_] != '"' && text_[i_] != '\n') Advance();
    if (At(i_) == '"') {
      Advance();
    } else {
      diags_.Error(t.pos, "missing terminating '\"' character");
    }
    t.kind = TokenKind::String;
  } else {
    static constexpr std::string_view kTwo[] = {"&&", "||", "^^", "==", "!=", "<=", ">=", "##", "++", "--"};
    static constexpr std::string_view kOne = "()[]{},;=+-*/%&|^!~<>#.:?";
    const std::string_view two = text_.substr(i_, 2);
    if (std::find(std::begin(kTwo), std::end(kTwo), two) != std::end(kTwo)) {
      Advance();
      Advance();
      t.kind = TokenKind::Punct;
    } else {
      Advance();
      t.kind = kOne.find(c) != std::string_view::npos ? TokenKind::Punct : TokenKind::Invalid;
    }
  }
  t.text = text_.substr(start, i_ - start);
  return t;
}

}  // namespace quorvel::compiler

#include "compiler/lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace quorvel::compiler {

namespace {

constexpr std::string_view kHyphenated[] = {
    "start-script",  "call-script", "emit-sfx",   "set-signal-mask", "static-var",  "wait-for-turn",
    "wait-for-move", "stop-spin",   "dont-cache", "dont-shade",      "attach-unit", "drop-unit",
    "play-sound",    "x-axis",      "y-axis",     "z-axis",
};

// The hyphenated keywords by their first letter: at most four share one.
struct Candidates {
  uint8_t count = 0;
  uint8_t index[4] = {};
};
constexpr auto kHyphenatedByLead = [] {
  std::array<Candidates, 26> table{};
  for (uint8_t k = 0; k < std::size(kHyphenated); ++k) {
    Candidates& c = table[static_cast<size_t>(kHyphenated[k][0] - 'a')];
    c.index[c.count++] = k;
  }
  return table;
}();

// Classes of bytes, one table lookup each.
enum : uint8_t { kLetter = 1, kDigit = 2, kBlank = 4 };
constexpr auto kClasses = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = kLetter;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = kLetter;
  table['_'] = kLetter;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = kDigit;
  for (const char c : {' ', '\t', '\v', '\f'}) table[static_cast<unsigned char>(c)] = kBlank;
  return table;
}();
uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
// Bytes that end a gap at once: no blank, line end, '/' (a comment may
// begin) or '\0' (the text may end).
constexpr auto kEndsGap = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (const char c : {' ', '\t', '\v', '\f', '\n', '/', '\0'}) table[static_cast<unsigned char>(c)] = false;
  return table;
}();
bool IsIdentStart(char c) { return ClassOf(c) == kLetter; }
bool IsBlank(char c) { return ClassOf(c) == kBlank; }
bool IsIdentChar(char c) { return (ClassOf(c) & (kLetter | kDigit)) != 0; }
bool IsDigit(char c) { return ClassOf(c) == kDigit; }

// The words of kWords by first letter and length: at most four share both.
struct WordRows {
  std::array<std::array<std::array<uint8_t, 4>, 32>, 26> byLeadAndLength{};
  // Each word of up to eight bytes in one number, the first in the low byte.
  std::array<uint64_t, std::size(kWords)> key{};
  bool fit = true;
};
constexpr WordRows kWordRows = [] {
  WordRows out;
  for (size_t k = 0; k < std::size(kWords); ++k) {
    const std::string_view w = kWords[k];
    for (size_t i = 0; i < w.size() && w.size() <= 8; ++i)
      out.key[k] |= uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
    auto& row = out.byLeadAndLength[static_cast<size_t>(w[0] - 'a')][w.size()];
    size_t n = 0;
    while (n < row.size() && row[n] != 0) ++n;
    if (n == row.size()) {
      out.fit = false;
    } else {
      row[n] = static_cast<uint8_t>(k + 1);
    }
  }
  return out;
}();
static_assert(kWordRows.fit, "more than four words of one first letter and length");

// The number in kWords of the n bytes at p, in any case, or 0. `readable`:
// how many bytes from p may be read. A word of up to eight bytes, the most,
// is compared as one number where eight bytes can be read.
uint8_t WordAt(const char* p, size_t n, size_t readable) {
  const unsigned lead = static_cast<unsigned>((p[0] | 0x20) - 'a');
  if (lead >= 26 || n >= 32) return 0;
  const auto& row = kWordRows.byLeadAndLength[lead][n];
  if (row[0] == 0) return 0;
  if (std::endian::native == std::endian::little && n <= 8 && readable >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // Bit 0x20 folds a letter and leaves a digit and '-' as they are; it
    // makes '_' 0x7F, which no word of eight bytes or fewer holds. The
    // bytes past the word are no part of it.
    w = (w | 0x2020202020202020u) & (~uint64_t{0} >> (64 - 8 * n));
    for (const uint8_t k : row) {
      if (k == 0) return 0;
      if (kWordRows.key[k - 1] == w) return k;
    }
    return 0;
  }
  for (const uint8_t k : row) {
    if (k == 0) return 0;
    const std::string_view w = kWords[k - 1];
    size_t i = 0;
    while (i < n && FoldLower(p[i]) == w[i]) ++i;
    if (i == n) return k;
  }
  return 0;
}

}  // namespace

std::string FoldLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldLower(c);
  return out;
}

bool IsHyphenatedKeyword(std::string_view lowerText) {
  return std::find(std::begin(kHyphenated), std::end(kHyphenated), lowerText) != std::end(kHyphenated);
}

Lexer::Lexer(const SourceFile& file, uint32_t fileId, Diagnostics& diags)
    : text_(file.text), splices_(file.splices), fileId_(fileId), diags_(diags) {
  if (!splices_.empty()) spliceAt_ = splices_.front().offset;
  MoveTo(0);  // a file that begins with a joined line
}

// A joined line inside the run: take the places from where it joins.
void Lexer::SkipToSplice(size_t n) { MoveTo(i_ + n); }

void Lexer::MoveTo(size_t to) {
  for (;;) {
    // A joined line's next byte has the place the splice recorded.
    while (nextSplice_ < splices_.size() && splices_[nextSplice_].offset <= i_) {
      line_ = splices_[nextSplice_].line;
      lineBase_ = i_ - splices_[nextSplice_].column;
      ++nextSplice_;
      spliceAt_ = nextSplice_ < splices_.size() ? splices_[nextSplice_].offset : SIZE_MAX;
    }
    if (i_ >= to) return;
    const size_t stop = nextSplice_ < splices_.size() ? std::min(to, splices_[nextSplice_].offset) : to;
    const char* p = text_.data() + i_;
    const char* const end = text_.data() + stop;
    const char* lastLineEnd = nullptr;
    while (const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
      lastLineEnd = static_cast<const char*>(found);
      ++line_;
      p = lastLineEnd + 1;
    }
    if (lastLineEnd != nullptr) lineBase_ = static_cast<size_t>(lastLineEnd - text_.data());
    i_ = stop;
  }
}

const Token& Lexer::Peek() {
  if (!havePeek_) {
    Scan(peek_);
    havePeek_ = true;
  }
  return peek_;
}

// The end of the longest hyphenated keyword that starts at the identifier
// ending at identEnd (before a '-'), or identEnd when none does. A keyword
// matches when its first word is that whole identifier and its text, folded,
// stands there up to the end of a word.
size_t Lexer::HyphenatedEnd(size_t identEnd) const {
  const size_t first = identEnd - i_;
  const char* const s = text_.data();  // the '\0' after the text ends any word
  const char lead = FoldLower(s[i_]);
  if (lead < 'a' || lead > 'z') return identEnd;
  // The axes, the commonest by far, without the search.
  if (first == 1 && lead >= 'x' && i_ + 6 <= text_.size() && FoldLower(s[i_ + 2]) == 'a' &&
      FoldLower(s[i_ + 3]) == 'x' && FoldLower(s[i_ + 4]) == 'i' && FoldLower(s[i_ + 5]) == 's' &&
      !IsIdentChar(s[i_ + 6]))
    return i_ + 6;
  const auto& candidates = kHyphenatedByLead[static_cast<size_t>(lead - 'a')];
  size_t best = identEnd;
  for (uint8_t c = 0; c < candidates.count; ++c) {
    const std::string_view k = kHyphenated[candidates.index[c]];
    if (k.size() <= first || k[first] != '-' || i_ + k.size() > text_.size()) continue;
    size_t n = 1;
    while (n < k.size() && FoldLower(s[i_ + n]) == k[n]) ++n;
    if (n == k.size() && !IsIdentChar(s[i_ + n]) && i_ + n > best) best = i_ + n;
  }
  return best;
}

// Rare paths apart from Scan, which runs for every token: their messages
// would cost it registers it saves and restores on every call.
void Lexer::SkipBlockComment() {
  const SourcePos start{fileId_, line_, Column()};
  const size_t end = text_.find("*/", i_ + 2);
  if (end == std::string_view::npos) {
    diags_.Error(start, "unterminated comment");
    MoveTo(text_.size());
  } else {
    MoveTo(end + 2);
  }
}

void Lexer::Unterminated(SourcePos pos) { diags_.Error(pos, "missing terminating '\"' character"); }

void Lexer::Scan(Token& t) {
  // Every field is set below: the token is not cleared first.
  t.hide = 0;
  bool space = false;  // kept apart from t, whose stores could be this lexer's fields
  // Reads past a run stop at the '\0' after the text (see At).
  const char* const s = text_.data();
  const size_t size = text_.size();
  // A token right here, or after one blank, are the commonest gaps: they
  // go without the loop (s[i_] is the '\0' after the text at its end, which
  // ends no gap).
  if (kEndsGap[static_cast<unsigned char>(s[i_])]) {
    // no gap
  } else if (s[i_] == ' ' && kEndsGap[static_cast<unsigned char>(s[i_ + 1])] && i_ + 1 < spliceAt_) {
    space = true;
    ++i_;
  } else {
    for (;;) {
      if (i_ >= size) {
        t.kind = TokenKind::End;
        t.punct = 0;
        t.word = 0;
        t.lineStart = true;
        t.spaceBefore = space;
        t.pos = {fileId_, line_, Column()};
        t.text = {};
        return;
      }
      const char c = s[i_];
      if (c == '\n') {
        atLineStart_ = true;
        space = false;
        lineBase_ = i_;  // the next byte is column 1
        ++i_;
        ++line_;
        Skip(0);
      } else if (IsBlank(c)) {
        size_t end = i_ + 1;
        while (IsBlank(s[end])) ++end;
        space = true;
        Skip(end - i_);
      } else if (c == '/' && s[i_ + 1] == '/') {
        const size_t end = text_.find('\n', i_);
        Skip((end == std::string_view::npos ? size : end) - i_);
        space = true;
      } else if (c == '/' && s[i_ + 1] == '*') {
        SkipBlockComment();
        space = true;
      } else {
        break;
      }
    }
  }

  t.lineStart = atLineStart_;
  t.spaceBefore = space;
  atLineStart_ = false;
  t.pos = {fileId_, line_, Column()};
  const size_t start = i_;
  const char c = s[i_];
  size_t end = i_ + 1;
  t.punct = 0;
  t.word = 0;
  if (IsIdentStart(c)) {
    while (IsIdentChar(s[end])) ++end;
    if (s[end] == '-') end = HyphenatedEnd(end);
    t.kind = TokenKind::Identifier;
    t.word = WordAt(s + start, end - start, size - start);
  } else if (IsDigit(c) || (c == '.' && IsDigit(s[i_ + 1]))) {
    while (IsIdentChar(s[end]) || s[end] == '.') ++end;
    t.kind = TokenKind::Number;
  } else if (c == '"') {
    while (end < size && s[end] != '"' && s[end] != '\n') ++end;
    if (s[end] == '"') {
      ++end;
    } else {
      Unterminated(t.pos);
    }
    t.kind = TokenKind::String;
  } else {
    // A switch rather than a search: this runs for every operator of every
    // source and header.
    const char next = s[i_ + 1];
    t.kind = TokenKind::Punct;
    switch (c) {
      case '&':
      case '|':
      case '^':
      case '#':
      case '+':
      case '-':  // && || ^^ ## ++ --
        if (next == c) ++end;
        break;
      case '=':
      case '!':
      case '<':
      case '>':  // == != <= >=
        if (next == '=') ++end;
        break;
      case '(':
      case ')':
      case '[':
      case ']':
      case '{':
      case '}':
      case ',':
      case ';':
      case '*':
      case '/':
      case '%':
      case '~':
      case '.':
      case ':':
      case '?': break;
      default: t.kind = TokenKind::Invalid;
    }
    if (t.kind == TokenKind::Punct)
      t.punct = static_cast<uint16_t>(static_cast<unsigned char>(c) |
                                      (end > i_ + 1 ? static_cast<unsigned char>(next) << 8 : 0));
  }
  Skip(end - i_);  // no token holds a line end
  t.text = std::string_view(s + start, i_ - start);
}

}  // namespace quorvel::compiler

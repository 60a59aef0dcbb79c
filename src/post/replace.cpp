// Case-insensitive find-and-replace over the output lines, in every line or
// in the runs of the scripts whose names begin with a prefix, and the edits
// of Text that keep its character sets and heads. The passes replace
// dozens of times per file, so a line that cannot hold the search text is
// passed over by its kept set, without a scan.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "post/passes.h"

namespace quorvel::post {

namespace {

// The bit of each byte value in a FoldedCharSet.
constexpr std::array<uint64_t, 256> kCharBits = [] {
  std::array<uint64_t, 256> bits{};
  for (int c = 0; c < 256; ++c)
    bits[static_cast<size_t>(c)] = uint64_t{1} << (static_cast<unsigned char>(UpperAZ(static_cast<char>(c))) & 63);
  return bits;
}();

// A text folded to upper case, in a buffer of its own when it is short (the
// passes' search texts and selectors are), so that folding one costs no
// allocation.
class Folded {
 public:
  explicit Folded(std::string_view text) {
    char* out = small_;
    if (text.size() > sizeof small_) {
      large_.resize(text.size());
      out = large_.data();
    }
    for (size_t k = 0; k < text.size(); ++k) out[k] = UpperAZ(text[k]);
    view_ = std::string_view(out, text.size());
  }
  Folded(const Folded&) = delete;
  Folded& operator=(const Folded&) = delete;
  std::string_view view() const { return view_; }

 private:
  char small_[48];
  std::string large_;
  std::string_view view_;
};

}  // namespace

uint64_t FoldedCharSet(std::string_view text) {
  // Most of a deep line is its leading tabs, which stand for one bit.
  size_t i = LeadingTabs(text);
  uint64_t set = i > 0 ? kCharBits['\t'] : 0;
  // Four independent chains, so that the ORs do not wait on each other.
  uint64_t a = 0, b = 0, c = 0, d = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (; i + 4 <= text.size(); i += 4) {
    a |= kCharBits[p[i]];
    b |= kCharBits[p[i + 1]];
    c |= kCharBits[p[i + 2]];
    d |= kCharBits[p[i + 3]];
  }
  for (; i < text.size(); ++i) a |= kCharBits[p[i]];
  return set | a | b | c | d;
}

size_t FindFolded(std::string_view text, std::string_view upperPattern, size_t from) {
  if (upperPattern.empty()) return from <= text.size() ? from : kNotFound;
  if (text.size() < upperPattern.size()) return kNotFound;
  const size_t last = text.size() - upperPattern.size();
  const char first = upperPattern.front();
  const std::string_view tail = upperPattern.substr(1);
  // Setting bit 5 maps both cases of a letter to one byte. A few other bytes
  // map there too, so each candidate is checked in full.
  const auto near = static_cast<unsigned char>(first | 0x20);
  auto matchesAt = [&](size_t p) { return UpperAZ(text[p]) == first && StartsFolded(text.substr(p + 1), tail); };
  size_t p = from;
#ifdef __SSE2__
  // Sixteen candidates at a time; the lines are short and mostly tabs.
  const __m128i bit5 = _mm_set1_epi8(0x20);
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(near));
  for (; p <= last && p + 16 <= text.size(); p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, bit5), wanted)));
    for (; hits != 0; hits &= hits - 1) {
      const size_t candidate = p + static_cast<size_t>(__builtin_ctz(hits));
      if (candidate > last) return kNotFound;
      if (matchesAt(candidate)) return candidate;
    }
  }
  // The last few candidates: one more load that ends with the text, the
  // positions already seen masked off.
  if (p <= last && text.size() >= 16) {
    const size_t q = text.size() - 16;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + q));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, bit5), wanted)));
    hits &= ~0u << (p - q);
    for (; hits != 0; hits &= hits - 1) {
      const size_t candidate = q + static_cast<size_t>(__builtin_ctz(hits));
      if (candidate > last) return kNotFound;
      if (matchesAt(candidate)) return candidate;
    }
    return kNotFound;
  }
#endif
  for (; p <= last; ++p) {
    if ((static_cast<unsigned char>(text[p]) | 0x20) == near && matchesAt(p)) return p;
  }
  return kNotFound;
}

// Scanning goes on after each inserted replacement, which is the same as
// going on after the match in the old line.
// The text is built in a buffer kept for the thread and copied back into the
// line, whose room mostly suffices: no allocation for most edits.
void ReplaceFrom(std::string& line, std::string_view upperSearch, std::string_view replacement, size_t match) {
  static thread_local std::string edited;
  edited.clear();
  size_t copied = 0;
  while (match != kNotFound) {
    edited.append(line, copied, match - copied);
    edited += replacement;
    copied = match + upperSearch.size();
    match = FindFolded(line, upperSearch, copied);
  }
  edited.append(line, copied, std::string::npos);
  line.assign(edited);
}

Text::Text(LineList& lines, int32_t declarationIndex)
    : lines(lines), declarationIndex(declarationIndex), edited_(lines), sets_(lines.size(), kSetNotTaken) {}

void Text::Insert(size_t at, std::string line) {
  if (headsTaken_) {
    // The heads below move down by one; the new line may be one.
    auto it = std::lower_bound(heads_.begin(), heads_.end(), at);
    for (auto moved = it; moved != heads_.end(); ++moved) ++*moved;
    if (!BeginsWithTab(line)) heads_.insert(it, at);
  }
  edited_.insert(edited_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  sets_.insert(sets_.begin() + static_cast<std::ptrdiff_t>(at), kSetNotTaken);
}

void Text::Erase(size_t first, size_t count) {
  if (count == 0) return;
  if (headsTaken_) {
    auto from = std::lower_bound(heads_.begin(), heads_.end(), first);
    auto to = std::lower_bound(from, heads_.end(), first + count);
    for (auto moved = to; moved != heads_.end(); ++moved) *moved -= count;
    heads_.erase(from, to);
  }
  const auto from = static_cast<std::ptrdiff_t>(first);
  const auto to = static_cast<std::ptrdiff_t>(first + count);
  edited_.erase(edited_.begin() + from, edited_.begin() + to);
  sets_.erase(sets_.begin() + from, sets_.begin() + to);
}

void Text::Assign(size_t at, std::string line) {
  if (BeginsWithTab(line) != BeginsWithTab(edited_[at])) headsTaken_ = false;
  edited_[at] = std::move(line);
  sets_[at] = kSetNotTaken;
}

void Text::PushFront(std::string line) { Insert(0, std::move(line)); }

void Text::InsertDeclaration(const std::string& line, size_t& walkIndex) {
  // The index only ever points into the list; clamp it so that a damaged
  // value cannot insert outside it.
  const size_t at = static_cast<size_t>(std::clamp<int64_t>(declarationIndex, 0, static_cast<int64_t>(lines.size())));
  Insert(at, line);
  declarationIndex = static_cast<int32_t>(std::min<size_t>(at + 1, INT32_MAX));
  if (at <= walkIndex) ++walkIndex;
}

uint64_t Text::TakeSet(size_t at) { return sets_[at] = FoldedCharSet(lines[at]); }

size_t Text::NextMayHold(size_t from, size_t end, uint64_t searchSet) {
  end = std::min(end, sets_.size());
  // A set not taken yet has every bit, so it is a candidate here; MayHold
  // takes it and gives the answer.
  const uint64_t* sets = sets_.data();
  size_t i = from;
#ifdef __SSE2__
  // A set covers the search set when the search set less it is zero: both
  // 32-bit halves of its lane compare equal to zero, and the halves of each
  // lane are joined before the lane's sign bit is read.
  const __m128i wanted = _mm_set1_epi64x(static_cast<long long>(searchSet));
  const __m128i zero = _mm_setzero_si128();
  auto covered = [&](size_t at) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sets + at));
    const __m128i halves = _mm_cmpeq_epi32(_mm_andnot_si128(pair, wanted), zero);
    const __m128i lanes = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<unsigned>(_mm_movemask_pd(_mm_castsi128_pd(lanes)));
  };
  for (; i + 4 <= end; i += 4) {
    // One bit per line, in order.
    for (unsigned lines = covered(i) | (covered(i + 2) << 2); lines != 0; lines &= lines - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(lines));
      if (MayHold(at, searchSet)) return at;
    }
  }
#endif
  for (; i < end; ++i) {
    if ((sets[i] & searchSet) == searchSet && MayHold(i, searchSet)) return i;
  }
  return end;
}

bool Text::ReplaceInLine(size_t at, std::string_view upperSearch, std::string_view replacement) {
  std::string& line = edited_[at];
  const bool wasBody = BeginsWithTab(line);
  if (!post::ReplaceInLine(line, upperSearch, replacement)) return false;
  sets_[at] = kSetNotTaken;
  if (BeginsWithTab(line) != wasBody) headsTaken_ = false;
  return true;
}

size_t Text::NextHead(size_t from) {
  if (!headsTaken_) {
    heads_.clear();
    size_t i = 0;
    for (const std::string& line : lines) {
      if (!BeginsWithTab(line)) heads_.push_back(i);
      ++i;
    }
    headsTaken_ = true;
    nextHint_ = 0;
  }
  // The walks go forward, one head after the other: the entry after the
  // last one found is tried first.
  size_t k = nextHint_;
  const bool hintHolds =
      k <= heads_.size() && (k == heads_.size() || heads_[k] >= from) && (k == 0 || heads_[k - 1] < from);
  if (!hintHolds) k = static_cast<size_t>(std::lower_bound(heads_.begin(), heads_.end(), from) - heads_.begin());
  if (k == heads_.size()) {
    nextHint_ = k;
    return lines.size();
  }
  nextHint_ = k + 1;
  return heads_[k];
}

size_t Text::Replace(const Replacement& row) {
  // An empty search text would match everywhere; no caller makes one.
  if (row.search.empty()) return 0;
  if (row.selector == "*") return ReplaceEverywhere({&row, 1});
  const Folded folded(row.search);
  const std::string_view upperSearch = folded.view();
  const uint64_t searchSet = FoldedCharSet(upperSearch);
  auto replaceIn = [&](size_t i) { return MayHold(i, searchSet) && ReplaceInLine(i, upperSearch, row.replacement); };

  size_t edited = 0;
  const size_t count = lines.size();
  // A run: the head that begins with the selector and the tab lines after it.
  // Only a line without a leading tab can begin with a selector that has
  // none.
  const Folded foldedSelector(row.selector);
  const std::string_view prefix = foldedSelector.view();
  const bool headsOnly = !BeginsWithTab(prefix);
  size_t i = 0;
  while (i < count) {
    if (headsOnly) {
      for (i = NextHead(i); i < count && !StartsFolded(lines[i], prefix); i = NextHead(i + 1)) {
      }
    } else {
      while (i < count && !StartsFolded(lines[i], prefix)) ++i;
    }
    if (i == count) break;
    edited += replaceIn(i);
    for (++i; i < count && BeginsWithTab(lines[i]); ++i) edited += replaceIn(i);
  }
  return edited;
}

namespace {

// The first eight bytes of a text, folded, the first in the low byte; with
// the mask of a key's length, a head that cannot begin with a selector is
// told by one compare.
uint64_t FoldedKey(std::string_view text) {
  uint64_t key = 0;
  const size_t n = std::min<size_t>(text.size(), 8);
  for (size_t k = 0; k < n; ++k) key |= uint64_t{static_cast<unsigned char>(UpperAZ(text[k]))} << (8 * k);
  return key;
}

uint64_t KeyMask(size_t length) { return length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1; }

}  // namespace

size_t Text::ReplaceEverywhere(std::span<const Replacement> rows) {
  // Each row edits a line by its own text only, so the rows may run line by
  // line instead of row by row: one search of the kept sets serves them all.
  // A line that holds the search text of any row covers the sets they share.
  constexpr size_t kGroup = 8;
  size_t edited = 0;
  if (rows.size() > kGroup) {
    for (size_t r = 0; r < rows.size(); r += kGroup)
      edited += ReplaceEverywhere(rows.subspan(r, std::min(kGroup, rows.size() - r)));
    return edited;
  }
  struct Row {
    std::optional<Folded> upperSearch;
    uint64_t set = 0;
    std::string_view replacement;
  };
  std::array<Row, kGroup> folded;
  size_t used = 0;
  uint64_t common = ~uint64_t{0};
  for (const Replacement& row : rows) {
    if (row.search.empty()) continue;
    Row& into = folded[used++];
    into.upperSearch.emplace(row.search);
    into.set = FoldedCharSet(into.upperSearch->view());
    into.replacement = row.replacement;
    common &= into.set;
  }
  if (used == 0) return edited;
  const size_t count = lines.size();
  for (size_t i = NextMayHold(0, count, common); i < count; i = NextMayHold(i + 1, count, common)) {
    for (size_t r = 0; r < used; ++r) {
      const Row& row = folded[r];
      edited += MayHold(i, row.set) && ReplaceInLine(i, row.upperSearch->view(), row.replacement);
    }
  }
  return edited;
}

void Text::Replace(std::span<const Replacement> rows) {
  // No row's texts hold a tab, so no row changes which lines begin with one:
  // the head lines (those that do not) stay where they are for all the rows.
  bool tabFree = true;
  for (const Replacement& row : rows)
    tabFree = tabFree && row.search.find('\t') == kNotFound && row.replacement.find('\t') == kNotFound;
  if (rows.size() == 1 || !tabFree) {
    for (const Replacement& row : rows) Replace(row);
    return;
  }

  const size_t count = lines.size();
  std::vector<size_t> heads;
  for (size_t h = NextHead(0); h < count; h = NextHead(h + 1)) heads.push_back(h);
  // The folded beginning of each head, taken again whenever its line may
  // have changed.
  std::vector<uint64_t> keys(heads.size());
  auto takeKeys = [&] {
    for (size_t h = 0; h < keys.size(); ++h) keys[h] = FoldedKey(lines[heads[h]]);
  };
  takeKeys();
  heads.push_back(count);  // the end closes the last run

  for (size_t r = 0; r < rows.size();) {
    if (rows[r].selector == "*") {
      size_t end = r + 1;
      while (end < rows.size() && rows[end].selector == "*") ++end;
      ReplaceEverywhere(rows.subspan(r, end - r));
      takeKeys();
      r = end;
      continue;
    }
    const Replacement& row = rows[r++];
    if (row.search.empty()) continue;
    const Folded folded(row.search);
    const std::string_view upperSearch = folded.view();
    const uint64_t searchSet = FoldedCharSet(upperSearch);
    // Only a head can begin with the selector; its run is the tab lines up
    // to the next head.
    const Folded foldedSelector(row.selector);
    const std::string_view prefix = foldedSelector.view();
    const uint64_t mask = KeyMask(prefix.size());
    const uint64_t prefixKey = FoldedKey(prefix);
    for (size_t h = 0; h + 1 < heads.size(); ++h) {
      if ((keys[h] & mask) != prefixKey || !StartsFolded(lines[heads[h]], prefix)) continue;
      for (size_t i = heads[h]; i < heads[h + 1]; ++i) {
        if (MayHold(i, searchSet)) ReplaceInLine(i, upperSearch, row.replacement);
      }
      keys[h] = FoldedKey(lines[heads[h]]);
    }
  }
}

size_t ReplaceInScripts(LineList& lines, const Replacement& row) {
  Text text(lines, 0);
  return text.Replace(row);
}

}  // namespace quorvel::post

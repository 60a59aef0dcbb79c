// Case-insensitive find-and-replace over the output lines, in every line or
// in the runs of the scripts whose names begin with a prefix. The passes call
// it dozens of times per file, so a line that cannot hold the search text is
// passed over after one scan.
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "post/passes.h"

namespace quorvel::post {

namespace {

// The bit of each byte value in a FoldedCharSet.
constexpr std::array<uint64_t, 256> kCharBits = [] {
  std::array<uint64_t, 256> bits{};
  for (int c = 0; c < 256; ++c) bits[static_cast<size_t>(c)] = uint64_t{1} << (static_cast<unsigned char>(UpperAZ(static_cast<char>(c))) & 63);
  return bits;
}();

}  // namespace

// A set not taken yet. A text whose set has every bit only has it taken
// again, with the same result.
constexpr uint64_t kSetNotTaken = ~uint64_t{0};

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
  auto matchesAt = [&](size_t p) {
    return UpperAZ(text[p]) == first && StartsFolded(text.substr(p + 1), tail);
  };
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
void ReplaceFrom(std::string& line, std::string_view upperSearch, std::string_view replacement, size_t match) {
  std::string edited;
  edited.reserve(line.size() + replacement.size());
  size_t copied = 0;
  while (match != kNotFound) {
    edited.append(line, copied, match - copied);
    edited += replacement;
    copied = match + upperSearch.size();
    match = FindFolded(line, upperSearch, copied);
  }
  edited.append(line, copied, std::string::npos);
  line = std::move(edited);
}

size_t ReplaceInScripts(LineList& lines, const Replacement& row) {
  // An empty search text would match everywhere; no caller makes one.
  if (row.search.empty()) return 0;
  const std::string upperSearch = UpperAZ(row.search);
  const bool everyLine = row.selector == "*";
  const std::string prefix = everyLine ? std::string() : UpperAZ(row.selector);

  size_t edited = 0;
  const LineList::iterator end = lines.end();
  LineList::iterator line = lines.begin();
  while (line != end) {
    if (!everyLine) {
      while (line != end && !StartsFolded(*line, prefix)) ++line;
      if (line == end) break;
    }
    edited += ReplaceInLine(*line, upperSearch, row.replacement);
    ++line;
    while (line != end && BeginsWithTab(*line)) {
      edited += ReplaceInLine(*line, upperSearch, row.replacement);
      ++line;
    }
  }
  return edited;
}

void ReplaceInScripts(LineList& lines, std::span<const Replacement> rows) {
  // No row's texts hold a tab, so no row changes which lines begin with one:
  // the head lines (those that do not) stay where they are for all the rows.
  bool tabFree = true;
  for (const Replacement& row : rows)
    tabFree = tabFree && row.search.find('\t') == kNotFound && row.replacement.find('\t') == kNotFound;
  if (rows.size() == 1 || !tabFree) {
    for (const Replacement& row : rows) ReplaceInScripts(lines, row);
    return;
  }

  std::vector<std::string*> line;
  std::vector<size_t> heads;
  line.reserve(lines.size());
  for (std::string& text : lines) {
    if (!BeginsWithTab(text)) heads.push_back(line.size());
    line.push_back(&text);
  }
  heads.push_back(line.size());  // the end closes the last run

  // A line's set is taken when a row first looks at the line: rows that
  // select a few scripts then cost nothing for the other lines.
  std::vector<uint64_t> charSets(line.size(), kSetNotTaken);
  for (const Replacement& row : rows) {
    const std::string upperSearch = UpperAZ(row.search);
    const uint64_t searchSet = FoldedCharSet(upperSearch);
    auto replaceIn = [&](size_t i) {
      uint64_t& set = charSets[i];
      if (set == kSetNotTaken) set = FoldedCharSet(*line[i]);
      if ((set & searchSet) != searchSet) return;
      if (ReplaceInLine(*line[i], upperSearch, row.replacement)) set = FoldedCharSet(*line[i]);
    };
    if (row.selector == "*") {
      for (size_t i = 0; i < line.size(); ++i) replaceIn(i);
      continue;
    }
    // Only a head can begin with the selector; its run is the tab lines up
    // to the next head.
    const std::string prefix = UpperAZ(row.selector);
    for (size_t h = 0; h + 1 < heads.size(); ++h) {
      if (!StartsFolded(*line[heads[h]], prefix)) continue;
      for (size_t i = heads[h]; i < heads[h + 1]; ++i) replaceIn(i);
    }
  }
}

}  // namespace quorvel::post

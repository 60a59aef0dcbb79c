/*
 * Wraps a word's key in the two texts of its form, and scans a line for the earliest mark or
 * unnamed local, sixteen bytes at a time under SSE2.
 */
#include "translate/marks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "cob/words.h"

namespace quorvel {

std::string Mark(const MarkForm& form, int32_t word) { return form.before + HexKeyOf(word) + form.after; }

const char* FindVerdict(std::string_view text) {
  auto verdictAt = [&](size_t p) -> const char* {
    const std::string_view here = text.substr(p);
    if (StartsFolded(here, "ERR")) return "ERREUR ERR";
    if (StartsFolded(here, "VAR0")) return "ERREUR VAR";
    return nullptr;
  };
  size_t p = 0;
#ifdef __SSE2__
  // Only an E or a V, in either case, can begin one.
  const __m128i bit5 = _mm_set1_epi8(0x20);
  for (; p + 16 <= text.size(); p += 16) {
    const __m128i folded = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p)), bit5);
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('e')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('v')))));
    // The lowest set bit is the earliest byte, so the first position wins; verdictAt reads on past
    // the block, so a match that straddles two blocks is found.
    for (; hits != 0; hits &= hits - 1)
      if (const char* verdict = verdictAt(p + static_cast<size_t>(__builtin_ctz(hits)))) return verdict;
  }
#endif
  // Takes the last 0 to 15 bytes, or the whole text without SSE2.
  for (; p < text.size(); ++p) {
    const char first = UpperAZ(text[p]);
    if (first != 'E' && first != 'V') continue;
    if (const char* verdict = verdictAt(p)) return verdict;
  }
  return nullptr;
}

}  // namespace quorvel

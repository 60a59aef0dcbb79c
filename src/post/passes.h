// Helpers shared by the post-processing passes, and the passes that the
// sequence in sequence.cpp runs. Everything here works on the translator's
// OutputLines in place; texts are byte strings and only a-z are folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cob/translator.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvel::post {

inline constexpr size_t kNotFound = std::string_view::npos;

// Bounds-checked substring: whatever of [pos, pos + len) lies inside `text`.
inline std::string_view Sub(std::string_view text, size_t pos, size_t len = kNotFound) {
  if (pos >= text.size()) return {};
  return text.substr(pos, len);
}

inline bool BeginsWithTab(std::string_view line) { return !line.empty() && line.front() == '\t'; }

// The number of tabs a line begins with. Lines of deep blocks are mostly
// tabs, so they are counted sixteen at a time.
inline size_t LeadingTabs(std::string_view line) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i tab = _mm_set1_epi8('\t');
  for (; i + 16 <= line.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    const auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
    if (tabs != 0xFFFF) return i + static_cast<size_t>(__builtin_ctz(~tabs));
  }
#endif
  while (i < line.size() && line[i] == '\t') ++i;
  return i;
}

// The statement text of a line: the line without its leading tabs.
inline std::string_view WithoutTabs(std::string_view line) { return line.substr(LeadingTabs(line)); }

// True when the first characters of `text`, folded, equal `upperKey` (which
// is already upper case). A text shorter than the key never passes.
inline bool StartsFolded(std::string_view text, std::string_view upperKey) {
  if (text.size() < upperKey.size()) return false;
  for (size_t k = 0; k < upperKey.size(); ++k) {
    if (UpperAZ(text[k]) != upperKey[k]) return false;
  }
  return true;
}

// The folded characters a text holds, as a set of 64 bits (the low six bits
// of each character; distinct characters may share a bit). A text can hold
// a search text only when its set covers the search text's set, which rules
// out most lines for most searches at the cost of one AND.
uint64_t FoldedCharSet(std::string_view text);

// Lowest position at or after `from` where `upperPattern` occurs in `text`
// after folding; kNotFound when it does not.
size_t FindFolded(std::string_view text, std::string_view upperPattern, size_t from = 0);

// Replaces every occurrence of `upperSearch` in the line, left to right, as
// ReplaceInScripts does in each line it edits; true when there was one.
// Most lines hold no match: that case stays inline.
void ReplaceFrom(std::string& line, std::string_view upperSearch, std::string_view replacement, size_t match);
inline bool ReplaceInLine(std::string& line, std::string_view upperSearch, std::string_view replacement) {
  const size_t match = FindFolded(line, upperSearch);
  if (match == kNotFound) return false;
  ReplaceFrom(line, upperSearch, replacement, match);
  return true;
}

// ReplaceInScripts, telling how many lines held the search text.
size_t ReplaceCounting(Translator& t, const std::string& replacement, const std::string& search,
                       const std::string& selector);

// The head test: only head lines can pass, since the others begin with a
// tab, "#", a blank or a declaration keyword.
inline bool HeadPasses(std::string_view line, std::string_view upperKey) {
  return StartsFolded(line, upperKey);
}

// Progress 0, the status text with its repaint, and, for the steps that
// need it, the gauge's maximum set to the current number of lines.
void BeginStep(Translator& t, const std::string& status, bool setMaximum);

// Gauge progress while a pass walks the lines.
void Progress(Translator& t, size_t index);

// Inserts `line` at DeclarationIndex, which then grows by one; a walk index
// at or below the insertion point moves down with its line.
void InsertDeclaration(Translator& t, const std::string& line, size_t& walkIndex);

// First line at or after `from` whose head passes `upperKey`; the number of
// lines when there is none. Moves the gauge as it walks.
size_t FindHead(Translator& t, std::string_view upperKey, size_t from = 0);

// Deletes every line from `index` on while it begins with a tab. `onDeleted`
// gets the deleted line's text without tabs and the walk index, which it
// advances past any line it inserts there.
void DeletingWalk(Translator& t, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted = {});

// One fixed call of ReplaceInScripts.
struct Replacement {
  const char* selector;
  const char* search;
  const char* replacement;
};
// The rows run one after the other over the whole text, as separate calls
// of ReplaceInScripts would; the character sets are taken once for them all.
void ApplyReplacements(Translator& t, const Replacement* rows, size_t count);
template <size_t N>
void ApplyReplacements(Translator& t, const Replacement (&rows)[N]) {
  ApplyReplacements(t, rows, N);
}

// Standard scripts and the include and mask passes (sequence.cpp).
void SmokeUnitPass(Translator& t);
void InitStatePass(Translator& t);
void RequestStatePass(Translator& t);
void OpenYardPass(Translator& t);
void CloseYardPass(Translator& t);
void HitByWeaponPass(Translator& t);
void RockUnitStep(Translator& t);
void SetPass(Translator& t);
void SetSignalMaskPass(Translator& t);

// Local names and constants (local_naming.cpp), by step of the sequence.
void NameLocalsAfterRockUnit(Translator& t);       // step 8
void NameFlagsAfterPieceNum(Translator& t);        // step 11
void NameLocalsAfterStartBuilding(Translator& t);  // step 17
void NameLocalsAfterSignalMasks(Translator& t);    // step 19
void NameLocalsAfterMoveRate(Translator& t);       // step 22
void NameLocalsAfterPieceX(Translator& t);         // step 23
void NameLocalsAfterSetSpeed(Translator& t);       // step 24
void PieceNumPass(Translator& t);
void PieceXPass(Translator& t);

// Static-variable naming (static_naming.cpp).
enum class StaticPass {
  SetSfxOccupy,
  RestoreAfterDelay,
  Demo,
  QueryNano,
  Query,
  RestorePosition,
  StartBuilding,
  Boom,
  Fire,
  MoveRate,
  SetSpeed,
  SetDirection,
  Accelerate,
  Stop,
  AimOpened,
  AimClosed,
  Go,
};
void NameStatics(Translator& t, StaticPass pass);
void MotionControlPass(Translator& t);

// The last three steps (cleanup.cpp). The error search returns whether it
// found something; the completion then keeps its text.
void RemoveStaticVars(Translator& t);
bool SearchErrors(Translator& t);
void Complete(Translator& t, bool errorFound);

}  // namespace quorvel::post

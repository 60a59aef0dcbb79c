// Helpers shared by the post-processing passes, and the passes that the
// step table in sequence.cpp runs. Every pass takes what it needs: the lines
// it edits in place, where declarations go, the piece names, the gauge.
// Texts are byte strings and only a-z are folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cob/cob_file.h"
#include "cob/display.h"
#include "cob/line_list.h"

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

// The one way the passes replace text: case-insensitive, in every line
// ("*") or in the runs of the scripts whose name begins with the selector.
struct Replacement {
  std::string_view selector;
  std::string_view search;
  std::string_view replacement;
};
// One replacement; tells how many lines held the search text.
size_t ReplaceInScripts(LineList& lines, const Replacement& row);
// The rows one after the other over the whole text, as separate calls would
// run them; the character sets are taken once for them all.
void ReplaceInScripts(LineList& lines, std::span<const Replacement> rows);

// The head test: only head lines can pass, since the others begin with a
// tab, "#", a blank or a declaration keyword.
inline bool HeadPasses(std::string_view line, std::string_view upperKey) {
  return StartsFolded(line, upperKey);
}

// What a pass shows while it works: the gauge's progress, repaints and
// status texts.
class Progress {
 public:
  explicit Progress(Display& display) : display_(display) {}
  // The gauge's progress while a pass walks the lines.
  void At(size_t index) { display_.SetGaugeProgress(ToGauge(index)); }
  void Repaint() { display_.RepaintNow(); }
  void Status(const std::string& text) { ShowStatus(display_, text); }
  // The start of a step: progress 0, the status text with its repaint, and,
  // for the steps that need it, the gauge's maximum set to the number of lines.
  void Begin(const std::string& status, bool setMaximum, size_t lineCount) {
    display_.SetGaugeProgress(0);
    Status(status);
    if (setMaximum) display_.SetGaugeMaximum(ToGauge(lineCount));
  }

 private:
  static int32_t ToGauge(size_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }
  Display& display_;
};

// The lines being post-processed, and where declaration lines go.
struct Text {
  LineList& lines;
  int32_t declarationIndex;
  // Inserts `line` at the declaration index, which then grows by one; a walk
  // index at or below the insertion point moves down with its line.
  void InsertDeclaration(const std::string& line, size_t& walkIndex);
};

// First line at or after `from` whose head passes `upperKey`; the number of
// lines when there is none. Moves the gauge as it walks.
size_t FindHead(const LineList& lines, Progress& progress, std::string_view upperKey, size_t from = 0);

// Deletes every line from `index` on while it begins with a tab. `onDeleted`
// gets the deleted line's text without tabs and the walk index, which it
// advances past any line it inserts there.
void DeletingWalk(LineList& lines, Progress& progress, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted = {});

// Standard scripts and the include and mask passes (sequence.cpp).
void SmokeUnitPass(Text& text, Progress& progress);
void InitStatePass(LineList& lines, Progress& progress);
void RequestStatePass(Text& text, Progress& progress);
void OpenYardPass(LineList& lines, Progress& progress);
void CloseYardPass(LineList& lines, Progress& progress);
void HitByWeaponPass(LineList& lines, Progress& progress);
void RockUnitStep(LineList& lines, int32_t rockUnitLength, Progress& progress);
void SetPass(Text& text, Progress& progress);
void SetSignalMaskPass(Text& text, Progress& progress);

// Local names and constants (local_naming.cpp), named by the step they follow.
void NameLocalsAfterRockUnit(LineList& lines);
void NameFlagsAfterPieceNum(LineList& lines);
void NameLocalsAfterStartBuilding(LineList& lines);
void NameLocalsAfterSignalMasks(LineList& lines);
void NameLocalsAfterMoveRate(LineList& lines);
void NameLocalsAfterPieceX(LineList& lines);
void NameLocalsAfterSetSpeed(LineList& lines);
void PieceNumPass(LineList& lines, const TextTable& pieceNames, Progress& progress);
void PieceXPass(LineList& lines, const TextTable& pieceNames, Progress& progress);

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
void NameStatics(LineList& lines, StaticPass pass, Progress& progress);
void MotionControlPass(LineList& lines, Progress& progress);
// The static variables that the script whose head is at `head` shows (its
// head line and body): slot n is set for each name Var_Static followed by
// the two decimal digits of n, below 51. The MOTIONCONTROL step names them.
std::vector<bool> MarkStatics(const LineList& lines, size_t head);

// The last three steps (cleanup.cpp). The error search returns whether it
// found something; the completion then keeps its text.
void RemoveStaticVars(LineList& lines, Progress& progress);
bool SearchErrors(const LineList& lines, Progress& progress);
void Complete(LineList& lines, bool errorFound, std::string_view filePath, Progress& progress);

}  // namespace quorvel::post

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
// A set not taken yet. A text whose set has every bit only has it taken
// again, with the same result.
inline constexpr uint64_t kSetNotTaken = ~uint64_t{0};

// Lowest position at or after `from` where `upperPattern` occurs in `text`
// after folding; kNotFound when it does not.
size_t FindFolded(std::string_view text, std::string_view upperPattern, size_t from = 0);

// Replaces every occurrence of `upperSearch` in the line, left to right, as
// Text::Replace does in each line it edits; true when there was one.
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
// One replacement over lines given alone; tells how many lines held the
// search text. The passes replace through their Text instead.
size_t ReplaceInScripts(LineList& lines, const Replacement& row);

// The head test: only head lines can pass, since the others begin with a
// tab, "#", a blank or a declaration keyword.
inline bool HeadPasses(std::string_view line, std::string_view upperKey) { return StartsFolded(line, upperKey); }

// What a pass shows while it works: the gauge's progress, repaints and
// status texts. The passes step the gauge once for every line they look at;
// consecutive steps are handed on as one run (every value in turn still
// reaches the display, in the same order among its other calls), so that a
// step costs a comparison here instead of a call.
class Progress {
 public:
  explicit Progress(Display& display) : display_(display) {}
  ~Progress() { Flush(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The gauge's progress while a pass walks the lines.
  void At(size_t index) {
    const int64_t value = ToGauge(index);
    if (value == runNext_ && runNext_ != runFirst_) {
      ++runNext_;
      return;
    }
    Flush();
    runFirst_ = value;
    runNext_ = value + 1;
  }
  void Repaint() {
    Flush();
    display_.RepaintNow();
  }
  void Status(const std::string& text) {
    Flush();
    ShowStatus(display_, text);
  }
  // The start of a step: progress 0, the status text with its repaint, and,
  // for the steps that need it, the gauge's maximum set to the number of lines.
  void Begin(const std::string& status, bool setMaximum, size_t lineCount) {
    At(0);
    Status(status);
    if (setMaximum) display_.SetGaugeMaximum(ToGauge(lineCount));
  }
  // At for every index from `first` to `last`.
  void Through(size_t first, size_t last) {
    if (first > last) return;
    if (last > INT32_MAX) {
      for (size_t i = first; i <= last; ++i) At(i);
      return;
    }
    At(first);
    runNext_ = static_cast<int64_t>(last) + 1;
  }
  // Hands on the steps held back: before any other call of the display,
  // and at the end.
  void Flush() {
    if (runNext_ == runFirst_) return;
    display_.SetGaugeProgressRun(static_cast<int32_t>(runFirst_), static_cast<int32_t>(runNext_ - 1));
    runNext_ = runFirst_;
  }

 private:
  static int32_t ToGauge(size_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }
  Display& display_;
  // The steps held back: every value from runFirst_ to below runNext_; none
  // when the two are equal.
  int64_t runFirst_ = 0;
  int64_t runNext_ = 0;
};

// The lines being post-processed, where declaration lines go, and the folded
// character set of each line, taken when a replacement first needs it and
// dropped by every edit of the line: for the whole post-processing a
// replacement passes over a line that cannot hold its search text with one
// AND. Every edit of the lines goes through here; one made past it would
// leave a stale set, and a replacement could miss that line.
class Text {
 public:
  Text(LineList& lines, int32_t declarationIndex);

  const LineList& lines;  // read freely; edited only through the members below
  int32_t declarationIndex;

  void Insert(size_t at, std::string line);
  void Erase(size_t first, size_t count = 1);
  void Assign(size_t at, std::string line);
  void PushFront(std::string line);
  // Inserts `line` at the declaration index, which then grows by one; a walk
  // index at or below the insertion point moves down with its line.
  void InsertDeclaration(const std::string& line, size_t& walkIndex);

  // One replacement; tells how many lines held the search text.
  size_t Replace(const Replacement& row);
  // The rows one after the other, as separate calls would run them.
  void Replace(std::span<const Replacement> rows);
  // Rows that all replace in every line ("*"), as separate calls would run
  // them; tells how many lines held a search text, summed over the rows.
  size_t ReplaceEverywhere(std::span<const Replacement> rows);
  // ReplaceInLine on line `at`.
  bool ReplaceInLine(size_t at, std::string_view upperSearch, std::string_view replacement);
  // False when line `at` cannot hold a text whose folded set is `searchSet`.
  bool MayHold(size_t at, uint64_t searchSet) {
    const uint64_t set = sets_[at];
    return ((set != kSetNotTaken ? set : TakeSet(at)) & searchSet) == searchSet;
  }
  // The first line in [from, end) that may hold a text whose folded set is
  // `searchSet`, as MayHold tells; `end` when there is none. The kept sets
  // are compared two at a time, without looking at the lines.
  size_t NextMayHold(size_t from, size_t end, uint64_t searchSet);
  // The first line at or after `from` that does not begin with a tab (a
  // head, a declaration, an include or define line); the number of lines
  // when there is none. Only such a line can begin with a script's name.
  size_t NextHead(size_t from);
  // Every such line, in order.
  const std::vector<size_t>& Heads() {
    NextHead(0);
    return heads_;
  }

 private:
  uint64_t TakeSet(size_t at);
  LineList& edited_;
  std::vector<uint64_t> sets_;  // one per line, kSetNotTaken until needed
  // The lines that do not begin with a tab, in order; taken again after an
  // edit that may have changed them.
  std::vector<size_t> heads_;
  bool headsTaken_ = false;
  size_t nextHint_ = 0;  // where in heads_ the next search begins
};

// First line at or after `from` whose head passes `upperKey`; the number of
// lines when there is none. Moves the gauge as it walks.
size_t FindHead(Text& text, Progress& progress, std::string_view upperKey, size_t from = 0);

// Deletes every line from `index` on while it begins with a tab. `onDeleted`
// gets the deleted line's text without tabs and the walk index, which it
// advances past any line it inserts there.
void DeletingWalk(Text& text, Progress& progress, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted = {});

// Standard scripts and the include and mask passes (sequence.cpp).
void SmokeUnitPass(Text& text, Progress& progress);
void InitStatePass(Text& text, Progress& progress);
void RequestStatePass(Text& text, Progress& progress);
void OpenYardPass(Text& text, Progress& progress);
void CloseYardPass(Text& text, Progress& progress);
void HitByWeaponPass(Text& text, Progress& progress);
void RockUnitStep(Text& text, int32_t rockUnitLength, Progress& progress);
void SetPass(Text& text, Progress& progress);
void SetSignalMaskPass(Text& text, Progress& progress);

// Local names and constants (local_naming.cpp), named by the step they follow.
void NameLocalsAfterRockUnit(Text& text);
void NameFlagsAfterPieceNum(Text& text);
void NameLocalsAfterStartBuilding(Text& text);
void NameLocalsAfterSignalMasks(Text& text);
void NameLocalsAfterMoveRate(Text& text);
void NameLocalsAfterPieceX(Text& text);
void NameLocalsAfterSetSpeed(Text& text);
void PieceNumPass(Text& text, const TextTable& pieceNames, Progress& progress);
void PieceXPass(Text& text, const TextTable& pieceNames, Progress& progress);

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
void NameStatics(Text& text, StaticPass pass, Progress& progress);
void MotionControlPass(Text& text, Progress& progress);
// The static variables that the script whose head is at `head` shows (its
// head line and body): slot n is set for each name Var_Static followed by
// the two decimal digits of n, below 51. The MOTIONCONTROL step names them.
std::vector<bool> MarkStatics(const LineList& lines, size_t head);

// The last three steps (cleanup.cpp). The error search returns whether it
// found something; the completion then keeps its text.
void RemoveStaticVars(Text& text, Progress& progress);
bool SearchErrors(Text& text, Progress& progress);
void Complete(Text& text, bool errorFound, std::string_view filePath, Progress& progress);

}  // namespace quorvel::post

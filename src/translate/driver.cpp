// The translation driver: the scripts walked one by one, each framed by its
// head and braces, the extent check and repair, and the declaration lines.
#include "translate/marks.h"
#include "translate/translate.h"

namespace quorvel {

namespace {

// "piece a ,b ;": each non-empty name followed by " ,", the last comma a ";".
std::string DeclarationLine(const char* keyword, const TextTable& names, int64_t first, int64_t last) {
  std::string line = keyword;
  for (int64_t k = first; k <= last; ++k) {
    const std::string& name = Slot(names, k);
    if (!name.empty()) line += name + " ,";
  }
  const size_t comma = line.rfind(',');
  if (comma != std::string::npos) line[comma] = ';';
  return line;
}

// Scripts whose extents overlap make the walks cover the same code again and
// again. A real file is walked about once (plus a call for every block end),
// so a budget of several times the image's words is never met by one; past
// it the translation stops walking and says so with an error mark.
constexpr int64_t kWalkBudgetPerScript = 8;
constexpr int64_t kWalkBudgetBase = 4 * (kCobImageSize / 4);

// How far the walks may go before the translation stops them, and whether
// it has: once stopped, the scripts left get their frames without a walk.
struct WalkLimits {
  int64_t budget = 0;    // statement steps left
  size_t textBytes = 0;  // of the lines inserted so far
  bool stopped = false;
};

// Script `i`'s closing brace and its status text; the RockUnit length.
void OpenScript(Walk& walk, Display& display, Translation& out, int32_t i) {
  const size_t k = static_cast<size_t>(i);
  const std::string& name = walk.file.ScriptName(i);
  ShowStatus(display, "UNSCRIPT " + name);
  if (UpperAZ(name) == "ROCKUNIT")
    out.rockUnitLength = Wrap32(static_cast<int64_t>(out.scriptEnd[k]) - out.scriptStart[k]);

  walk.indent.assign(1, '\t');  // not = "\t": GCC 12 at -O3 warns of a false overlap there
  walk.Insert("}");
  walk.indent += "\t";
}

// Where the walk of script `i` stops, walking down from `top`. A start that
// is not well placed is repaired, together with the script before it (walked
// next), and shows the error panel. Sets the gauge's range for the walk.
int32_t CheckedStart(const CobFile& file, Display& display, Translation& out, int32_t i, int32_t top) {
  std::vector<int32_t>& start = out.scriptStart;
  std::vector<int32_t>& end = out.scriptEnd;
  const size_t k = static_cast<size_t>(i);
  const int32_t codeStart = file.CodeStart();
  int32_t walkStart = start[k];

  // The start is well placed right after the previous script's RETURN, at
  // the first word of the code area, or after one of two text words.
  const int32_t before = file.Word(static_cast<int64_t>(walkStart) - 4);
  const bool wellPlaced =
      before == OP_RETURN || walkStart == codeStart || before == kTextWordParen || before == kTextWordWd;
  if (wellPlaced && top > walkStart) {
    display.SetGaugeMaximum(Wrap32(static_cast<int64_t>(top) - walkStart));
  } else {
    display.SetErrorPanelVisible(true);
    out.misplaced.push_back({i, walkStart, wellPlaced});
    // Back to the nearest RETURN word below the old start, or to the word
    // before the code area when there is none down to it.
    const int64_t found = file.LastReturnAtOrBelow(static_cast<int64_t>(walkStart) - 4, codeStart - 3);
    walkStart = found < 0 ? codeStart - 4 : static_cast<int32_t>(found);
    if (i >= 2) {
      end[k - 1] = walkStart;
      if (Wrap32(static_cast<int64_t>(end[k - 2]) + 4) != start[k - 1]) start[k - 1] = walkStart - 8;
    }
    walkStart += 4;
    start[k] = walkStart;
    display.SetGaugeMaximum(walkStart < top ? Wrap32(static_cast<int64_t>(top) - walkStart) : 10);
  }
  display.SetGaugeMinimum(0);
  display.SetGaugeProgress(0);
  return walkStart;
}

// Walks one script's statements from the cursor down to `walkStart`, each
// putting its lines on top; the gauge counts down from `top`.
void WalkScript(Walk& walk, Display& display, int32_t walkStart, int32_t top, WalkLimits& limits,
                const TranslateOptions& options) {
  LineList& lines = walk.lines;
  // A step that leaves the cursor where it was (blocks closed, or a
  // statement whose words lead back up) is taken once more for the same
  // word; never a third time.
  bool sameWordAgain = false;
  do {
    if (limits.budget-- <= 0) {
      walk.Insert(marks::kWalkStopped);
      limits.stopped = true;
      return;
    }
    const int32_t at = walk.cursor.offset;
    const size_t linesBefore = lines.size();
    Step step = TranslateStatement(walk);
    // The statements put their lines on top. Deep block nesting makes the
    // text grow with the square of the depth (about 100 MB for the deepest
    // nesting an image can hold), and so do calls whose argument counts
    // reach back over the whole image (gigabytes): past the budget the
    // translation stops walking and says so.
    const size_t added = lines.size() > linesBefore ? lines.size() - linesBefore : 0;
    // Through an iterator: indexing a deque costs a division per line.
    auto addedLine = lines.cbegin();
    for (size_t j = 0; j < added; ++j, ++addedLine) limits.textBytes += addedLine->size();
    if (limits.textBytes > options.textBudget) {
      walk.Insert(marks::kTextStopped);
      limits.stopped = true;
      return;
    }
    walk.firstStep = false;
    if (step != Step::PassOver && walk.cursor.offset >= at) {
      if (sameWordAgain) step = Step::PassOver;
      sameWordAgain = !sameWordAgain;
    } else {
      sameWordAgain = false;
    }
    if (step == Step::PassOver) walk.cursor.Down(1);
    display.SetGaugeProgress(Wrap32(static_cast<int64_t>(top) - walk.cursor.offset));
  } while (walk.cursor.offset >= walkStart);
}

// Script `i`'s opening brace and its head, with the arguments the walk named.
void CloseScript(Walk& walk, int32_t i) {
  if (!walk.indent.empty()) walk.indent.pop_back();
  walk.Insert("{");
  walk.indent.clear();
  walk.lines.push_front(walk.file.ScriptName(i) + (walk.argumentCount != 0 ? "(" + walk.argumentList + ")" : "()"));
}

// The "piece" and "static-var" lines at the top, below which the
// post-processing puts its own declarations.
void InsertDeclarations(const CobFile& file, LineList& lines, int32_t& declarations) {
  const CobHeader& h = file.Header();
  if (!Slot(file.PieceNames(), 1).empty()) {
    lines.insert(lines.begin() + declarations, DeclarationLine("piece ", file.PieceNames(), 1, h.PieceCount));
    ++declarations;
  }
  if (!Slot(file.StaticVarNames(), 0).empty()) {
    lines.insert(lines.begin() + declarations,
                 DeclarationLine("static-var ", file.StaticVarNames(), 0, static_cast<int64_t>(h.StaticVarCount) - 1));
    lines.insert(lines.begin() + declarations + 1, "\t");
    declarations += 2;
  }
}

}  // namespace

std::string MisplacedStartLine(const CobFile& file, const Translation& translation) {
  if (translation.misplaced.empty()) return "";
  // The first script of the file among those repaired: the walk goes from
  // the last one down.
  const Translation::MisplacedStart* first = &translation.misplaced.front();
  for (const Translation::MisplacedStart& m : translation.misplaced)
    if (m.script < first->script) first = &m;
  const size_t k = static_cast<size_t>(first->script);
  auto word = [&](int64_t offset) { return std::to_string((offset - file.CodeStart()) / 4); };
  std::string line = "the tables start script '" + file.ScriptName(first->script) + "' at code word " +
                     word(first->start) +
                     (first->empty ? ", which leaves it no code before its end" : ", which follows no RETURN") +
                     "; it was read from word " + word(translation.scriptStart[k]);
  if (translation.misplaced.size() > 1)
    line += " (and " + std::to_string(translation.misplaced.size() - 1) + " more script" +
            (translation.misplaced.size() > 2 ? "s" : "") + ")";
  return line;
}

Translation TranslateScripts(const CobFile& file, Display& display, LineList& lines, const TranslateOptions& options) {
  Translation out;
  // The extents as the tables give them; a script found out of place is
  // repaired as it is walked (CheckedStart).
  out.scriptStart = file.ScriptStarts();
  out.scriptEnd = file.ScriptEnds();

  lines.clear();
  Walk walk(file, lines);
  walk.cursor.word = Wrap32(static_cast<int64_t>(file.CodeLength()) - 1);

  const int32_t scriptCount = file.ScriptCount();
  WalkLimits limits;
  limits.budget = kWalkBudgetBase + kWalkBudgetPerScript * static_cast<int64_t>(scriptCount > 0 ? scriptCount : 0);

  // From the last script to the first, each walked from its end down.
  for (int32_t i = scriptCount; i >= 1; --i) {
    const size_t k = static_cast<size_t>(i);
    OpenScript(walk, display, out, i);
    walk.cursor.offset = out.scriptEnd[k];
    const int32_t top = walk.cursor.offset;
    const int32_t walkStart = CheckedStart(file, display, out, i, top);

    // Words between the first script's last RETURN and the second script
    // belong to neither; they are counted off before the first walk.
    if (i == 1) {
      const int64_t gap = static_cast<int64_t>(out.scriptStart[2]) - out.scriptEnd[1];
      if (gap > 4) walk.cursor.word = Wrap32(static_cast<int64_t>(walk.cursor.word) - gap / 4 + 1);
    }

    walk.argumentList.clear();
    walk.argumentCount = 0;
    walk.firstStep = true;
    if (!limits.stopped) WalkScript(walk, display, walkStart, top, limits, options);
    CloseScript(walk, i);
  }

  InsertDeclarations(file, lines, out.declarationIndex);

  display.SetGaugeMaximum(static_cast<int32_t>(lines.size()));
  display.SetGaugeMinimum(0);
  display.SetGaugeProgress(0);
  out.cursor = walk.cursor;
  out.branchCursor = walk.branchCursor;
  return out;
}

}  // namespace quorvel

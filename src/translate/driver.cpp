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

}  // namespace

Translation TranslateScripts(const CobFile& file, Display& display, LineList& lines, const TranslateOptions& options) {
  Translation out;
  // The extents as the tables give them; a script found out of place is
  // repaired here, together with the script before it, walked next.
  std::vector<int32_t>& start = out.scriptStart;
  std::vector<int32_t>& end = out.scriptEnd;
  start = file.ScriptStarts();
  end = file.ScriptEnds();
  const int32_t codeStart = file.CodeStart();

  lines.clear();
  Walk walk(file, lines);
  walk.cursor.word = Wrap32(static_cast<int64_t>(file.CodeLength()) - 1);

  const int32_t scriptCount = file.ScriptCount();
  int64_t budget = kWalkBudgetBase + kWalkBudgetPerScript * static_cast<int64_t>(scriptCount > 0 ? scriptCount : 0);
  bool walkStopped = false;
  size_t textBytes = 0;

  for (int32_t i = scriptCount; i >= 1; --i) {
    const size_t k = static_cast<size_t>(i);
    const std::string& name = file.ScriptName(i);
    ShowStatus(display, "UNSCRIPT " + name);
    if (UpperAZ(name) == "ROCKUNIT") out.rockUnitLength = Wrap32(static_cast<int64_t>(end[k]) - start[k]);

    walk.indent.assign(1, '\t');  // not = "\t": GCC 12 at -O3 warns of a false overlap there
    walk.Insert("}");
    walk.indent += "\t";

    walk.cursor.offset = end[k];
    int32_t walkStart = start[k];
    const int32_t top = walk.cursor.offset;

    // The start is well placed right after the previous script's RETURN, at
    // the first word of the code area, or after one of two text words.
    const int32_t before = file.Word(static_cast<int64_t>(walkStart) - 4);
    const bool wellPlaced = before == OP_RETURN || walkStart == codeStart || before == kTextWordParen ||
                            before == kTextWordWd;
    if (wellPlaced && walk.cursor.offset > walkStart) {
      display.SetGaugeMaximum(Wrap32(static_cast<int64_t>(walk.cursor.offset) - walkStart));
    } else {
      display.SetErrorPanelVisible(true);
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
      display.SetGaugeMaximum(walkStart < walk.cursor.offset ? Wrap32(static_cast<int64_t>(walk.cursor.offset) - walkStart)
                                                             : 10);
    }
    display.SetGaugeMinimum(0);
    display.SetGaugeProgress(0);

    // Words between the first script's last RETURN and the second script
    // belong to neither; they are counted off before the first walk.
    if (i == 1) {
      const int64_t gap = static_cast<int64_t>(start[2]) - end[1];
      if (gap > 4) walk.cursor.word = Wrap32(static_cast<int64_t>(walk.cursor.word) - gap / 4 + 1);
    }

    walk.argumentList.clear();
    walk.argumentCount = 0;
    walk.firstStep = true;

    if (!walkStopped) {
      // A step that leaves the cursor where it was (blocks closed, or a
      // statement whose words lead back up) is taken once more for the same
      // word; never a third time.
      bool sameWordAgain = false;
      do {
        if (budget-- <= 0) {
          walk.Insert(marks::kWalkStopped);
          walkStopped = true;
          break;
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
        for (size_t j = 0; j < added; ++j) textBytes += lines[j].size();
        if (textBytes > options.textBudget) {
          walk.Insert(marks::kTextStopped);
          walkStopped = true;
          break;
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

    if (!walk.indent.empty()) walk.indent.pop_back();
    walk.Insert("{");
    walk.indent.clear();
    lines.push_front(name + (walk.argumentCount != 0 ? "(" + walk.argumentList + ")" : "()"));
  }

  const CobHeader& h = file.Header();
  int32_t& declarations = out.declarationIndex;
  if (!Slot(file.PieceNames(), 1).empty()) {
    lines.insert(lines.begin() + declarations, DeclarationLine("piece ", file.PieceNames(), 1, h.PieceCount));
    ++declarations;
  }
  if (!Slot(file.StaticVarNames(), 0).empty()) {
    lines.insert(lines.begin() + declarations, DeclarationLine("static-var ", file.StaticVarNames(), 0,
                                                               static_cast<int64_t>(h.StaticVarCount) - 1));
    lines.insert(lines.begin() + declarations + 1, "\t");
    declarations += 2;
  }

  display.SetGaugeMaximum(static_cast<int32_t>(lines.size()));
  display.SetGaugeMinimum(0);
  display.SetGaugeProgress(0);
  out.cursor = walk.cursor;
  out.branchCursor = walk.branchCursor;
  return out;
}

}  // namespace quorvel

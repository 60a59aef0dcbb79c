// The translation driver: every script, from the last to the first, walked
// backwards from its closing RETURN word to its first word; each finished
// line goes to the top, so the text ends in source order.
#include "cob/words.h"
#include "translate/forms.h"

namespace quorvel {

namespace {

std::string UpperAZ(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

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
constexpr const char* kWalkStoppedMark = "ERR => WALK STOPPED: SCRIPT CODE OVERLAPS";

// Deep block nesting makes the text grow with the square of the depth (about
// 100 MB for the deepest nesting an image can hold), and so do calls whose
// argument counts reach back over the whole image (gigabytes). Past the text
// budget (Translator::kDefaultTextBudget) the translation stops walking and
// says so.
constexpr const char* kTextStoppedMark = "ERR => WALK STOPPED: TEXT TOO LONG";

}  // namespace

void Translator::TranslateScripts() {
  TranslatorState& s = state_;
  s.RockUnitLength = 0;
  lines_.clear();
  s.WordCounter = Wrap32(static_cast<int64_t>(s.Header.CodeLength) - 1);

  const int32_t scriptCount = s.Header.ScriptCount;
  int64_t budget = kWalkBudgetBase + kWalkBudgetPerScript * static_cast<int64_t>(scriptCount > 0 ? scriptCount : 0);
  bool walkStopped = false;
  size_t textBytes = 0;

  for (int32_t i = scriptCount; i >= 1; --i) {
    const size_t k = static_cast<size_t>(i);
    ShowStatus("UNSCRIPT " + s.ScriptNames[k]);
    if (UpperAZ(s.ScriptNames[k]) == "ROCKUNIT") s.RockUnitLength = Wrap32(static_cast<int64_t>(s.ScriptEnd[k]) - s.ScriptStart[k]);

    s.Indent = s.IndentUnit;
    InsertLine(*this, "}");
    s.Indent += s.IndentUnit;

    s.WalkCursor = s.ScriptEnd[k];
    s.WalkStart = s.ScriptStart[k];
    const int32_t top = s.WalkCursor;

    // The start is well placed right after the previous script's RETURN, at
    // the first word of the code area, or after one of two text words.
    const int32_t before = Word(static_cast<int64_t>(s.WalkStart) - 4);
    const bool wellPlaced = before == OP_RETURN || s.WalkStart == s.CodeStart || before == kTextWordParen ||
                            before == kTextWordWd;
    if (wellPlaced && s.WalkCursor > s.WalkStart) {
      display_.SetGaugeMaximum(Wrap32(static_cast<int64_t>(s.WalkCursor) - s.WalkStart));
    } else {
      display_.SetErrorPanelVisible(true);
      // Back to the nearest RETURN word below the old start, or to the word
      // before the code area when there is none down to it.
      const int64_t found = s.File->LastReturnAtOrBelow(static_cast<int64_t>(s.WalkStart) - 4, s.CodeStart - 3);
      s.WalkStart = found < 0 ? s.CodeStart - 4 : static_cast<int32_t>(found);
      if (i >= 2) {
        s.ScriptEnd[k - 1] = s.WalkStart;
        if (Wrap32(static_cast<int64_t>(s.ScriptEnd[k - 2]) + 4) != s.ScriptStart[k - 1])
          s.ScriptStart[k - 1] = s.WalkStart - 8;
      }
      s.WalkStart += 4;
      s.ScriptStart[k] = s.WalkStart;
      display_.SetGaugeMaximum(s.WalkStart < s.WalkCursor ? Wrap32(static_cast<int64_t>(s.WalkCursor) - s.WalkStart)
                                                          : 10);
    }
    display_.SetGaugeMinimum(0);
    display_.SetGaugeProgress(0);

    // Words between the first script's last RETURN and the second script
    // belong to neither; they are counted off before the first walk.
    if (i == 1) {
      const int64_t gap = static_cast<int64_t>(s.ScriptStart[2]) - s.ScriptEnd[1];
      if (gap > 4) s.WordCounter = Wrap32(static_cast<int64_t>(s.WordCounter) - gap / 4 + 1);
    }

    s.ArgumentList.clear();
    s.ArgumentCount = 0;
    s.FirstStepDone = 0;

    if (!walkStopped) {
      bool sameWordAgain = false;  // the last call only closed blocks
      do {
        if (budget-- <= 0) {
          InsertLine(*this, kWalkStoppedMark);
          walkStopped = true;
          break;
        }
        const int32_t cursor = s.WalkCursor;
        const size_t linesBefore = lines_.size();
        bool handled = TranslateStatement(Key(cursor), cursor);
        // The statements put their lines on top.
        const size_t added = lines_.size() > linesBefore ? lines_.size() - linesBefore : 0;
        for (size_t j = 0; j < added; ++j) textBytes += lines_[j].size();
        if (textBytes > textBudget_) {
          InsertLine(*this, kTextStoppedMark);
          walkStopped = true;
          break;
        }
        s.FirstStepDone = 1;
        // A call that returns true without moving has closed blocks and is
        // made once more for the same word; never a third time.
        const bool moved = s.WalkCursor < cursor;
        if (handled && !moved) {
          if (sameWordAgain) handled = false;
          sameWordAgain = !sameWordAgain;
        } else {
          sameWordAgain = false;
        }
        if (!handled) {
          s.WalkCursor = Wrap32(static_cast<int64_t>(s.WalkCursor) - 4);
          CountDown(s, 1);
        }
        display_.SetGaugeProgress(Wrap32(static_cast<int64_t>(top) - s.WalkCursor));
      } while (s.WalkCursor >= s.WalkStart);
    }

    if (!s.Indent.empty()) s.Indent.pop_back();
    InsertLine(*this, "{");
    s.Indent.clear();
    lines_.push_front(s.ScriptNames[k] + (s.ArgumentCount != 0 ? "(" + s.ArgumentList + ")" : "()"));
  }

  s.DeclarationIndex = 0;
  if (!Slot(s.PieceNames, 1).empty()) {
    lines_.insert(lines_.begin() + s.DeclarationIndex,
                  DeclarationLine("piece ", s.PieceNames, 1, s.Header.PieceCount));
    ++s.DeclarationIndex;
  }
  if (!Slot(s.StaticVarNames, 0).empty()) {
    lines_.insert(lines_.begin() + s.DeclarationIndex,
                  DeclarationLine("static-var ", s.StaticVarNames, 0, static_cast<int64_t>(s.Header.StaticVarCount) - 1));
    lines_.insert(lines_.begin() + s.DeclarationIndex + 1, "\t");
    s.DeclarationIndex += 2;
  }

  display_.SetGaugeMaximum(static_cast<int32_t>(lines_.size()));
  display_.SetGaugeMinimum(0);
  display_.SetGaugeProgress(0);
  if (postProcessing_) RunPostProcessing();
}

}  // namespace quorvel

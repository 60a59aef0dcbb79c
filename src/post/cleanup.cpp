// The last three steps: static variables that nothing reads are taken out,
// the text is searched for marks of an incomplete translation, and the final
// status and the banner line are put in place.
#include <algorithm>

#include "post/passes.h"
#include "translate/marks.h"

namespace quorvel::post {

namespace {

constexpr int kMaxSweeps = 30;
constexpr std::string_view kStaticPattern = "VAR_STATIC";

}  // namespace

void RemoveStaticVars(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  const uint64_t patternSet = FoldedCharSet(kStaticPattern);
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    // Line 0 is the "piece" line when there are pieces. Without pieces the
    // declaration itself is line 0, and the search must meet it before any
    // use, or an entry could go while a line still uses its variable.
    const size_t start = !lines.empty() && lines[0].starts_with("static-var ") ? 0 : 1;
    size_t found = lines.size();
    std::string name;
    // Every line up to the first that names a static takes its gauge step,
    // as one run.
    size_t i = text.NextMayHold(start, lines.size(), patternSet);
    for (; i < lines.size(); i = text.NextMayHold(i + 1, lines.size(), patternSet)) {
      const std::string_view statement = WithoutTabs(lines[i]);
      const size_t pos = FindFolded(statement, kStaticPattern);
      if (pos != kNotFound) {
        found = i;
        name = UpperAZ(Sub(statement, pos, 12));
        break;
      }
    }
    if (start < lines.size()) progress.Through(start, std::min(i, lines.size() - 1));
    if (found == lines.size()) return;

    size_t uses = 1;
    size_t lastUse = found;
    const uint64_t nameSet = FoldedCharSet(name);
    for (size_t i = text.NextMayHold(found + 1, lines.size(), nameSet); i < lines.size();
         i = text.NextMayHold(i + 1, lines.size(), nameSet)) {
      if (FindFolded(lines[i], name) != kNotFound) {
        ++uses;
        lastUse = i;
      }
    }
    size_t edited = 0;
    if (uses == 1 || uses == 2) {
      const std::string comma = "," + name, commaAfter = name + " ,", declared = "static-var " + name + "  ;",
                        declaredWide = "static-var " + name + "   ;";
      const Replacement rows[] = {
          {"*", comma, ""}, {"*", commaAfter, ""}, {"*", declared, " "}, {"*", declaredWide, " "}};
      edited = text.ReplaceEverywhere(rows);
    }
    // The one line that used it, typically its only assignment, goes too.
    if (uses == 2) text.Erase(lastUse);
    progress.Repaint();

    if (edited == 0 && uses != 2) {
      // Nothing changed, so every sweep left would meet the same variable
      // and change nothing either: show what they would show and stop.
      for (++sweep; sweep < kMaxSweeps; ++sweep) {
        progress.Through(start, found);
        progress.Repaint();
      }
      return;
    }
  }
}

bool SearchErrors(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  if (lines.size() < 2) return false;
  // A line can hold a mark only with an E and an R, and a local only with
  // V, A, R and 0.
  const uint64_t markSet = FoldedCharSet("ER");
  const uint64_t localSet = FoldedCharSet("VAR0");
  auto line = lines.begin() + 1;
  const size_t count = lines.size();
  for (size_t i = 1; i < count; ++i, ++line) {
    if (!text.MayHold(i, markSet) && !text.MayHold(i, localSet)) {
      progress.At(i);
      continue;
    }
    if (const char* verdict = FindVerdict(WithoutTabs(*line))) {
      progress.Status(verdict);
      return true;
    }
    progress.At(i);
  }
  return false;
}

void Complete(Text& text, bool errorFound, std::string_view filePath, Progress& progress) {
  progress.At(text.lines.size());
  if (errorFound)
    progress.Repaint();
  else
    progress.Status("UNSCRIPT COMPLETED");
  text.PushFront(" ");
  text.PushFront("// " + std::string(filePath) + " DECIPHERED BY QUORVEL Ver 3.1 " + kAuthorCredit);
}

}  // namespace quorvel::post

/*
 * Puts the outcome of a compilation into text for a front end to print. CompileStatus gives a
 * single phrase, while LikeStatus starts with the count of matching scripts and adds a line for
 * each further finding, joined by a newline in front so that none is added at the end.
 */
#include "compare/compile_status.h"

#include <algorithm>

#include "cob/plural.h"

namespace quorvel::compare {

std::string CompileStatus(const compiler::CompileResult& r, bool warnings) {
  // A failed compilation reports its errors alone, whatever `warnings` says.
  if (!r.ok) return "not compiled: " + Counted(static_cast<int64_t>(r.Count(compiler::Severity::Error)), "error");
  const size_t warned = warnings ? r.Count(compiler::Severity::Warning) : 0;
  return warned > 0 ? "compiled with " + Counted(static_cast<int64_t>(warned), "warning") : "compiled";
}

std::string LikeStatus(const LikeMatch& like, const std::string& source, const std::string& shipped) {
  const FileComparison& f = like.comparison;
  std::string status = std::to_string(f.identicalScripts) + " of " + std::to_string(f.shippedScripts) +
                       " scripts as in " + shipped + " with --dialect " + compiler::FormatDialect(like.result.dialect);
  for (const std::string& note : f.notes) status += "\n" + source + ": " + note;
  // A name the engine's value stood in for: whether the shipped file agrees,
  // as far as the scripts that use it show.
  for (const compiler::EngineNameUse& use : like.result.engineNames) {
    // One differing script that uses the name is enough; with none, the name counts as agreeing.
    const bool differs = std::any_of(f.differences.begin(), f.differences.end(), [&](const ScriptDifference& d) {
      return std::find(use.scripts.begin(), use.scripts.end(), d.script) != use.scripts.end();
    });
    status += "\n" + source + ": " + use.name + ": " +
              (differs ? "the engine's value " + std::to_string(use.value) +
                             " stands in scripts that differ from the shipped file"
                       : "the shipped file holds the engine's value " + std::to_string(use.value));
  }
  if (!f.differences.empty()) status += "\n" + source + ": " + WhyScriptsDiffer(f);
  for (const ScriptDifference& d : f.differences) {
    // oursScript indexes this result's own table, so the comparison must come from the same
    // result.
    const CobParts::Script& ours = like.result.parts.scripts[d.oursScript];
    // Where ours ends first, its last word is the one that came short.
    const size_t word = d.oursText == "(end)" && d.word > 0 ? d.word - 1 : d.word;
    // `word` counts from the script's start, the lookup from the start of the code area: word 3 of
    // a script at 20 is 23.
    const std::string place = compiler::PlaceOfWord(like.result, static_cast<size_t>(ours.codeIndex) + word);
    status += "\n" + (place.empty() ? source : place) + ": script '" + d.script + "' differs at word " +
              std::to_string(d.word) + ": " + d.oursText + " here, " + d.shippedText + " in the shipped file";
  }
  return status;
}

}  // namespace quorvel::compare

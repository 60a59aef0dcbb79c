/*
 * Runs the pipeline from a path or from bytes to finished lines. Both open commands hide the error
 * panel, write Label14 and load, then leave the rest to FinishOpen, which stops on a failure or
 * else reads the tables, collects the branch targets and translates, in that order.
 * TranslateScripts stores its results in the shared state, and RunPostProcessing takes its inputs
 * from there.
 */
#include "cob/translator_state.h"

#include "cob/translator.h"
#include "post/post.h"

namespace quorvel {

TranslatorState::TranslatorState()
    : PieceNames(kPieceSlots),
      ScriptNames(kScriptSlots),
      ScriptStart(kScriptSlots, 0),
      ScriptEnd(kScriptSlots, 0),
      StaticVarNames(kStaticVarSlots) {}

Translator::Translator(Display& display) : display_(display) {}

void Translator::FillFixedTables() { display_.SetStatus(""); }

void Translator::TranslateScripts() {
  TranslatorState& s = state_;
  // The qualified name picks the free function; a plain one would find this method. The state must
  // hold a File by now.
  Translation t = quorvel::TranslateScripts(*s.File, display_, lines_, {textBudget_});
  s.DeclarationIndex = t.declarationIndex;
  s.RockUnitLength = t.rockUnitLength;
  s.ScriptStart = std::move(t.scriptStart);
  s.ScriptEnd = std::move(t.scriptEnd);
  s.WordCounter = t.cursor.word;
  s.BranchCursor = t.branchCursor;
  // Comes after the assignments above, because the post-processing is given DeclarationIndex and
  // RockUnitLength from the state.
  if (postProcessing_) RunPostProcessing();
}

void Translator::RunPostProcessing() {
  PostProcess(display_, lines_, {state_.PieceNames, state_.DeclarationIndex, state_.RockUnitLength, state_.FilePath});
}

void Translator::ShowStatus(const std::string& text) {
  display_.SetStatus(text);
  display_.RepaintNow();
}

OpenResult Translator::OpenCobFile(const std::string& fullPath) {
  display_.SetErrorPanelVisible(false);
  display_.SetInfoLabel(InfoLabel::Label14, fullPath);
  return FinishOpen(fullPath, LoadCobFile(fullPath));
}

OpenResult Translator::OpenCobBytes(const std::string& fullPath, const std::vector<uint8_t>& bytes) {
  display_.SetErrorPanelVisible(false);
  display_.SetInfoLabel(InfoLabel::Label14, fullPath);
  return FinishOpen(fullPath, LoadCobBytes(fullPath, bytes));
}

OpenResult Translator::FinishOpen(const std::string& fullPath, const LoadResult& load) {
  // Leaves without touching the lines or the status label; the reason goes back to the caller
  // alone.
  if (load.outcome == OpenOutcome::IoError) return {OpenOutcome::IoError, load.message};
  if (load.outcome == OpenOutcome::Refused) {
    ShowStatus(load.message);
    return {OpenOutcome::Refused, load.message};
  }

  const std::string problem = CheckScriptTables(load.FileLength);
  if (!problem.empty()) {
    // The panel already shows the new header; the old text would now pass
    // for this file's translation, so it goes.
    lines_.clear();
    display_.RepaintNow();
    const std::string message = fullPath + " is refused: " + problem;
    ShowStatus(message);
    return {OpenOutcome::Refused, message};
  }

  // Set before TranslateScripts, whose post-processing is given this path. A refused file does not
  // get here, so the earlier path stays.
  state_.FilePath = fullPath;
  ReadScriptTables();
  CollectBranchTargets(load.FileLength);
  TranslateScripts();
  return {OpenOutcome::Translated, ""};
}

std::string BosFileBytes(const LineList& lines) {
  std::string out;
  size_t size = 0;
  // Adds up the final size first so that the text is allocated once: the lines "ab" and "" need 4
  // + 2 = 6 bytes.
  for (const std::string& line : lines) size += line.size() + 2;
  out.reserve(size);
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace quorvel

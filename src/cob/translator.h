// The translation core: one object owns the translator state and the output
// lines, and every operation of the pipeline is one of its methods, working on
// them in place. The window and the command-line front end both drive it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "cob/display.h"
#include "cob/translator_state.h"
#include "translate/translate.h"

namespace quorvel {

// How opening a file ended.
enum class OpenOutcome {
  Translated,  // the text is in OutputLines
  IoError,     // the file could not be read; nothing changed but Label14
  Refused,     // the file cannot be a COB file we translate; the status label says why
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Translated;
  std::string message;  // the reason, for IoError and Refused
};

// What LoadCobFile read.
struct LoadResult {
  OpenOutcome outcome = OpenOutcome::Translated;  // Translated means: loaded
  int32_t FileLength = 0;
  std::string message;
};

class Translator {
 public:
  explicit Translator(Display& display);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Window creation: empties the status label and fills the fixed tables.
  void FillFixedTables();

  // The open command once a file has been chosen and exists: writes the file
  // name into Label14, loads, reads the tables and the branch targets, and
  // translates. `fullPath` is the name as the user chose it.
  OpenResult OpenCobFile(const std::string& fullPath);
  // The same command on bytes already read (batch runs, fuzzing).
  OpenResult OpenCobBytes(const std::string& fullPath, const std::vector<uint8_t>& bytes);

  // The steps of the pipeline, in the order the open command runs them.
  LoadResult LoadCobFile(const std::string& path);
  // The part of LoadCobFile after the file is read: the file value, the
  // image, the header and its labels; the refusals of an empty or oversized
  // file named by `path`.
  LoadResult LoadCobBytes(const std::string& path, const std::vector<uint8_t>& bytes);
  // Empty when the header and tables can be translated, else the reason.
  std::string CheckScriptTables(int32_t fileLength) const;
  void ReadScriptTables();
  void CollectBranchTargets(int32_t fileLength);
  void TranslateScripts();

  void RunPostProcessing();

  // When false, TranslateScripts leaves the driver's lines as they stand.
  void SetPostProcessing(bool enabled) { postProcessing_ = enabled; }

  // The size of text past which the walks stop.
  void SetTextBudget(size_t bytes) { textBudget_ = bytes; }

  TranslatorState& State() { return state_; }
  const TranslatorState& State() const { return state_; }
  LineList& OutputLines() { return lines_; }
  const LineList& OutputLines() const { return lines_; }
  Display& Ui() { return display_; }

  // The word at an offset of the image.
  int32_t Word(int64_t offset) const { return WordAt(state_.Image, offset); }

  // Status label text followed by an immediate repaint.
  void ShowStatus(const std::string& text);

 private:
  OpenResult FinishOpen(const std::string& fullPath, const LoadResult& load);

  Display& display_;
  TranslatorState state_;
  CobRefusal refusal_;  // why the file last loaded was refused
  LineList lines_;
  bool postProcessing_ = true;
  size_t textBudget_ = TranslateOptions::kDefaultTextBudget;
};

// The saved form of the lines: each followed by CR LF, bytes as they are.
std::string BosFileBytes(const LineList& lines);

}  // namespace quorvel

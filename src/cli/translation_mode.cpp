// The default mode: each COB file translated with a state of its own, so
// that the text of a file never depends on the others.
#include <algorithm>

#include "cli/modes.h"
#include "cob/display.h"
#include "open/open_command.h"

namespace quorvel {

namespace {

// The error panel's three texts read as one warning.
std::string PanelWarning() {
  std::string warning;
  for (const char* text : kErrorPanelTexts) warning += text;
  return warning;
}

// What the command line reads of a translation: the final status and the
// error panel. What else a window would show is passed over.
class StatusDisplay final : public Display {
 public:
  void SetStatus(const std::string& text) override { status = text; }
  void RepaintNow() override {}
  void SetGaugeMinimum(int32_t) override {}
  void SetGaugeMaximum(int32_t) override {}
  void SetGaugeProgress(int32_t) override {}
  void SetGaugeProgressRun(int32_t, int32_t) override {}
  void SetErrorPanelVisible(bool visible) override { errorPanelVisible = visible; }
  void SetInfoLabel(InfoLabel, const std::string&) override {}
  void ClearList(HiddenList) override {}
  void AppendToList(HiddenList, const std::string&) override {}

  std::string status;
  bool errorPanelVisible = false;
};

FileResult Translate(const InputFile& input, bool literal) {
  StatusDisplay display;
  LineList lines;
  OpenOptions options;
  options.postProcessing = !literal;
  const OpenResult opened = OpenCobBytes(display, lines, input.fullPath, input.bytes, options);
  if (opened.outcome != OpenOutcome::Translated)
    return {Verdict::Failed, RefusedStatus(opened.message, input), std::nullopt};

  FileResult result{Verdict::Clean, display.status, BosFileBytes(lines)};
  if (display.errorPanelVisible) {
    result.status += "; " + PanelWarning();
    // The warning's text is fixed; this line says what to look at.
    if (opened.file) result.notes.push_back(MisplacedStartLine(*opened.file, opened.translation));
  }
  // Without the post-processing no status is final: only the panel counts.
  const bool clean = !display.errorPanelVisible && (literal || display.status == "UNSCRIPT COMPLETED");
  if (!clean) result.verdict = Verdict::Warned;
  return result;
}

}  // namespace

std::string WithoutPath(const std::string& message, const std::string& fullPath) {
  const std::string head = fullPath + " is ";
  if (message.compare(0, head.size(), head) == 0) return message.substr(head.size());
  return message;
}

bool LooksLikeSourceText(const std::vector<uint8_t>& bytes) {
  // A COB header's first words are small counts: zero bytes in the first
  // eight. Text has none, and only tabs and line ends below the blank.
  const size_t head = std::min<size_t>(bytes.size(), 256);
  if (head < 8) return false;
  for (size_t i = 0; i < head; ++i) {
    const uint8_t c = bytes[i];
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

std::string RefusedStatus(const std::string& message, const InputFile& input) {
  if (LooksLikeSourceText(input.bytes))
    return "refused: it looks like BOS source, not a COB file; quorvel-cli --compile compiles it";
  // The window's status text says "FILE is too long for a COB file"; on the
  // command line every refusal starts alike, so that it reads as one.
  const std::string status = WithoutPath(message, input.fullPath);
  return status.starts_with("refused") ? status : "refused: " + status;
}

Mode CobToBosMode(std::function<FileResult(const InputFile&)> run) {
  Mode mode;
  mode.inputExtension = ".cob";
  mode.outputExtension = ".bos";
  mode.doneWord = "translated";
  mode.inputLimit = static_cast<size_t>(kCobImageSize) + 1;
  mode.run = std::move(run);
  return mode;
}

Mode TranslationMode(bool literal) {
  return CobToBosMode([literal](const InputFile& input) { return Translate(input, literal); });
}

}  // namespace quorvel

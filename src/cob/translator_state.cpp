#include "cob/translator_state.h"

#include "cob/translator.h"

namespace quorvel {

namespace {
const std::string kEmpty;
}

const std::string& Slot(const TextTable& table, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(table.size())) return kEmpty;
  return table[static_cast<size_t>(index)];
}

const TextTable& ExplodeTypeTable() {
  static const TextTable table = [] {
    TextTable explode(16129);
    explode[1] = "SHATTER";
    explode[2] = "EXPLODE_ON_HIT";
    explode[4] = "FALL";
    explode[8] = "SMOKE";
    explode[16] = "FIRE";
    explode[32] = "BITMAPONLY";
    explode[256] = "BITMAP1";
    explode[512] = "BITMAP2";
    explode[1024] = "BITMAP3";
    explode[2048] = "BITMAP4";
    explode[4096] = "BITMAP5";
    explode[8192] = "BITMAPNUKE";
    explode[16128] = "BITMAPMASK";
    return explode;
  }();
  return table;
}

TranslatorState::TranslatorState()
    : PieceNames(kPieceSlots),
      ScriptNames(kScriptSlots),
      ScriptStart(kScriptSlots, 0),
      ScriptEnd(kScriptSlots, 0),
      StaticVarNames(kStaticVarSlots),
      AxisNames(3),
      UnitValueNames(21),
      SfxTypeNames(260),
      StaticVarMarks(kStaticVarMarkSlots) {}

Translator::Translator(Display& display) : display_(display) {}

void Translator::FillFixedTables() {
  display_.SetStatus("");
  state_.IndentUnit = "\t";

  state_.AxisNames = {"x-axis", "y-axis", "z-axis"};

  state_.UnitValueNames = {"",
                           "ACTIVATION",
                           "STANDINGMOVEORDERS",
                           "STANDINGFIREORDERS",
                           "HEALTH",
                           "INBUILDSTANCE",
                           "BUSY",
                           "PIECE_XZ",
                           "PIECE_Y",
                           "UNIT_XZ",
                           "UNIT_Y",
                           "UNIT_HEIGHT",
                           "XZ_ATAN",
                           "XZ_HYPOT",
                           "ATAN",
                           "HYPOT",
                           "GROUND_HEIGHT",
                           "BUILD_PERCENT_LEFT",
                           "YARD_OPEN",
                           "BUGGER_OFF",
                           "ARMORED"};

  TextTable& sfx = state_.SfxTypeNames;
  sfx[0] = "SFXTYPE_VTOL";
  sfx[1] = "SFXTYPE_THRUST";
  sfx[2] = "SFXTYPE_WAKE1";
  sfx[3] = "SFXTYPE_WAKE2";
  sfx[4] = "SFXTYPE_REVERSEWAKE1";
  sfx[5] = "SFXTYPE_REVERSEWAKE2";
  sfx[257] = "SFXTYPE_WHITESMOKE";
  sfx[258] = "SFXTYPE_BLACKSMOKE";
  sfx[259] = "SFXTYPE_SUBBUBBLES";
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

  state_.FilePath = fullPath;
  ReadScriptTables();
  CollectBranchTargets(load.FileLength);
  TranslateScripts();
  return {OpenOutcome::Translated, ""};
}

std::string BosFileBytes(const LineList& lines) {
  std::string out;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  out.reserve(size);
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace quorvel

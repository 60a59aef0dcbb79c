// Helpers shared by the statement forms of the backward walk.
#pragma once

#include <cstdint>
#include <string>

#include "cob/translator.h"
#include "expr/operands.h"

namespace quorvel {

inline void CountDown(TranslatorState& s, int64_t words) { s.WordCounter = Wrap32(s.WordCounter - words); }

inline const std::string& PieceName(const TranslatorState& s, int32_t number) {
  return Slot(s.PieceNames, static_cast<int64_t>(number) + 1);
}
inline const std::string& ScriptName(const TranslatorState& s, int32_t number) {
  return Slot(s.ScriptNames, static_cast<int64_t>(number) + 1);
}

// `Indent` + text at the top of the output.
inline void InsertLine(Translator& t, const std::string& text) {
  t.OutputLines().push_front(t.State().Indent + text);
}

// The statement forms; each returns what TranslateStatement returns.
bool TranslateReturn(Translator& t, int32_t cursor);
bool TranslateCreateLocal(Translator& t, int32_t cursor);
bool TranslatePopLocal(Translator& t, int32_t cursor);
bool TranslatePopStatic(Translator& t, int32_t cursor);
bool TranslatePieceCommand(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateWait(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateMove(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateTurn(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateSpin(Translator& t, int32_t cursor);
bool TranslateStopSpin(Translator& t, int32_t cursor);
bool TranslateSleep(Translator& t, int32_t cursor);
bool TranslateSignal(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateEmitSfx(Translator& t, int32_t cursor);
bool TranslateExplode(Translator& t, int32_t cursor);
bool TranslateSet(Translator& t, int32_t cursor);
bool TranslateAttachUnit(Translator& t, int32_t cursor);
bool TranslateDropUnit(Translator& t, int32_t cursor);
bool TranslateScriptCall(Translator& t, int32_t opcode, int32_t cursor);
bool TranslateJumpIfFalse(Translator& t, int32_t cursor);

// Two decimals of hundredths: "0" for zero, else [-]units.hh.
std::string FormatHundredths(int64_t h);

}  // namespace quorvel

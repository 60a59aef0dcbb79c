// The statement forms of the backward walk. Each starts with the cursor on
// its opcode word W, reads the words around it at fixed distances (the
// pushes of its values below W, its inline operands above), inserts its line
// and leaves the cursor below the statement.
#pragma once

#include <cstdint>
#include <string>

#include "cob/fixed_tables.h"
#include "translate/marks.h"
#include "translate/operands.h"
#include "translate/walk.h"

namespace quorvel {

// Piece number n of the code names piece n + 1; script number n names
// script n + 1.
inline const std::string& PieceName(const CobFile& file, int32_t number) {
  return Slot(file.PieceNames(), static_cast<int64_t>(number) + 1);
}
inline const std::string& ScriptName(const CobFile& file, int32_t number) {
  return Slot(file.ScriptNames(), static_cast<int64_t>(number) + 1);
}

// The result of a form that translated its statement: PassOver when one of
// its operands did not fit.
inline Step Fitted(bool fits) { return fits ? Step::Translated : Step::PassOver; }

Step TranslateReturn(Walk& walk);
Step TranslateCreateLocal(Walk& walk);
Step TranslatePopLocal(Walk& walk);
Step TranslatePopStatic(Walk& walk);
Step TranslatePieceCommand(Walk& walk, int32_t opcode);
Step TranslateWait(Walk& walk, int32_t opcode);
Step TranslateMove(Walk& walk, int32_t opcode);
Step TranslateTurn(Walk& walk, int32_t opcode);
Step TranslateSpin(Walk& walk);
Step TranslateStopSpin(Walk& walk);
Step TranslateSleep(Walk& walk);
Step TranslateSignal(Walk& walk, int32_t opcode);
Step TranslateEmitSfx(Walk& walk);
Step TranslateExplode(Walk& walk);
Step TranslateSet(Walk& walk);
Step TranslateAttachUnit(Walk& walk);
Step TranslateDropUnit(Walk& walk);
Step TranslateScriptCall(Walk& walk, int32_t opcode);
Step TranslateJumpIfFalse(Walk& walk);

// Two decimals of hundredths: "0" for zero, else [-]units.hh.
std::string FormatHundredths(int64_t h);

}  // namespace quorvel

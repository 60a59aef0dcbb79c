// Statements and expressions recovered from the code of one script, for the
// code shapes that BOS compilers lay out: a condition and a JUMP_IF_FALSE to
// the end of the block for `if`; a JUMP over the else block before it for
// `if`/`else`; a JUMP back to the condition at the end of a `while` block.
// Where the code has another shape, the words become an unreadable statement
// that says why, and the script does not round-trip.
#pragma once

#include <cstdint>

#include "cob/cob_file.h"
#include "compiler/limits.h"
#include "decompiler/script_code.h"
#include "decompiler/tree.h"

namespace quorvel::decompiler {

// Blocks nested deeper than the compiler takes (compiler::kMaxNesting), and
// expressions deeper than kMaxExprDepth, are not followed: real scripts stay
// below ten, and the limits keep the recursion of reading and printing within
// a small stack. What is followed is written as a text that compiles: an
// expression of that depth (a value alone is one level) takes at most one
// of the compiler's levels for each operator below its top, a parenthesis
// or a call, and so one less than the compiler allows.
inline constexpr int kMaxExprDepth = compiler::kMaxNesting;

struct ScriptStructure {
  Block body;
  int32_t leadingLocals = 0;  // local creations that open the script, before any other word
  bool readable = true;       // every word of the script is given back by a statement
  // Words after the closing RETURN, before the next script, that a jump of
  // the script reaches: the game runs them as part of it, so they are its.
  int32_t reachedAfterReturn = 0;
  // What the game runs from the script's first word stays within its own
  // words: every instruction whole before the closing RETURN, the last of
  // them, and every jump to the start of one of them.
  bool ownWordsOnly = false;
};

// Recovers the statements of one script of the file into `tree`.
ScriptStructure RecoverScript(const CobFile& file, const ScriptCode& script, Tree& tree);

}  // namespace quorvel::decompiler

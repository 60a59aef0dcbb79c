// The expression rebuilder and the function-value reads: the stack code of a
// value, read backwards from its last word, back into infix text. Each takes
// the walk's cursor on its last word and leaves it below what it read.
#pragma once

#include <string>

#include "translate/walk.h"

namespace quorvel {

// Infix text of the value whose last word is under the cursor; the cursor
// ends below the value, or on its first word (a single operand, a GET frame).
std::string RebuildExpression(const CobFile& file, WalkCursor& cursor);

// With the cursor on an OP_GET word: the frame's text, the function's name
// and its arguments in parentheses; the cursor ends on the frame's first
// word, ten words down.
std::string ReadGetFrame(const CobFile& file, WalkCursor& cursor);

}  // namespace quorvel

// The code generator: a parsed program into the code words and tables of a
// COB file, in the shapes the compilers of the shipped files laid out.
#pragma once

#include "cob/cob_file.h"
#include "compiler/dialect.h"
#include "compiler/source.h"
#include "compiler/syntax.h"

namespace quorvel::compiler {

// Errors (a script defined twice, a call of a script that does not exist)
// go to `diags`, and warnings where the game would run past a script's code:
// a jump to its end when no closing return is laid out, a script with no
// code. The dialect's code shapes are followed. `places` gets where each
// statement's words begin, in code order.
CobParts GenerateCode(const Program& program, const Dialect& dialect, Diagnostics& diags,
                      std::vector<CodePlace>& places, DialectUse& use);

}  // namespace quorvel::compiler

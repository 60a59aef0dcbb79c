// The code generator: a parsed program into the code words and tables of a
// COB file, in the shapes the compilers of the shipped files laid out.
#pragma once

#include "compiler/cob_module.h"
#include "compiler/source.h"
#include "compiler/syntax.h"

namespace quorvel::compiler {

// Errors (a script defined twice, a call of a script that does not exist)
// go to `diags`. `returnNewLocal`: "return;" returns a new local
// (CREATE_LOCAL), as one of the shipped files' compilers did, instead of a
// pushed 0.
CobModule GenerateCode(const Program& program, bool returnNewLocal, Diagnostics& diags);

}  // namespace quorvel::compiler

// The parser: the preprocessed tokens of one source into a Program.
#pragma once

#include "compiler/dialect.h"
#include "compiler/limits.h"
#include "compiler/preprocessor.h"
#include "compiler/syntax.h"

namespace quorvel::compiler {

// Whether a name folded to lower case is a word of the language, which
// names nothing a source declares.
bool IsReserved(std::string_view folded);

// Parses everything the preprocessor gives; errors go to `diags`, and the
// program holds what could be read. [ ] and < > constants are converted
// in `dialect`. Without a `given` one, a "#pragma quorvel dialect" line
// before the first declaration sets it; with one, the pragma is checked
// against it and the given one wins, the warning ending in `givenBy`.
// `dialect` ends as the one used.
void ParseProgram(Preprocessor& pp, Diagnostics& diags, const std::optional<Dialect>& given, Dialect& dialect,
                  Program& program, DialectUse& use, std::string_view givenBy = "as asked");

}  // namespace quorvel::compiler

// What quorvel-cli --compile says of a compilation after "FILE: ", for every
// front end that compiles (the command line, the page), so that they say it
// alike.
#pragma once

#include <string>

#include "compare/compile_compare.h"
#include "compiler/compiler.h"

namespace quorvel::compare {

// "compiled", "compiled with 2 warnings" or "not compiled: 3 errors";
// without `warnings` (-w) warnings are not counted.
std::string CompileStatus(const compiler::CompileResult& r, bool warnings);

// A compilation matched with a shipped file (--like), when it compiled:
// "11 of 12 scripts as in SHIPPED with --dialect SETTINGS", then a line for
// each note of the comparison and for each script that differs, at the
// source line that laid out the first word that differs. `source` and
// `shipped` are the files' names as the user gave them.
std::string LikeStatus(const LikeMatch& like, const std::string& source, const std::string& shipped);

}  // namespace quorvel::compare

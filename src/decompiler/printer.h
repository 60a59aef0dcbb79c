// BOS text of a recovered script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decompiler/structure.h"
#include "decompiler/tree.h"

namespace quorvel::decompiler {

// The names a script's text uses. Pieces and scripts keep the file's names;
// static variables and locals get names of our own that no file name takes.
struct Names {
  std::vector<std::string> pieces, scripts, statics;
  std::string Local(int32_t slot, int32_t argumentCount) const;
  // Prefixes of the local names, made unique against the file's names.
  std::string argumentPrefix = "arg", localPrefix = "local";
};

// Appends the lines of one script: its head, its braces and its statements.
void PrintScript(const Tree& tree, const ScriptStructure& script, const std::string& name, int32_t argumentCount,
                 const Names& names, std::vector<std::string>& lines);

}  // namespace quorvel::decompiler

// BOS text of a recovered script.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/dialect.h"
#include "decompiler/names.h"
#include "decompiler/structure.h"
#include "decompiler/tree.h"
#include "decompiler/units.h"

namespace quorvel::decompiler {

struct Conventions;

// The names a script's text uses. Pieces and scripts keep the file's names;
// static variables and locals get names by role (names.h) or of our own that
// no file name takes.
struct Names {
  std::vector<std::string> pieces, scripts, statics;
  // Prefixes of the local names, made unique against the file's names.
  std::string argumentPrefix = "arg", localPrefix = "local";
  // Names of the file, folded to lower case: a constant's name that is one
  // of them is not used.
  std::vector<std::string> fileNames;

  RoleNames roles;
  const ModHeaders* headers = nullptr;  // the mod's headers, whose names come first

  std::string Local(int32_t script, int32_t slot, int32_t argumentCount) const;
  // The name of a constant, or empty text when it has none that can stand.
  const std::string& ConstantName(ConstantKind kind, int32_t value) const;
  // UnitText in the given conventions, kept: files repeat their constants,
  // and each new one costs a search. The text stays valid until the next call.
  const std::string& UnitTextOf(int32_t word, Unit unit, const Conventions& conventions) const;

 private:
  mutable std::map<std::pair<ConstantKind, int32_t>, std::string> constantNames_;
};

// The constants printed by name, for the lines that define them.
using UsedConstants = std::set<std::pair<ConstantKind, int32_t>>;

// The conventions the text is written in: the compiler's dialect (units of
// constants, grouping of && and ||), and whether constants need only its
// rounding or must read the same in both.
struct Conventions {
  compiler::Dialect dialect;
  bool ownRounding = false;
};

// Whether the text has an infix operator for a binary opcode.
bool PrintsOperator(int32_t opcode);

// Appends the lines of one script: its head, its braces and its statements.
void PrintScript(const Tree& tree, const ScriptStructure& script, int32_t index, const std::string& name,
                 int32_t argumentCount, const Names& names, const Conventions& conventions,
                 std::vector<std::string>& lines, UsedConstants& used);

}  // namespace quorvel::decompiler

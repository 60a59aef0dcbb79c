// Names that make the structured text read like its author's source:
// arguments and locals by the script they belong to, static variables by the
// role their code shows, signal masks by the scripts that use them, and the
// numbers that stand for pieces, truth values and the mod's own constants.
// The tables come from the customs of real mods and the engine's call-ins;
// every rule looks at the code only, never at a particular file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "compiler/engine_names.h"
#include "decompiler/headers.h"
#include "decompiler/structure.h"
#include "decompiler/tree.h"

namespace quorvel::decompiler {

// Constants that have names of the game's: the flags of an explosion, the
// types of an effect, the values that get and set name.
using ConstantKind = compiler::EngineKind;

// The names found by role. An empty name keeps the plain one (staticN,
// argN, localN).
struct RoleNames {
  std::vector<std::string> statics;
  std::vector<std::vector<std::string>> slotNames;  // per script, by local slot
  // Variables that only ever hold 0 or 1 and are tested as conditions: their
  // constants read TRUE and FALSE.
  std::vector<bool> flagStatics;
  std::vector<std::vector<bool>> flagSlots;
  // Locals through which a script hands the engine a piece number: a
  // constant put there is a piece.
  std::vector<std::vector<bool>> pieceSlots;
  std::map<int32_t, std::string> signalNames;  // signal mask → its name, for #define lines
};

// Whether a name may stand for something of the text: `taken` holds the
// names in use, folded to lower case (pieces, scripts, keywords, other
// names); `macros` the header macros, which replace a name of the same case.
class NameSpace {
 public:
  NameSpace(std::unordered_set<std::string> taken, const ModHeaders* headers)
      : taken_(std::move(taken)), headers_(headers) {}
  bool Free(const std::string& name) const;
  // Takes `name`, or `name2`, `name3`... when it is taken; "" when none is free.
  std::string Claim(const std::string& name);
  // Takes the name for a local of one script: free of every global name and
  // of the script's own locals, which `local` holds folded.
  bool ClaimLocal(const std::string& name, std::vector<std::string>& local) const;

 private:
  std::unordered_set<std::string> taken_;
  const ModHeaders* headers_;
};

// The names of one file's scripts, statics and signals, by what the code does.
RoleNames NameByRole(const Tree& tree, const std::vector<ScriptStructure>& scripts,
                     const std::vector<std::string>& scriptNames, int32_t staticCount, NameSpace& space);

// The name a mod's header gives to a constant where it stands for `kind`, or
// "" when the headers give it none that fits.
std::string HeaderConstantName(const ModHeaders& headers, ConstantKind kind, int32_t value);

// The game's name of a constant where it stands for `kind`: the fixed
// table's, else for a value of get and set the engine's (the table the
// compiler falls back to); "" when neither has one.
std::string GameConstantName(ConstantKind kind, int32_t value);

}  // namespace quorvel::decompiler

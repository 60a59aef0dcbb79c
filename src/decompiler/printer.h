// BOS text of a recovered script.
#pragma once

#include <array>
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
  Names() = default;
  // Not copied: its kept lookups point into its own maps.
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  std::vector<std::string> pieces, scripts, statics;
  // The names of the sounds the text plays, by their number in the file.
  std::map<int32_t, std::string> sounds;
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
  const std::string& FindConstantName(ConstantKind kind, int32_t value) const;
  mutable std::map<std::pair<ConstantKind, int32_t>, std::string> constantNames_;
  // The names asked for last, found without the map's search: by a hash of
  // the kind and value, each with its key.
  struct Recent {
    uint64_t key = 0;  // ConstantKey; 0 for none
    const std::string* name = nullptr;
  };
  mutable std::array<Recent, 256> recent_{};
};

// A constant's kind and value in one key, never 0, and its slot among 256.
inline uint64_t ConstantKey(ConstantKind kind, int32_t value) {
  return (static_cast<uint64_t>(kind) + 1) << 32 | static_cast<uint32_t>(value);
}
inline size_t ConstantSlot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 56); }

// The constants printed by name, for the lines that define them, in order.
class UsedConstants {
 public:
  void Add(ConstantKind kind, int32_t value) {
    const uint64_t key = ConstantKey(kind, value);
    uint64_t& recent = recent_[ConstantSlot(key)];
    if (recent == key) return;
    recent = key;
    all_.insert({kind, value});
  }
  const std::set<std::pair<ConstantKind, int32_t>>& All() const { return all_; }

 private:
  std::set<std::pair<ConstantKind, int32_t>> all_;
  std::array<uint64_t, 256> recent_{};  // keys added last, which need no search of the set
};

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

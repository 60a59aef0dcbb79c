// The names the game engine gives to the numbers of a script: the flags of
// explode, the values that get reads and set writes, and the effect types of
// emit-sfx. Mods' headers define them, but not every header all of them
// (some sources use NOHEATCLOUD that their exptype.h leaves out), so the
// compiler falls back to these values for a name nothing defines, and the
// structured text names numbers by them. One table for both, so that what
// the text writes is what the compiler reads.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel::compiler {

enum class EngineKind : uint8_t { ExplodeFlag, EffectType, UnitValue };

struct EngineName {
  std::string_view name;  // as mods' headers spell it
  int32_t value;
  EngineKind kind;
};

// Every name, by kind, each kind in order of value.
std::span<const EngineName> EngineNames();

// The engine's name spelled exactly `name` (headers' macros are
// case-sensitive, and these stand for them); nullptr for any other.
const EngineName* FindEngineName(std::string_view name);

// The engine's name of `value` where it stands for `kind`; "" when it has none.
std::string_view EngineNameOf(EngineKind kind, int32_t value);

}  // namespace quorvel::compiler

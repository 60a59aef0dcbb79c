// Constants in the game's units: linear units between square brackets and
// degrees between angle brackets. A word prints in a unit only as a text that
// the compiler's conversion turns back into the same word, whether it
// truncates the product or rounds it to the nearest word, as compilers do
// both.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/dialect.h"

namespace quorvel::decompiler {

enum class Unit : uint8_t { None, Linear, Angular };

// "[1.5]" or "<90>" in the dialect's units: the fewest decimals that give
// `word` back in both roundings, or with `ownRounding` in the dialect's
// alone; empty when no text does.
std::string UnitText(int32_t word, Unit unit, const compiler::Dialect& dialect = {}, bool ownRounding = false);

}  // namespace quorvel::decompiler

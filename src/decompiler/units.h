// Constants in the game's units: linear units between square brackets, one
// unit being 163840 in a code word, and degrees between angle brackets, one
// degree being 182. A word prints in a unit only as a text that the
// compiler's conversion turns back into the same word, whether it truncates
// the product or rounds it to the nearest word, as compilers do both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::decompiler {

enum class Unit : uint8_t { None, Linear, Angular };

inline constexpr int64_t kLinearScale = 163840;
inline constexpr int64_t kAngularScale = 182;

enum class Rounding : uint8_t { TowardZero, Nearest };

// The word that a number as written ("-0.5") gives in `unit`: the exact
// product, truncated or rounded (halves away from zero); nullopt when it is
// no number or does not fit.
std::optional<int32_t> UnitWord(std::string_view number, Unit unit, Rounding rounding);

// "[1.5]" or "<90>": the fewest decimals that give `word` back in both
// roundings; empty when no text does.
std::string UnitText(int32_t word, Unit unit);

}  // namespace quorvel::decompiler

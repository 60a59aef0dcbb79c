#include "decompiler/units.h"

#include "compiler/constants.h"

namespace quorvel::decompiler {

std::string UnitText(int32_t word, Unit unit) {
  if (unit == Unit::None) return "";
  const char* brackets = unit == Unit::Linear ? "[]" : "<>";
  const int64_t scale = unit == Unit::Linear ? compiler::kLinearScale : compiler::kAngularScale;
  const std::string number = compiler::ShortestScaledTextInBothRoundings(word, scale);
  // The compiler's own conversion has the last word.
  for (const compiler::Rounding rounding : {compiler::Rounding::TowardZero, compiler::Rounding::Nearest})
    if (compiler::ScaledWord(number, scale, rounding) != word) return "";
  return brackets[0] + number + brackets[1];
}

}  // namespace quorvel::decompiler

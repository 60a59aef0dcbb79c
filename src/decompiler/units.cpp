/*
 * Turns a word into bracketed unit text by asking the compiler's helpers for a short decimal, then
 * converting it back and dropping any text that misses the word.
 */
#include "decompiler/units.h"

#include "compiler/constants.h"

namespace quorvel::decompiler {

std::string UnitText(int32_t word, Unit unit, const compiler::Dialect& dialect, bool ownRounding) {
  // Empty is also the result when no text converts back, so a caller can't tell the two apart.
  if (unit == Unit::None) return "";
  const char* brackets = unit == Unit::Linear ? "[]" : "<>";
  const int64_t scale = unit == Unit::Linear ? dialect.linearScale : dialect.angularScale;
  const int64_t divisor = unit == Unit::Linear ? 1 : dialect.angularDivisor;
  // Without ownRounding the number must survive both truncation and rounding to nearest.
  const std::string number = ownRounding ? compiler::ShortestScaledText(word, scale, divisor, dialect.rounding)
                                         : compiler::ShortestScaledTextInBothRoundings(word, scale, divisor);
  // The compiler's own conversion has the last word.
  for (const compiler::Rounding rounding : {compiler::Rounding::TowardZero, compiler::Rounding::Nearest})
    if ((!ownRounding || rounding == dialect.rounding) &&
        compiler::ScaledWord(number, scale, divisor, rounding) != word)
      return "";
  return brackets[0] + number + brackets[1];
}

}  // namespace quorvel::decompiler

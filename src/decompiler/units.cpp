#include "decompiler/units.h"

#include "compiler/constants.h"

namespace quorvel::decompiler {

std::string UnitText(int32_t word, Unit unit) {
  if (unit == Unit::None) return "";
  const char* brackets = unit == Unit::Linear ? "[]" : "<>";
  const int64_t scale = unit == Unit::Linear ? compiler::kLinearScale : compiler::kAngularScale;
  const int64_t w = word < 0 ? -static_cast<int64_t>(word) : word;
  // The magnitude x with w <= x * scale < w + 1/2, which truncates and rounds
  // to w alike, with the fewest decimals d: x = n / 10^d with n the smallest
  // whole number not below w * 10^d / scale. The compiler's own conversion
  // has the last word.
  int64_t power = 1;
  for (int d = 0; d <= 9; ++d, power *= 10) {
    const __int128 low = static_cast<__int128>(w) * power;
    const __int128 n = (low + scale - 1) / scale;
    if (2 * n * scale >= 2 * low + power) continue;
    std::string digits = std::to_string(static_cast<int64_t>(n));
    if (static_cast<int>(digits.size()) <= d) digits.insert(0, static_cast<size_t>(d + 1) - digits.size(), '0');
    std::string number = word < 0 ? "-" : "";
    number += digits.substr(0, digits.size() - static_cast<size_t>(d));
    if (d > 0) number.append(1, '.').append(digits, digits.size() - static_cast<size_t>(d));
    for (const compiler::Rounding rounding : {compiler::Rounding::TowardZero, compiler::Rounding::Nearest})
      if (compiler::ScaledWord(number, scale, rounding) != word) return "";
    return brackets[0] + number + brackets[1];
  }
  return "";
}

}  // namespace quorvel::decompiler

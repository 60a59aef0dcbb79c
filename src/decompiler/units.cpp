#include "decompiler/units.h"

namespace quorvel::decompiler {

namespace {

int64_t ScaleOf(Unit unit) { return unit == Unit::Linear ? kLinearScale : kAngularScale; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int32_t> UnitWord(std::string_view text, Unit unit, Rounding rounding) {
  if (unit == Unit::None) return std::nullopt;
  const int64_t scale = ScaleOf(unit);
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view intDigits = text.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < text.size() && text[i] == '.') {
    const size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fracDigits = text.substr(fracStart, i - fracStart);
  }
  if (i != text.size() || (intDigits.empty() && fracDigits.empty())) return std::nullopt;
  const int64_t limit = negative ? (int64_t{1} << 31) : (int64_t{1} << 31) - 1;
  int64_t whole = 0;
  for (char c : intDigits)
    if ((whole = whole * 10 + (c - '0')) > limit) return std::nullopt;
  // The whole part of the fraction times a scale, exactly: long
  // multiplication from the last digit. With twice the scale it tells
  // whether the part cut off is a half or more.
  auto fractionTimes = [&](int64_t factor) {
    int64_t carry = 0;
    for (size_t k = fracDigits.size(); k-- > 0;) carry = ((fracDigits[k] - '0') * factor + carry) / 10;
    return carry;
  };
  const int64_t fraction = fractionTimes(scale);
  const bool half = fractionTimes(2 * scale) - 2 * fraction == 1;
  const int64_t magnitude = whole * scale + fraction + (rounding == Rounding::Nearest && half ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string UnitText(int32_t word, Unit unit) {
  if (unit == Unit::None) return "";
  const char* brackets = unit == Unit::Linear ? "[]" : "<>";
  const int64_t scale = ScaleOf(unit);
  const int64_t w = word < 0 ? -static_cast<int64_t>(word) : word;
  // The magnitude x with w <= x * scale < w + 1/2, which truncates and rounds
  // to w alike, with the fewest decimals d: x = n / 10^d with n the smallest
  // whole number not below w * 10^d / scale.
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
    if (UnitWord(number, unit, Rounding::TowardZero) != word || UnitWord(number, unit, Rounding::Nearest) != word)
      return "";
    return brackets[0] + number + brackets[1];
  }
  return "";
}

}  // namespace quorvel::decompiler

#include "compiler/constants.h"

namespace quorvel::compiler {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale) {
  if (scale <= 0 || scale > (int64_t{1} << 31)) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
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

  // Magnitude limit: 2^31 for a negative word, 2^31 - 1 otherwise.
  const int64_t limit = negative ? (int64_t{1} << 31) : (int64_t{1} << 31) - 1;
  int64_t whole = 0;
  for (char c : intDigits) {
    whole = whole * 10 + (c - '0');
    if (whole > limit) return std::nullopt;  // scale is at least 1
  }
  // The fraction times the scale, by long multiplication from the last digit:
  // what carries out of the first digit is its whole part, exactly.
  int64_t carry = 0;
  for (size_t k = fracDigits.size(); k-- > 0;) carry = ((fracDigits[k] - '0') * scale + carry) / 10;
  const int64_t magnitude = whole * scale + carry;  // whole <= 2^31, scale <= 2^31: fits
  if (magnitude > limit) return std::nullopt;
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string ShortestScaledText(int32_t word, int64_t scale) {
  if (word == 0 || scale <= 0) return "0";
  const int64_t w = word < 0 ? -static_cast<int64_t>(word) : word;
  // Wanted: the magnitude x with w <= x * scale < w + 1, as few decimals as
  // possible. With d decimals x = n / 10^d, and the smallest such n is
  // ceil(w * 10^d / scale). Six decimals always suffice for scales up to
  // 10^6; twelve are tried for any scale.
  int64_t power = 1;
  for (int d = 0; d <= 12; ++d, power *= 10) {
    const __int128 lo = static_cast<__int128>(w) * power;
    const __int128 n = (lo + scale - 1) / scale;
    if (n * scale >= lo + power) continue;  // n / 10^d reaches w + 1
    std::string digits;
    for (__int128 v = n; v > 0; v /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    if (static_cast<int>(digits.size()) <= d) digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
    std::string text = word < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - static_cast<size_t>(d));
    if (d > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(d));
    return text;
  }
  return std::to_string(word);  // no scale reaches this
}

}  // namespace quorvel::compiler

#include "compiler/constants.h"

#include <string_view>

namespace quorvel::compiler {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale, Rounding rounding) {
  return ScaledWord(text, scale, 1, rounding);
}

std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale, int64_t divisor, Rounding rounding) {
  if (scale <= 0 || scale > (int64_t{1} << 31) || divisor <= 0 || divisor > (int64_t{1} << 31)) return std::nullopt;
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
  // what carries out of the first digit is its whole part, exactly, and the
  // digit left there is the first decimal of the product.
  int64_t carry = 0;
  int64_t firstDecimal = 0;
  for (size_t k = fracDigits.size(); k-- > 0;) {
    const int64_t t = (fracDigits[k] - '0') * scale + carry;
    firstDecimal = t % 10;
    carry = t / 10;
  }
  // x * scale is product + r, 0 <= r < 1, with firstDecimal the first
  // decimal of r; divided by the divisor: quotient q and remainder m, and
  // (m + r) / divisor < 1, so q is the part toward zero, and it rounds up
  // when (m + r) / divisor >= 1/2.
  // whole and scale are at most 2^31 each, and carry below scale: the
  // product fits in 64 bits.
  const int64_t product = whole * scale + carry;
  int64_t magnitude = product / divisor;
  const int64_t m = product % divisor;
  const bool up = 2 * m >= divisor || (2 * m + 1 == divisor && firstDecimal >= 5);
  if (rounding == Rounding::Nearest && up) ++magnitude;
  if (magnitude > limit) return std::nullopt;
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

namespace {

// The shortest text of a number whose magnitude lies in [lo, hi) / den
// (fewest decimals; of those, the one nearest to zero), with the sign of
// `word`. With d decimals x = n / 10^d, and the smallest such n is
// ceil(lo * 10^d / den).
std::string ShortestIn(int32_t word, __int128 lo, __int128 hi, __int128 den) {
  // Every scale in use ends its search in 64 bits; the 128-bit steps are for
  // the products past them.
  constexpr __int128 k64 = static_cast<__int128>(~uint64_t{0});
  __int128 power = 1;
  for (int d = 0; d <= 18; ++d, power *= 10) {
    __int128 n;
    if (hi * power + den <= k64) {
      const auto den64 = static_cast<uint64_t>(den);
      const uint64_t n64 = (static_cast<uint64_t>(lo * power) + den64 - 1) / den64;
      if (n64 * den64 >= static_cast<uint64_t>(hi * power)) continue;  // n / 10^d is already past the range
      n = n64;
    } else {
      n = (lo * power + den - 1) / den;
      if (n * den >= hi * power) continue;
    }
    // The digits of n, at least d + 1 of them, written backwards.
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    if (n <= k64) {
      for (auto v = static_cast<uint64_t>(n); v > 0; v /= 10) *--p = static_cast<char>('0' + v % 10);
    } else {
      for (__int128 v = n; v > 0; v /= 10) *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    }
    while (end - p <= d) *--p = '0';
    const std::string_view digits(p, static_cast<size_t>(end - p));
    std::string text;
    text.reserve(digits.size() + 2);
    if (word < 0) text += '-';
    text += digits.substr(0, digits.size() - static_cast<size_t>(d));
    if (d > 0) {
      text += '.';
      text += digits.substr(digits.size() - static_cast<size_t>(d));
    }
    return text;
  }
  return std::to_string(word);  // no scale reaches this: 1 / scale > 10^-18
}

__int128 Magnitude(int32_t word) { return word < 0 ? -static_cast<__int128>(word) : word; }

}  // namespace

std::string ShortestScaledText(int32_t word, int64_t scale, Rounding rounding) {
  return ShortestScaledText(word, scale, 1, rounding);
}

std::string ShortestScaledText(int32_t word, int64_t scale, int64_t divisor, Rounding rounding) {
  if (word == 0 || scale <= 0 || divisor <= 0) return "0";
  const __int128 w = Magnitude(word);
  // The magnitudes that give w: [w, w + 1) * divisor / scale toward zero,
  // [w - 1/2, w + 1/2) * divisor / scale to the nearest.
  if (rounding == Rounding::Nearest)
    return ShortestIn(word, (2 * w - 1) * divisor, (2 * w + 1) * divisor, 2 * static_cast<__int128>(scale));
  return ShortestIn(word, w * divisor, (w + 1) * divisor, scale);
}

std::string ShortestScaledTextInBothRoundings(int32_t word, int64_t scale, int64_t divisor) {
  if (word == 0 || scale <= 0 || divisor <= 0) return "0";
  // Where the two ranges above meet: [w, w + 1/2) * divisor / scale.
  const __int128 w = Magnitude(word);
  return ShortestIn(word, 2 * w * divisor, (2 * w + 1) * divisor, 2 * static_cast<__int128>(scale));
}

}  // namespace quorvel::compiler

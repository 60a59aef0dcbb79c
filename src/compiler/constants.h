// The unit conversions of BOS constants: a number between square brackets is
// in linear units, one between angle brackets in degrees; both become whole
// code words. The texts are the number as written ("-0.539978"), without the
// brackets. Public so that a translator can print a word as the shortest text
// that compiles back to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::compiler {

// One linear unit and one degree, in code-word steps. Some shipped files
// were built with a linear unit of 65536.
inline constexpr int64_t kLinearScale = 163840;
inline constexpr int64_t kSmallLinearScale = 65536;
inline constexpr int64_t kAngularScale = 182;
// The exact degree of other compilers: 65536 / 360 words.
inline constexpr int64_t kFullTurn = 65536;
inline constexpr int64_t kDegreesPerTurn = 360;

// How the exact product of a number and its scale becomes a whole word. The
// shipped files come from compilers of both kinds.
enum class Rounding {
  TowardZero,  // 4.809619 * 163840 = 788007.97 gives 788007
  Nearest,     // ... gives 788008; halves away from zero
};

// The word of a decimal number (optional sign, digits, optionally a point and
// more digits; ".5" and "5." included) times `scale`, computed exactly.
// nullopt when the text is no such number or the word does not fit 32 bits.
std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale, Rounding rounding = Rounding::TowardZero);
// The same with a scale of scale / divisor, exactly: 65536 / 360 degrees.
std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale, int64_t divisor, Rounding rounding);

inline std::optional<int32_t> LinearWord(std::string_view text, Rounding r = Rounding::TowardZero) {
  return ScaledWord(text, kLinearScale, r);
}

// The shortest text (fewest digits after the point; of those, the one
// nearest to zero) whose ScaledWord is `word`: "0" for 0, "1" for one unit,
// "-0.5" for minus half a unit.
std::string ShortestScaledText(int32_t word, int64_t scale, Rounding rounding = Rounding::TowardZero);
std::string ShortestScaledText(int32_t word, int64_t scale, int64_t divisor, Rounding rounding);

// The same for a text that gives `word` whichever way the compiler rounds,
// for a text that must compile back under any of them.
std::string ShortestScaledTextInBothRoundings(int32_t word, int64_t scale, int64_t divisor = 1);

}  // namespace quorvel::compiler

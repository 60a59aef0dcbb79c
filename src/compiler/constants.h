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

// One linear unit and one degree, in code-word steps.
inline constexpr int64_t kLinearScale = 163840;
inline constexpr int64_t kAngularScale = 182;

// The word of a decimal number (optional sign, digits, optionally a point and
// more digits; ".5" and "5." included) times `scale`. The product is exact
// and truncated toward zero, as the compilers of the shipped files did.
// nullopt when the text is no such number or the word does not fit 32 bits.
std::optional<int32_t> ScaledWord(std::string_view text, int64_t scale);

inline std::optional<int32_t> LinearWord(std::string_view text) { return ScaledWord(text, kLinearScale); }
inline std::optional<int32_t> AngularWord(std::string_view text) { return ScaledWord(text, kAngularScale); }

// The shortest text (fewest digits after the point; of those, the one
// nearest to zero) whose ScaledWord is `word`: "0" for 0, "1" for one unit,
// "-0.5" for minus half a unit.
std::string ShortestScaledText(int32_t word, int64_t scale);

inline std::string ShortestLinearText(int32_t word) { return ShortestScaledText(word, kLinearScale); }
inline std::string ShortestAngularText(int32_t word) { return ShortestScaledText(word, kAngularScale); }

}  // namespace quorvel::compiler

// The details in which the compilers of the shipped files differ, as one
// value that a command line or a source line can carry as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cob/result.h"
#include "compiler/constants.h"

namespace quorvel::compiler {

// How "&&" and "||" group. C: "||" below "^^" below "&&", as C has them.
// Right: the three on one level, grouped from the right, so that
// "a && b == 1 || b == 4" is a && (b == 1 || b == 4). Left: on one level,
// grouped from the left: "a || b && c" is (a || b) && c.
enum class LogicGrouping : uint8_t { C, Right, Left };

struct Dialect {
  Rounding rounding = Rounding::TowardZero;  // of [ ] and < > constants
  int64_t linearScale = kLinearScale;        // words of [1]
  // Words of <1>: angularScale / angularDivisor (182, or 65536 / 360).
  int64_t angularScale = kAngularScale;
  int64_t angularDivisor = 1;
  // "return;" returns a new local (CREATE_LOCAL, which is 0), not a pushed 0.
  bool returnNewLocal = false;
  // A script's code ends with a return of 0 unless it ends in a RETURN word
  // already. Without this, the test is whether the code area so far ends in
  // one, so that an empty script after another has no code at all.
  bool ownReturnTest = false;
  LogicGrouping logic = LogicGrouping::C;
  bool operator==(const Dialect&) const = default;
};

// Which settings a source's code depends on, so that a search over them
// tries only those.
struct DialectUse {
  bool linear = false;       // a [ ] constant
  bool angular = false;      // a < > constant
  bool emptyReturn = false;  // "return;"
  bool logic = false;        // &&, || or ^^ beside another binary operator
  bool emptyScript = false;  // a script without code after one ending in RETURN
};

// Most shipped files were built in the first.
inline constexpr Dialect kTruncatingDialect{};
inline constexpr Dialect kRoundingDialect{.rounding = Rounding::Nearest, .returnNewLocal = true};
inline constexpr Dialect kTruncatingSmallUnitDialect{.linearScale = kSmallLinearScale};
inline constexpr Dialect kRoundingSmallUnitDialect{
    .rounding = Rounding::Nearest, .linearScale = kSmallLinearScale, .returnNewLocal = true};
inline constexpr Dialect kOwnReturnTestDialect{.ownReturnTest = true};

// The presets by name, in the order the comparison with shipped files tries
// them: "truncating" (the default), "rounding", "truncating-65536",
// "rounding-65536", "own-return-test".
struct NamedDialect {
  std::string_view name;
  Dialect dialect;
};
const std::vector<NamedDialect>& KnownDialects();

// The text of a dialect, as --dialect and "#pragma quorvel dialect" take it:
// a preset name, or settings separated by commas, each changing what stands
// before it (a preset may come first):
//   linear=N         words of [1] (163840; 65536, 81920, 40960 are known)
//   angular=N        words of <1>: 182, a decimal (182.044) or a fraction
//                    (65536/360)
//   truncate|round   scaled constants cut toward zero, or to the nearest word
//   return=zero|local  "return;" as push 0, RETURN or CREATE_LOCAL, RETURN
//   logic=c|right|left  && and || as in C, or one level grouped from the
//                    right or from the left
//   own-return-test  an empty script after another still gets its return
// ParseDialect gives an Invalid error, with the reason, for a text that is
// none of these.
[[nodiscard]] Result<Dialect> ParseDialect(std::string_view text);

// The settings above as the help lists them, in its order: the spelling
// ("linear=N", or "truncate, round" for a pair) and what it changes, in
// lines separated by '\n'.
struct DialectSetting {
  std::string_view spelling;
  std::string_view help;
};
const std::vector<DialectSetting>& DialectSettings();
// The shortest text that ParseDialect reads back as `dialect`: a preset's
// name when one is it, else the settings that differ from the default.
[[nodiscard]] std::string FormatDialect(const Dialect& dialect);

// The source line that carries a dialect: "#pragma quorvel dialect TEXT".
inline constexpr std::string_view kDialectPragma = "quorvel dialect";

}  // namespace quorvel::compiler

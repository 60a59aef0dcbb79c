// The details in which the compilers of the shipped files differ.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/constants.h"

namespace quorvel::compiler {

struct Dialect {
  Rounding rounding = Rounding::TowardZero;  // of [ ] and < > constants
  int64_t linearScale = kLinearScale;        // words of [1]
  // "return;" returns a new local (CREATE_LOCAL, which is 0), not a pushed 0.
  bool returnNewLocal = false;
  // A script's code ends with a return of 0 unless it ends in a RETURN word
  // already. Without this, the test is whether the code area so far ends in
  // one, so that an empty script after another has no code at all.
  bool ownReturnTest = false;
  bool operator==(const Dialect&) const = default;
};

// Most shipped files were built in the first.
inline constexpr Dialect kTruncatingDialect{};
inline constexpr Dialect kRoundingDialect{Rounding::Nearest, kLinearScale, true, false};
inline constexpr Dialect kTruncatingSmallUnitDialect{Rounding::TowardZero, kSmallLinearScale, false, false};
inline constexpr Dialect kRoundingSmallUnitDialect{Rounding::Nearest, kSmallLinearScale, true, false};
inline constexpr Dialect kOwnReturnTestDialect{Rounding::TowardZero, kLinearScale, false, true};

// The dialects by name, in the order the comparison with shipped files tries
// them: "truncating" (the default), "rounding", "truncating-65536",
// "rounding-65536", "own-return-test".
struct NamedDialect {
  std::string_view name;
  Dialect dialect;
};
const std::vector<NamedDialect>& KnownDialects();

}  // namespace quorvel::compiler

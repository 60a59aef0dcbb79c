#include "compiler/dialect.h"

namespace quorvel::compiler {

const std::vector<NamedDialect>& KnownDialects() {
  static const std::vector<NamedDialect> dialects = {
      {"truncating", kTruncatingDialect},
      {"rounding", kRoundingDialect},
      {"truncating-65536", kTruncatingSmallUnitDialect},
      {"rounding-65536", kRoundingSmallUnitDialect},
      {"own-return-test", kOwnReturnTestDialect},
  };
  return dialects;
}

}  // namespace quorvel::compiler

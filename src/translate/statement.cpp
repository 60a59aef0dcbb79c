#include "cob/translator.h"

namespace quorvel {

bool Translator::TranslateStatement(const std::string&, int32_t) { return false; }

}  // namespace quorvel

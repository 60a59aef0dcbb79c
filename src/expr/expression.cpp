#include "cob/translator.h"

namespace quorvel {

std::string Translator::RebuildExpression(int32_t) { return ""; }
std::string Translator::ReadGetFrame(int32_t) { return ""; }

}  // namespace quorvel

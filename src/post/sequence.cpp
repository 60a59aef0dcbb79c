#include "cob/translator.h"

namespace quorvel {

void Translator::ReplaceInScripts(const std::string&, const std::string&, const std::string&) {}
void Translator::RunPostProcessing() {}

}  // namespace quorvel

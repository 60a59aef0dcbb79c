#include "cob/translator.h"

namespace quorvel {

void Translator::TranslateScripts() {}

}  // namespace quorvel

// The modes of the command line's batch runner, one source file each.
#pragma once

#include "cli/batch.h"

namespace quorvel {

// COB files to BOS text; `literal` leaves out the post-processing.
Mode TranslationMode(bool literal);

}  // namespace quorvel

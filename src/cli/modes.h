// The modes of the command line's batch runner, one source file each.
#pragma once

#include "cli/batch.h"
#include "compiler/compiler.h"

namespace quorvel {

// COB files to BOS text; `literal` leaves out the post-processing.
Mode TranslationMode(bool literal);

// BOS sources to COB files, each compiled on its own.
Mode CompileMode(const compiler::CompileOptions& options);

}  // namespace quorvel

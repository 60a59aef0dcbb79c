// Writing a translation to a file so that the target is either left as it
// was or holds the whole new text, never a part of it.
#pragma once

#include <string>

#include "cob/translator.h"

namespace quorvel {

// Writes each line followed by CR LF into a new file beside `path` and
// renames it over `path`. A target that already exists keeps its permission
// bits; a new one gets the usual 0666 less the umask. Returns "" when done,
// else the reason, and then `path` is untouched.
std::string WriteLinesAtomically(const std::string& path, const LineList& lines);

}  // namespace quorvel

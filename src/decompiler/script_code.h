// Where each script's code lies in the code area of a COB file, in code-word
// indices, as the structured translation reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cob/cob_file.h"

namespace quorvel::decompiler {

struct ScriptCode {
  std::string name;
  int32_t number = 0;  // its place in the script table, from 0
  int32_t first = 0;  // index of the script's first word
  int32_t last = 0;   // index of the RETURN word that closes it; below `first` when it has none
  int32_t bound = 0;  // where the next script begins (the script code table for the last)
};

// Every script's code, in the order of the script table: from its table
// entry to the last RETURN word below the next entry. A RETURN word below
// its own first word, which the file's extent may name, gives it none.
std::vector<ScriptCode> ScriptCodes(const CobFile& file);

}  // namespace quorvel::decompiler

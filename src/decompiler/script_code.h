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
  int32_t first = 0;   // index of the script's first word
  int32_t last = 0;    // index of the RETURN word that closes it; below `first` when it has none
  int32_t bound =
      0;  // where the code of the next script in the code area begins (the script code table after the last)
  bool sharesCode = false;  // an earlier script of the table has the same code
  // The code after this script's is the next script's of the table (or the
  // script code table after the last), as a compiler lays the text out.
  bool followedInOrder = true;
};

// Every script's code, in the order of the script table: from its table
// entry to the last RETURN word below the next script's code. The next is
// the nearest entry above in the code area, whatever the order of the table,
// so that scripts laid out in another order than their entries keep their
// own code; a script whose entry is the next one's of the table has none,
// as compilers lay out an empty script, nor has one without a RETURN word
// at or above its own first word.
std::vector<ScriptCode> ScriptCodes(const CobFile& file);

}  // namespace quorvel::decompiler

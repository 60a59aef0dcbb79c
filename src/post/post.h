// The post-processing stage: a fixed series of steps over the finished
// lines, each later one working on what the earlier ones left. The game's
// standard scripts become include and define lines, locals, statics, pieces
// and signals get their conventional names, constant conditions and flags
// become TRUE and FALSE, statics used at most once go, the text is searched
// for marks of untranslated words, and the banner goes on top.
#pragma once

#include <cstdint>
#include <string_view>

#include "cob/cob_file.h"
#include "cob/display.h"
#include "cob/line_list.h"

namespace quorvel {

// What the post-processing needs besides the lines.
struct PostInputs {
  const TextTable& pieceNames;   // piece k in slot k, as the file gives them
  int32_t declarationIndex = 0;  // where the include and define lines go
  int32_t rockUnitLength = 0;    // the RockUnit script's length in bytes
  std::string_view filePath;     // named by the banner
};

// Edits the lines in place; the display gets each step's status text with
// the gauge, and the final verdict ("UNSCRIPT COMPLETED", "ERREUR ERR" or
// "ERREUR VAR").
void PostProcess(Display& display, LineList& lines, const PostInputs& inputs);

}  // namespace quorvel

// The translation stage: every script of a file, from the last to the first,
// walked backwards from its closing RETURN word to its first word; each
// finished line goes on top, so the text ends in source order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "cob/display.h"
#include "translate/walk.h"

namespace quorvel {

struct TranslateOptions {
  // The size of text past which the walks stop: hundreds of times the text
  // of any real file, reached only by calls whose argument counts reach back
  // over the image, or by blocks nested thousands deep.
  static constexpr size_t kDefaultTextBudget = size_t{64} << 20;
  size_t textBudget = kDefaultTextBudget;
};

// What the translation leaves besides its lines.
struct Translation {
  // Where the post-processing inserts its include and define lines: below
  // the "piece" and "static-var" lines (0 to 3 lines).
  int32_t declarationIndex = 0;
  // The extent in bytes of the script named RockUnit (any case); 0 without.
  int32_t rockUnitLength = 0;
  // The script extents after the repairs of scripts that were not where the
  // file's tables say (slot k for script k).
  std::vector<int32_t> scriptStart, scriptEnd;
  // Each script whose start was repaired (the error panel's cause), in the
  // order walked: the start the walk found and whether it lay at or above
  // the script's end rather than after no RETURN.
  struct MisplacedStart {
    int32_t script = 0;
    int32_t start = 0;  // byte offset
    bool empty = false;
  };
  std::vector<MisplacedStart> misplaced;
  // Where the last walk ended, and the innermost block left open.
  WalkCursor cursor;
  int32_t branchCursor = -1;
};

// Translates every script of the file into `lines`, which it empties first
// and which the display may show at any repaint. It reports the script being
// walked, the walk's progress and the error panel.
Translation TranslateScripts(const CobFile& file, Display& display, LineList& lines,
                             const TranslateOptions& options = {});

// One line beside the error panel's fixed warning, saying which script did
// not start where the tables say, at which code word, and from which word
// it was read instead; "" when the panel is not shown. The front ends add
// it: it is no status text.
std::string MisplacedStartLine(const CobFile& file, const Translation& translation);

}  // namespace quorvel

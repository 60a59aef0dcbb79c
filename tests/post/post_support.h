// Runs the post-processing on lines given by hand, without any COB file.
#pragma once

#include <string>
#include <vector>

#include "post/post.h"
#include "support/harness.h"

namespace quorvel::test {

using Lines = std::vector<std::string>;

// Fills the session with `lines` (declarations first, `declarations` of
// them), the piece names (piece k of the file in slot k) and the RockUnit
// length, and runs the post-processing.
inline void RunPost(Session& s, const Lines& lines, int declarations, const Lines& pieces = {}, int rockUnitLength = 0,
                    const std::string& path = "C:\\TA\\unit.cob") {
  s.lines.assign(lines.begin(), lines.end());
  TextTable pieceNames(kPieceSlots);
  for (size_t k = 0; k < pieces.size(); ++k) pieceNames[k + 1] = pieces[k];
  s.recorder.ClearLog();
  PostProcess(s.recorder, s.lines, {pieceNames, declarations, rockUnitLength, path});
}

// The lines after the banner and the blank line that the completion puts on top.
inline Lines Body(const Session& s) {
  Lines all = s.Lines();
  if (all.size() >= 2) all.erase(all.begin(), all.begin() + 2);
  return all;
}

// The post-processed body of `lines`.
inline Lines PostBody(const Lines& lines, int declarations, const Lines& pieces = {}, int rockUnitLength = 0) {
  Session s;
  RunPost(s, lines, declarations, pieces, rockUnitLength);
  return Body(s);
}

}  // namespace quorvel::test

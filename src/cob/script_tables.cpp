// Script names, piece names, static-variable names and script extents, from
// the file as read, into the translator's tables and the window's lists.
#include <algorithm>

#include "cob/translator.h"

namespace quorvel {

// An empty answer means the tables can be used. With no File in the state the answer is the reason
// kept from the last load, and the argument is not read.
std::string Translator::CheckScriptTables(int32_t) const { return state_.File ? "" : refusal_.reason; }

// Needs state_.File to be set, which FinishOpen makes sure of by calling CheckScriptTables first.
// Scripts and pieces count from 1 here, as in the slots of the name tables.
void Translator::ReadScriptTables() {
  TranslatorState& s = state_;
  const CobFile& file = *s.File;
  display_.ClearList(HiddenList::Lscript);
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) display_.AppendToList(HiddenList::Lscript, file.ScriptName(k));
  display_.ClearList(HiddenList::Lpieces);
  for (int32_t k = 1; k <= file.PieceCount(); ++k) display_.AppendToList(HiddenList::Lpieces, file.PieceName(k));
  display_.ClearList(HiddenList::Pscript);
  // A script from 0 to 31 is listed as "00000000 => 0000001F".
  for (int32_t k = 1; k <= file.ScriptCount(); ++k)
    display_.AppendToList(HiddenList::Pscript, Hex(static_cast<uint32_t>(file.ScriptStart(k)), 8) + " => " +
                                                    Hex(static_cast<uint32_t>(file.ScriptEnd(k)), 8));
  s.ScriptNames = file.ScriptNames();
  s.PieceNames = file.PieceNames();
  s.StaticVarNames = file.StaticVarNames();
  s.ScriptStart = file.ScriptStarts();
  s.ScriptEnd = file.ScriptEnds();
}

void Translator::CollectBranchTargets(int32_t) {
  state_.BranchTargets = state_.File->BranchTargets();
  state_.BranchCount = static_cast<int32_t>(state_.BranchTargets.size());
  // The cursor starts on the last target: 2 for three targets, and -1 when there are none.
  state_.BranchCursor = state_.BranchCount - 1;
}

}  // namespace quorvel

// What the structured decompiler reads of a COB file: the code words, the
// script names and where each script's code lies, the piece names and the
// number of static variables. Built from the loader of cob/, so that a file
// is accepted exactly when the translation accepts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::decompiler {

struct ScriptCode {
  std::string name;
  int32_t first = 0;  // code-area index of the script's first word
  int32_t last = 0;   // index of the RETURN word that closes it; below `first` when it has none
  int32_t bound = 0;  // where the next script begins (the end of the code area for the last)
};

struct CobInput {
  std::vector<int32_t> code;  // the code area, word by word, as far as the file reaches
  std::vector<ScriptCode> scripts;
  std::vector<std::string> pieces;
  int32_t staticCount = 0;

  // Word i of the code area; 0 outside it.
  int32_t Word(int64_t i) const {
    return i >= 0 && i < static_cast<int64_t>(code.size()) ? code[static_cast<size_t>(i)] : 0;
  }
};

struct InputResult {
  bool accepted = false;
  std::string refusal;  // why the file is not read, when it is not
  CobInput input;
};

// Reads a file's bytes; refuses what the translation refuses, with its reason.
InputResult ReadCobInput(const std::vector<uint8_t>& bytes);

}  // namespace quorvel::decompiler

// What a compilation produces, laid out as a COB file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::compiler {

struct CobModule {
  std::vector<int32_t> code;              // the code area
  std::vector<std::string> scriptNames;   // in the order of the script code table
  std::vector<int32_t> scriptStarts;      // code-area index of each script's first word
  std::vector<std::string> pieceNames;
  int32_t staticVarCount = 0;
};

// The file: the 44-byte header (ident 4, word 5 zero, code at byte 44), the
// code area, the script code table, the script name table, the piece name
// table, then the script names and the piece names, each ended by a zero
// byte, with no padding: the layout of the shipped files.
std::vector<uint8_t> WriteCob(const CobModule& module);

// A file in that layout read back into a module; nullopt when its header
// and tables do not describe that layout.
std::optional<CobModule> ReadCob(const std::vector<uint8_t>& bytes);

}  // namespace quorvel::compiler

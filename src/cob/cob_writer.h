// The COB writer: a file value written back as bytes, through its parts.
// A file in the layout the shipped files have (the header, the code area, the
// tables one after the other, then the names, with nothing between) gives
// its own bytes back; any other layout is written in that one.
#pragma once

#include <cstdint>
#include <vector>

#include "cob/cob_file.h"

namespace quorvel {

// The parts as the file's tables give them: its code words, its scripts with
// their names and code table entries, its pieces, its static-variable count,
// word 5, and with ident 6 and code at byte 52 its sounds.
CobParts PartsOf(const CobFile& file);

// CobFile::LayOut(PartsOf(file)).
std::vector<uint8_t> WriteCob(const CobFile& file);

}  // namespace quorvel

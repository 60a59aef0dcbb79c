// The name tables that no file changes: explosion types, axes, unit values
// and effect types, each indexed directly by a number from the code. They
// are built once per process, on first use, and shared by every translation.
#pragma once

#include "cob/cob_file.h"

namespace quorvel {

struct FixedNameTables {
  TextTable explodeTypes;  // slots 0..16128, by explosion flag value
  TextTable axes;          // slots 0..2
  TextTable unitValues;    // slots 0..20, slot 0 empty
  TextTable sfxTypes;      // slots 0..259
};

const FixedNameTables& FixedTables();

}  // namespace quorvel

// The structured translation: BOS source with if, else and while blocks,
// expressions in infix with only the parentheses they need, and constants in
// the units of the statement they stand in, which a BOS compiler turns back
// into the code words of the file. It sits beside the line-by-line
// translation of translate/ and shares only the file's reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "decompiler/headers.h"
#include "decompiler/printer.h"

namespace quorvel::decompiler {

struct ScriptReport {
  std::string name;
  // Every word of the script's code is given back by a statement whose text
  // compiles to it; false where the text says in a comment what is missing.
  bool readable = true;
  // Some word of the script's own code, or after its RETURN where a jump of
  // it leads, is left out of the text: the script cannot round-trip.
  bool leavesOut = false;
  // What the game runs from its entry lies within its own words, from the
  // first to the closing RETURN: the round trip need follow no jump further.
  bool ownWordsOnly = false;
  int32_t first = 0, last = 0;  // the script's words: its first and its closing RETURN
  int32_t gap = 0;              // words after the RETURN before the next script, which belong to no script
};

struct StructuredText {
  std::vector<std::string> lines;
  std::vector<ScriptReport> scripts;  // in the order of the script table
  bool readable = true;               // every script readable, and every name usable in BOS
};

// The text in the given conventions; a dialect other than the compiler's
// default is written as its first line, "#pragma quorvel dialect ...", which
// the compiler reads, so that a plain compilation gives the code back.
// `headers`: the mod's own headers, whose names the text uses and includes.
StructuredText Decompile(const CobFile& file, const Conventions& conventions = {}, const ModHeaders& headers = {});

// The text as it is saved: each line followed by CR LF, bytes as they are,
// as the translation is saved.
std::string StructuredFileBytes(const StructuredText& text);

}  // namespace quorvel::decompiler

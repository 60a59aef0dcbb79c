// Structured text of files built by the COB assembler. Pieces 0 to 3 are
// base, turret, arm and door; static variables 0 and 1 exist.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "decompiler/decompiler.h"
#include "decompiler/structure.h"
#include "support/cob_assembler.h"

namespace quorvel::test {

inline std::vector<std::string> StructuredPieces() { return {"base", "turret", "arm", "door"}; }

// A listing that does not begin with its own "script" line is the script Main.
inline std::string WithScript(const std::string& listing) {
  return listing.find("script ") == std::string::npos ? "script Main\n" + listing : listing;
}

// The file of the bytes; a test of a file that is refused fails.
inline CobFile FileOf(const std::vector<uint8_t>& bytes) {
  CobRead read = CobFile::FromBytes(bytes);
  if (!read.file) throw std::runtime_error("refused: " + read.refusal.reason);
  return std::move(*read.file);
}

inline decompiler::StructuredText Structured(const std::vector<uint8_t>& bytes) {
  return decompiler::Decompile(FileOf(bytes));
}

inline decompiler::StructuredText Structured(const std::string& listing,
                                             std::vector<std::string> pieces = StructuredPieces(),
                                             int32_t statics = 2) {
  return Structured(BuildCob(WithScript(listing), std::move(pieces), statics));
}

// The lines from the first script's head on, joined by "\n".
inline std::string ScriptsText(const decompiler::StructuredText& text) {
  std::string out;
  bool on = false;
  for (const std::string& line : text.lines) {
    if (!on && !line.empty() && line.find("piece ") != 0 && line.find("static-var ") != 0 && line[0] != '/' &&
        line[0] != '#')
      on = true;
    if (on) out += line + "\n";
  }
  return out;
}

struct TextCase {
  const char* name;
  std::string listing;
  std::string text;      // the scripts, from the first head to the last brace
  bool readable = true;  // every word given back
  // The sound name table: a file with one is laid out in ident 6.
  std::vector<std::string> sounds = {};
};

inline void RunTextTable(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    CobPlan plan = PlanOf(WithScript(c.listing), StructuredPieces(), 2);
    if (!c.sounds.empty()) {
      plan.layout = Layout::Ident6;
      plan.sounds = c.sounds;
    }
    const decompiler::StructuredText text = Structured(BuildCob(plan));
    EXPECT_EQ(ScriptsText(text), c.text);
    EXPECT_EQ(text.readable, c.readable);
  }
}

}  // namespace quorvel::test

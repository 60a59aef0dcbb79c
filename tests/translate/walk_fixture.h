// Shared by the statement, expression and driver tables: builds a one-script
// file from a short listing, finds the word a case is about by its label, and
// runs one statement or expression step with the walk state the driver sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/cob_assembler.h"
#include "support/harness.h"
#include "translate/walk.h"

// The case tables name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {

inline constexpr const char* kTab = "\t";

// Byte offset of code-area word i.
inline int32_t Off(int32_t word) { return 44 + 4 * word; }

// Pieces 0 to 7 of every table file: piece n prints as slot n + 1.
inline const std::vector<std::string>& TablePieces() {
  static const std::vector<std::string> pieces = {"base", "turret", "arm", "door", "flare", "barrel", "sleeve", "pad"};
  return pieces;
}
inline constexpr int32_t kTableStatics = 8;  // Var_Static00 to Var_Static07

// The worked example of the walk: one script whose IF shows piece 2.
inline constexpr const char* kWorkedExampleListing = R"(
script Create
  CREATE_LOCAL
  push_local 0
  push_const 1
  EQUAL
  JUMP_IF_FALSE @end
  SHOW 2
@end:
  push_const 0
  RETURN
)";
inline std::vector<std::string> WorkedExamplePieces() { return {"base", "arm", "turret"}; }

// Code-area index of the word that follows the line "@W:" (or `label`:) of a
// listing: the listing up to that line is assembled with every label operand
// read as 0, so that forward references do not matter.
inline int32_t LabelIndex(const std::string& listing, const std::string& label = "@W") {
  std::istringstream in(listing);
  std::string line, prefix;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == label + ":") return static_cast<int32_t>(Assemble(prefix).words.size());
    if (!first.empty() && first.front() == '@') continue;  // other label lines
    std::istringstream all(line);
    std::string out;
    for (std::string w; all >> w;) out += (w.front() == '@' ? std::string("0") : w) + " ";
    prefix += out + "\n";
  }
  ADD_FAILURE() << "no label " << label << " in listing:\n" << listing;
  return 0;
}

// A listing of one script "Main" unless it names its own scripts; a RETURN
// is added at the end so that every script has one below its bound.
inline std::string ScriptListing(const std::string& listing) {
  const bool named = listing.find("script ") != std::string::npos;
  return (named ? "" : "script Main\n") + listing + "\n  push_const 0\n  RETURN\n";
}

// The state the driver has when it calls TranslateStatement for `word`.
struct WalkSetup {
  std::string indent = "\t\t";
  bool firstStep = false;               // FirstStepDone 0: the script's last RETURN
  std::optional<int32_t> branchCursor;  // as loaded when not given
};

inline void PrepareWalk(Walk& walk, int32_t word, const WalkSetup& setup) {
  walk.cursor = {Off(word), word};
  walk.indent = setup.indent;
  walk.firstStep = setup.firstStep;
  walk.argumentList.clear();
  walk.argumentCount = 0;
  if (setup.branchCursor) walk.branchCursor = *setup.branchCursor;
  walk.lines.clear();
}

// The walk over the file a session has loaded, into the session's lines.
struct SessionWalk : Walk {
  explicit SessionWalk(Session& s) : Walk(s.file(), s.lines) {}
};

inline std::string Show(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += "  [";
    for (char c : l) out += (c == '\t') ? std::string("\\t") : std::string(1, c);
    out += "]\n";
  }
  return out;
}

// One call of TranslateStatement at the word labelled @W, with what it must
// insert (top line first), where it must leave the walk (in words relative to
// @W) and what it must return (true: Translated or ClosedBlocks, false:
// PassOver).
struct StatementCase {
  std::string name;
  std::string listing;
  std::vector<std::string> lines;
  int32_t after = 0;  // WalkCursor and WordCounter afterwards, relative to @W
  bool result = true;
  WalkSetup setup = {};
  std::optional<int32_t> branchCursorAfter;
  std::optional<std::string> indentAfter;
  std::vector<std::string> pieces = TablePieces();
};

inline void RunStatementCase(const StatementCase& c) {
  SCOPED_TRACE("case: " + c.name);
  Session s;
  const std::string listing = ScriptListing(c.listing);
  s.Load(BuildCob(listing, c.pieces, kTableStatics));
  const int32_t w = LabelIndex(listing);
  SessionWalk walk(s);
  PrepareWalk(walk, w, c.setup);
  const Step step = TranslateStatement(walk);
  EXPECT_EQ(s.Lines(), c.lines) << "got:\n" << Show(s.Lines());
  EXPECT_EQ(step != Step::PassOver, c.result);
  EXPECT_EQ(walk.cursor.offset, Off(w + c.after)) << "cursor at word " << (walk.cursor.offset - 44) / 4 - w;
  EXPECT_EQ(walk.cursor.word, w + c.after);
  if (c.branchCursorAfter) {
    EXPECT_EQ(walk.branchCursor, *c.branchCursorAfter);
  }
  if (c.indentAfter) {
    EXPECT_EQ(walk.indent, *c.indentAfter);
  }
}

inline void RunStatementTable(const std::vector<StatementCase>& cases) {
  for (const StatementCase& c : cases) RunStatementCase(c);
}

}  // namespace quorvel::test

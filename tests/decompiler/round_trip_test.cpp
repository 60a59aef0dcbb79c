// The comparison of compiled code with the file's, and the summary line that
// --verify prints for it. The "compiled" side is assembled too.
#include "decompiler/round_trip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "decompiler/structured_open.h"
#include "structured_support.h"
#include "support/game_run.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {
namespace {

CobParts CompiledFrom(const std::string& listing) {
  const AssembledCode code = Assemble(listing);
  CobParts parts;
  parts.code = code.words;
  for (size_t k = 0; k < code.scriptNames.size(); ++k)
    parts.scripts.push_back({code.scriptNames[k], code.scriptStarts[k]});
  return parts;
}

constexpr const char* kTwoScripts =
    "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n"
    "script Other\npush_const 1\nRETURN\n";

TEST(RoundTripSummary, ScriptByScript) {
  const struct {
    const char* name;
    std::string file, compiled;
    const char* summary;
  } cases[] = {
      {"the same words", kTwoScripts, kTwoScripts, "2 of 2 scripts round-trip"},
      {"words between scripts move the jumps of the compiled code, which count from the script's start",
       "script Other\npush_const 1\nRETURN\nword 0x20202020\nword 0x00202920\n"
       "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n",
       "script Other\npush_const 1\nRETURN\n"
       "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n",
       "2 of 2 scripts round-trip; 2 words between scripts belong to no script"},
      {"a differing word, named when it is an opcode",
       "script Main\nCREATE_LOCAL\nRETURN\nscript Other\npush_const 1\nRETURN\n",
       "script Main\npush_const 0\nRETURN\nscript Other\npush_const 1\nRETURN\n",
       "1 of 2 scripts round-trip\n  Main: word 0 differs: 0x10022000 CREATE_LOCAL in the file, "
       "0x10021001 PUSH_CONSTANT compiled"},
      {"a jump to another place of the script",
       "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n",
       "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\npush_const 0\n@end:\nRETURN\n",
       "0 of 1 scripts round-trip\n  Main: word 3 differs: a jump to word 6 of the script in the file, to word 8 "
       "compiled"},
      {"compiled code that ends first, and compiled code that goes on",
       "script Main\nSHOW 0\npush_const 0\nRETURN\nscript Other\npush_const 1\nRETURN\n",
       "script Main\npush_const 0\nRETURN\nscript Other\npush_const 1\nRETURN\nSHOW 1\n",
       "0 of 2 scripts round-trip\n  Main: word 0 differs: 0x10005000 SHOW in the file, 0x10021001 PUSH_CONSTANT "
       "compiled\n  Other: the file's script ends at word 3, where the compiled one has 0x10005000 SHOW"},
      {"a compiled script shorter than the file's", "script Main\npush_const 1\nRETURN\n",
       "script Main\npush_const 1\n",
       "0 of 1 scripts round-trip\n  Main: the compiled script ends at word 2, where the file has 0x10065000 "
       "RETURN"},
      {"a script the compiled text does not have in its place", kTwoScripts,
       "script Main\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n",
       "1 of 2 scripts round-trip\n  Other: the compiled text has no script of that name in its place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CobFile file = FileOf(BuildCob(c.file, StructuredPieces(), 2));
    const decompiler::RoundTrip r =
        decompiler::CompareCompiled(file, decompiler::Decompile(file), CompiledFrom(c.compiled));
    EXPECT_EQ(decompiler::RoundTripSummary(r), c.summary);
    EXPECT_EQ(r.Complete(), r.Matching() == r.scripts.size());
  }
}

TEST(RoundTripSummary, CompileErrorsAndDialects) {
  decompiler::RoundTrip r;
  r.scripts.resize(3);
  r.dialect = "rounding";
  EXPECT_EQ(decompiler::RoundTripSummary(r), "3 of 3 scripts round-trip in the rounding dialect");
  EXPECT_TRUE(r.Complete());
  r.compileError = "unit.bos:3:5: error: expected ';' after statement";
  EXPECT_EQ(decompiler::RoundTripSummary(r),
            "the structured text does not compile: unit.bos:3:5: error: expected ';' after statement");
  EXPECT_FALSE(r.Complete());
}

// Small files through the compiler: the dialect named when the default does
// not give the code back, and the first differing word where no dialect does.
TEST(RoundTripVerify, ThroughTheCompiler) {
  const struct {
    const char* name;
    std::string listing;
    std::vector<std::string> pieces;
    const char* summary;
    std::vector<std::string> sounds = {};  // a file with sounds is of ident 6
  } cases[] = {
      {"blocks and a return of 0 the compiler adds",
       "script Main\npush_static 0\nJUMP_IF_FALSE @e\nSHOW 0\n@e:\npush_const 0\nRETURN\n"
       "script Other\npush_const 0\nRETURN\n",
       {"base"},
       "2 of 2 scripts round-trip"},
      {"return without a value as a new local, as the rounding dialect lays it out",
       "script Main\npush_static 0\nJUMP_IF_FALSE @e\nCREATE_LOCAL\nRETURN\n@e:\npush_const 0\nRETURN\n",
       {"base"},
       "1 of 1 scripts round-trip in the rounding dialect"},
      {"runs of && and of - grouped both ways",
       "script Main\npush_static 0\npush_static 0\nAND\npush_const 2\nAND\n"
       "push_static 0\npush_const 1\npush_const 2\nAND\nAND\nOR\n"
       "push_static 0\npush_const 1\nSUB\npush_const 2\npush_const 3\nSUB\nSUB\nAND\nPOP_STATIC 0\n"
       "push_const 0\nRETURN\n",
       {"base"},
       "1 of 1 scripts round-trip"},
      {"a piece named like a word of the statement it stands in",
       "script Main\npush_const 0\nMOVE_NOW 0 0\npush_const 0\npush_const 182\nSPIN 0 1\npush_const 0\nRETURN\n",
       {"now"},
       "1 of 1 scripts round-trip"},
      {"words no statement gives: the comment that says so, not the words that differ after it",
       "script Main\nSHOW 0\nJUMP 0\npush_const 0\nRETURN\n",
       {"base"},
       "0 of 1 scripts round-trip\n  Main: the text leaves words of the script out, as a comment in it says"},
      {"two sounds played from two scripts, the second script's first",
       "script Main\npush_const 1\nPLAY_SOUND 0\npush_static 0\nPLAY_SOUND 1\npush_const 0\nRETURN\n"
       "script Other\npush_const 4\nPLAY_SOUND 1\npush_const 0\nPLAY_SOUND 0\npush_const 0\nRETURN\n",
       {"base"},
       "2 of 2 scripts round-trip",
       {"Weapon1", "reload"}},
      {"a sound table in another order than the text plays them: those sounds are left out, the rest comes back",
       "script Main\npush_const 1\nPLAY_SOUND 1\npush_const 0\nRETURN\n"
       "script Other\npush_const 1\nPLAY_SOUND 0\npush_const 0\nRETURN\n",
       {"base"},
       "1 of 2 scripts round-trip\n  Main: the text leaves words of the script out, as a comment in it says",
       {"Weapon1", "reload"}},
      {"a sound out of the table",
       "script Main\npush_const 1\nPLAY_SOUND 2\npush_const 0\nRETURN\n",
       {"base"},
       "0 of 1 scripts round-trip\n  Main: the text leaves words of the script out, as a comment in it says",
       {"Weapon1", "reload"}},
      {"two scripts of one name, laid out both as shipped files hold them",
       "script Create\nSHOW 0\npush_const 0\nRETURN\nscript Create\nHIDE 0\npush_const 0\nRETURN\n"
       "script Killed\nCALL_SCRIPT 0 0\npush_const 0\nRETURN\n",
       {"base"},
       "3 of 3 scripts round-trip"},
      {"a call of the second of them, which a text can only name as the first",
       "script Create\nSHOW 0\npush_const 0\nRETURN\nscript Create\nHIDE 0\npush_const 0\nRETURN\n"
       "script Killed\nCALL_SCRIPT 1 0\npush_const 0\nRETURN\n",
       {"base"},
       "2 of 3 scripts round-trip\n  Killed: word 1 differs: 0x00000001 in the file, 0x00000000 compiled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CobPlan plan = PlanOf(c.listing, c.pieces, 1);
    if (!c.sounds.empty()) {
      plan.layout = Layout::Ident6;
      plan.sounds = c.sounds;
    }
    const CobFile file = FileOf(BuildCob(plan));
    EXPECT_EQ(decompiler::OpenStructured(file).summary, c.summary);
  }

  // The compiled text has the file's sound table.
  {
    const auto& twoSounds = cases[5];  // two sounds played from two scripts
    CobPlan plan = PlanOf(twoSounds.listing, twoSounds.pieces, 1);
    plan.layout = Layout::Ident6;
    plan.sounds = twoSounds.sounds;
    const CobFile file = FileOf(BuildCob(plan));
    const decompiler::RoundTrip r = decompiler::VerifyRoundTrip(file, decompiler::Decompile(file));
    EXPECT_EQ(r.compiled.ident, 6);
    EXPECT_EQ(r.compiled.sounds, plan.sounds);
  }

  // A piece name BOS cannot read: the text does not compile.
  const CobFile file = FileOf(BuildCob("script Main\nSHOW 0\npush_const 0\nRETURN\n", {"my-arm"}));
  const decompiler::RoundTrip r = decompiler::VerifyRoundTrip(file, decompiler::Decompile(file));
  EXPECT_FALSE(r.Complete());
  EXPECT_EQ(r.Matching(), 0u);
  EXPECT_EQ(decompiler::RoundTripSummary(r).rfind("the structured text does not compile: line ", 0), 0u)
      << decompiler::RoundTripSummary(r);
}

// The text names the settings it needs in a line the compiler reads, and
// writes constants in the units it is asked for; a plain compilation of it
// gives the code back.
TEST(RoundTripVerify, TheTextCarriesItsConventions) {
  constexpr const char* kMove =
      "script Main\npush_const 0\npush_const 2031616\nMOVE 0 0\npush_static 0\npush_const 3\nMOD\nPOP_STATIC 0\n"
      "push_const 0\nRETURN\n";
  const struct {
    const char* name;
    std::string listing;
    std::optional<std::string> dialect;  // --dialect
    const char* first;                   // the text's first line
    std::vector<std::string> lines;      // lines it holds
    const char* summary;
  } cases[] = {
      {"the default: no pragma, constants in the default unit, % for the remainder",
       kMove,
       std::nullopt,
       "piece base;",
       {"\tmove base to x-axis [12.4] speed [0];", "\tstatic0 = static0 % 3;"},
       "1 of 1 scripts round-trip"},
      {"constants in the units of the dialect asked for",
       kMove,
       "linear=65536",
       "#pragma quorvel dialect truncating-65536",
       {"\tmove base to x-axis [31] speed [0];"},
       "1 of 1 scripts round-trip in the truncating-65536 dialect"},
      {"return; as a new local: the text names the dialect that lays it out so",
       "script Main\npush_static 0\nJUMP_IF_FALSE @e\nCREATE_LOCAL\nRETURN\n@e:\npush_const 0\nRETURN\n",
       std::nullopt,
       "#pragma quorvel dialect rounding",
       {"\t\treturn;"},
       "1 of 1 scripts round-trip in the rounding dialect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CobFile file = FileOf(BuildCob(c.listing, {"base"}, 1));
    decompiler::StructuredOptions options;
    if (c.dialect) options.dialect = compiler::ParseDialect(*c.dialect).Optional();
    const decompiler::StructuredResult r = decompiler::OpenStructured(file, options);
    ASSERT_FALSE(r.text.lines.empty());
    EXPECT_EQ(r.text.lines.front(), c.first);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(r.text.lines.begin(), r.text.lines.end(), line), r.text.lines.end()) << ScriptsText(r.text);
    EXPECT_EQ(r.summary, c.summary);
  }
}

// A round trip never claims a script whose code the game runs but the text
// leaves out, wherever those words lie.
TEST(RoundTripVerify, NoSuccessForWordsTheTextLeavesOut) {
  // The table reads Create at word 0, Killed at 13 and Activate at 6: the
  // code lies in another order than the entries. The assembler names the
  // scripts in the table's order, its labels stand for the code's places.
  CobPlan outOfOrder = PlanOf(
      "script Create\n push_const 100\n SLEEP\n push_const 0\n RETURN\n"
      "script Killed\n push_const 1\n EXPLODE 0\n push_const 0\n RETURN\n"
      "script Activate\n push_const 200\n SLEEP\n push_const 0\n RETURN\n",
      {"base"});
  outOfOrder.scriptCodeTable = std::vector<int32_t>{0, 13, 6};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* written;  // what --structured says
    const char* summary;  // what --verify says
    const char* text;     // a line the text must hold
  } cases[] = {
      {"scripts laid out in another order than their entries keep their own code", BuildCob(outOfOrder),
       "3 of 3 scripts written as statements; 3 of 3 scripts round-trip", "3 of 3 scripts round-trip", "\tsleep 200;"},
      {"a last script whose RETURN word is damaged",
       BuildCob("script Create\n push_const 100\n SLEEP\n push_const 0\n RETURN\n"
                "script Killed\n push_const 200\n SLEEP\n push_const 0\n word 0x10065001\n",
                {"base"}),
       "1 of 2 scripts written as statements; 1 of 2 scripts round-trip; the text says in comments what it leaves "
       "out",
       "1 of 2 scripts round-trip\n  Killed: the text leaves words of the script out, as a comment in it says",
       "\t// Words 6 to 11 of the code are not given back: the script has no RETURN word of its own below the next "
       "script."},
      {"a jump to the words between its RETURN and the next script",
       BuildCob("script Create\n push_static 0\n JUMP_IF_FALSE @after\n push_const 0\n RETURN\n"
                "@after:\n push_const 500\n SLEEP\n"
                "script Killed\n push_const 0\n RETURN\n",
                {"base"}, 1),
       "1 of 2 scripts written as statements; 1 of 2 scripts round-trip; the text says in comments what it leaves "
       "out",
       "1 of 2 scripts round-trip\n  Create: the text leaves words of the script out, as a comment in it says",
       "\t// Words 7 to 9 of the code are not given back: a jump of the script reaches these words after its "
       "RETURN word."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CobFile file = FileOf(c.bytes);
    const decompiler::StructuredResult r = decompiler::OpenStructured(file);
    EXPECT_EQ(r.WrittenLine(), c.written);
    EXPECT_EQ(r.summary, c.summary);
    const auto comment = std::find(r.text.lines.begin(), r.text.lines.end(), c.text);
    ASSERT_NE(comment, r.text.lines.end()) << ScriptsText(r.text);
    // Above a comment of words left out, the line that makes the compiler
    // say so too.
    if (std::string(c.text).rfind("\t//", 0) == 0) {
      EXPECT_EQ(comment[-1].rfind("\t#pragma quorvel incomplete ", 0), 0u) << comment[-1];
    }
    EXPECT_EQ(r.StatusLine(), "STRUCTURED: " + std::string(c.summary).substr(0, std::string(c.summary).find('\n')));
  }
}

// The game loads the header's count of code words, however far the tables
// say the last script runs: a script that runs past them does not come back,
// since its compiled code goes on where the game's ends.
TEST(RoundTripVerify, NoSuccessForCodeTheGameDoesNotLoad) {
  constexpr const char* kListing =
      "script Create\n push_const 100\n SLEEP\n push_const 0\n RETURN\n"
      "script Killed\n push_const 200\n SLEEP\n push_const 0\n RETURN\n";
  const struct {
    const char* name;
    int32_t codeLength;
    const char* summary;
  } cases[] = {
      {"all the code loaded", 12, "2 of 2 scripts round-trip"},
      {"the last script cut by the header's count", 9,
       "1 of 2 scripts round-trip\n  Killed: the game loads no more of the file's code from word 3 of the script, "
       "where the compiled one has 0x10021001 PUSH_CONSTANT"},
      {"a script wholly past the loaded code, and an operand cut off", 4,
       "0 of 2 scripts round-trip\n  Create: the game loads no more of the file's code from word 4 of the script, "
       "where the compiled one has 0x00000000\n  Killed: the game loads no more of the file's code from word 0 of "
       "the script, where the compiled one has 0x10021001 PUSH_CONSTANT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CobPlan plan = PlanOf(kListing, {"base"});
    plan.codeLength = c.codeLength;
    const CobFile file = FileOf(BuildCob(plan));
    EXPECT_EQ(decompiler::OpenStructured(file).summary, c.summary);
  }
}

// The round trip follows what the game runs from each entry, in the file and
// in the compiled text: the same words from a script's first to its RETURN
// are not enough where a jump leads past them or an entry lies elsewhere.
// Each file is checked from the other side too, with the code followed as
// the game follows it, so that the two checks cannot disagree.
TEST(RoundTripVerify, NoSuccessWhereTheGameRunsOtherCode) {
  // if (static0) { return 1; } with its jump just past the RETURN, where the
  // compiled text's code ends.
  constexpr const char* kPastReturn =
      "script Main\n push_static 0\n JUMP_IF_FALSE @past\n push_const 1\n RETURN\n@past:\n";
  CobPlan loadsMore = PlanOf(kPastReturn, {"base"}, 1);
  loadsMore.codeLength = 8;  // one word more: the script code table's first
  // The assembler names the table's entries in the listing's order.
  CobPlan emptyAtEnd = PlanOf(
      "script C\n push_const 0\n RETURN\n"
      "script A\n SHOW 0\n push_const 0\n RETURN\n"
      "script B\n",
      {"base"});
  emptyAtEnd.scriptCodeTable = std::vector<int32_t>{0, 8, 3};  // C, A at the end of the code, B
  CobPlan sharedEntry = PlanOf(
      "script X\n push_const 0\n RETURN\nscript A\n SHOW 0\n push_const 0\n RETURN\n"
      "script Y\n push_const 1\n RETURN\nscript B\n",
      {"base"});
  sharedEntry.scriptCodeTable = std::vector<int32_t>{0, 3, 8, 3};  // B starts where A does
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* summary;
  } cases[] = {
      {"a jump past the RETURN, where the game loads more code than the compiled text has", BuildCob(loadsMore),
       "0 of 1 scripts round-trip\n  Main: the compiled script ends at word 7, where the file has 0x00000000"},
      {"the same jump where the game's code ends too", BuildCob(kPastReturn, {"base"}, 1), "1 of 1 scripts round-trip"},
      {"an empty script whose entry is the end of the code, before another in the table", BuildCob(emptyAtEnd),
       "2 of 3 scripts round-trip\n  A: the text leaves words of the script out, as a comment in it says"},
      {"two scripts of one entry", BuildCob(sharedEntry), "4 of 4 scripts round-trip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CobFile file = FileOf(c.bytes);
    const decompiler::StructuredResult r = decompiler::OpenStructured(file);
    EXPECT_EQ(r.summary, c.summary) << ScriptsText(r.text);
    EXPECT_EQ(r.roundTrip->Complete(), RunsAlike(file, r.roundTrip->compiled));
  }
}

}  // namespace
}  // namespace quorvel::test

/*
 * Assembles small COB files from text listings, opens them through the session and compares the
 * bytes that would be saved with the expected script text. Most rows hold a script that the
 * post-processing recognises and replaces with an #INCLUDE line, along with any #DEFINE lines it
 * needs. The scripts around it show what has to survive. A row's name is more than a label: for
 * the RockUnit rows it also carries the expected script length.
 */
#include <gtest/gtest.h>

#include "post_support.h"
#include "support/cob_assembler.h"

namespace quorvel::test {
namespace {

struct EndToEndCase {
  const char* name;
  // Assembler text for BuildCob. Scripts are numbered from 0 in the order written, so START_SCRIPT
  // 3 1 starts the fourth script with one argument; inserting a script means renumbering these
  // operands.
  std::string listing;
  // Listing operands index this list: in the SmokeUnit row, EMIT_SFX 1 means "turret".
  Lines pieces;
  // Number of static variables the file declares; it must cover the highest index used by a
  // POP_STATIC or push_static. With 0 no static-var line is expected.
  int32_t statics;
  Lines expected;  // after the banner and the blank line
};

void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }

class PostEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

// Turns lines into C++ string literals, one per row and indented, so the actual output of a
// failing case can be pasted into the table. Tabs, quotes and backslashes are escaped; other
// characters pass through unchanged.
std::string Literal(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += "      \"";
    for (char ch : line) {
      if (ch == '\t')
        out += "\\t";
      else if (ch == '"')
        out += "\\\"";
      else if (ch == '\\')
        out += "\\\\";
      else
        out += ch;
    }
    out += "\",\n";
  }
  return out;
}

TEST_P(PostEndToEnd, SavedBytes) {
  const EndToEndCase& c = GetParam();
  Session s;
  // Stops here if the translation fails, since the later checks would then compare meaningless
  // text.
  ASSERT_EQ(s.Open(BuildCob(c.listing, c.pieces, c.statics)).outcome, OpenOutcome::Translated);
  // The banner names the opened file, whose directory belongs to the session, so this part cannot
  // be written into the table.
  Lines expected = {"// " + s.dir.path() + "/unit.cob" + " DECIPHERED BY QUORVEL Ver 3.1 " + kAuthorCredit, " "};
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  LineList expectedList(expected.begin(), expected.end());
  // Both sides go through BosFileBytes, so this compares content and line order; a change to the
  // line ending itself would alter both alike. The literal "\r\n" is checked in PostCleanup
  // instead.
  EXPECT_EQ(BosFileBytes(s.lines), BosFileBytes(expectedList)) << Literal(Body(s));
  EXPECT_EQ(s.recorder.statuses.back(), "UNSCRIPT COMPLETED");
  const std::string name = c.name;
  if (name.starts_with("RockUnit")) {
    // Skips the 8 letters of "RockUnit" and reads the rest as the length, so RockUnit348 expects
    // 348. A row whose name starts this way needs digits next, or std::stoi throws.
    EXPECT_EQ(s.translation().rockUnitLength, std::stoi(name.substr(8)));
  }
}

// RockUnit's standard script is 360 bytes long; the turns and waits after
// the first four lines only bring it to a chosen length.
std::string RockUnitListing(int extraTurns, int extraWaits) {
  // The speed is pushed before the angle. A speed of 9100 prints as <50.00> and 3640 as <20.00>,
  // 182 units to a degree; axis 0 is x and axis 2 is z.
  std::string listing = R"(
script Create
  push_const 0
  RETURN
script RockUnit
  CREATE_LOCAL
  CREATE_LOCAL
  push_const 9100
  push_local 0
  TURN 0 0
  push_const 9100
  push_local 1
  TURN 0 2
  WAIT_FOR_TURN 0 2
  WAIT_FOR_TURN 0 0
)";
  for (int k = 0; k < extraTurns; ++k) listing += "  push_const 3640\n  push_const 0\n  TURN 0 2\n";
  // One wait adds 12 bytes, which is the whole difference between the rows of 348 and 360.
  for (int k = 0; k < extraWaits; ++k) listing += "  WAIT_FOR_TURN 0 0\n";
  // The return comes after the padding so that the added instructions stay inside the script. A
  // closing return of 0 prints no line, while Go's return of 1 in the RequestState row prints
  // RETURN ( TRUE ).
  return listing + "  push_const 0\n  RETURN\n";
}

// A replaced script loses its body, but calls to it stay, as with START-SCRIPT SmokeUnit().
// SmokeUnit's pieces 0 and 1 become SMOKEPIECE1 and SMOKEPIECE2. InitState goes without an
// include, and Var_Static00, used nowhere else, goes with it, while Var_Static01 stays because
// Activate uses it. OpenYard and CloseYard together become one include. The two RockUnit rows
// differ by a single wait: at 348 bytes the script becomes an include, at 360 it is written out.
const EndToEndCase kCases[] = {
    {"SmokeUnit",
     R"(
script Create
  START_SCRIPT 1 0
  push_const 0
  RETURN
script SmokeUnit
  CREATE_LOCAL
  CREATE_LOCAL
@loop:
  push_const 1
  JUMP_IF_FALSE @done
  push_const 4
  GET_UNIT_VALUE
  POP_LOCAL 0
  push_local 0
  push_const 66
  LESS
  JUMP_IF_FALSE @healthy
  push_const 258
  EMIT_SFX 0
  push_const 257
  EMIT_SFX 1
@healthy:
  push_const 250
  SLEEP
  JUMP @loop
@done:
  push_const 0
  RETURN
)",
     {"base", "turret"},
     0,
     {
         "piece base ,turret ;",
         "#DEFINE SMOKEPIECE1\tbase",
         "#DEFINE SMOKEPIECE2\tturret",
         "Create()",
         "\t{",
         "\t\tSTART-SCRIPT SmokeUnit();",
         "\t}",
         "#INCLUDE \"smokeunit.h\"",
         "#INCLUDE \"exptype.h\"",
     }},
    {"InitState",
     R"(
script Create
  CALL_SCRIPT 1 0
  push_const 0
  RETURN
script InitState
  push_const 1
  POP_STATIC 0
  push_const 0
  POP_STATIC 1
  push_const 0
  RETURN
script Activate
  push_const 1
  POP_STATIC 1
  push_static 1
  SLEEP
  push_static 1
  push_const 0
  TURN 0 1
  push_const 0
  RETURN
)",
     {"base"},
     2,
     {
         "piece base ;",
         "static-var Var_Static01 ;",
         "\t",
         "Create()",
         "\t{",
         "\t\tCALL-SCRIPT InitState();",
         "\t}",
         "Activate()",
         "\t{",
         "\t\tVar_Static01 = 1;",
         "\t\tSLEEP Var_Static01;",
         "\t\tTURN base to y-axis <0> SPEED Var_Static01;",
         "\t}",
     }},
    // The state variables leave the declaration with the script, three blanks
    // stay before its ";", and Go's static becomes running_0.
    {"RequestState",
     R"(
script Create
  push_const 0
  POP_STATIC 0
  push_const 0
  RETURN
script Activate
  push_const 0
  START_SCRIPT 3 1
  push_const 0
  RETURN
script Deactivate
  push_const 1
  START_SCRIPT 3 1
  push_const 0
  RETURN
script RequestState
  CREATE_LOCAL
  CREATE_LOCAL
  push_static 2
  JUMP_IF_FALSE @go
  push_local 0
  POP_STATIC 1
  push_const 0
  RETURN
@go:
  push_const 1
  POP_STATIC 2
  push_static 1
  POP_LOCAL 1
  push_local 0
  POP_STATIC 1
@loop:
  push_static 1
  push_local 1
  NOT_EQUAL
  JUMP_IF_FALSE @done
  push_static 1
  push_const 0
  EQUAL
  JUMP_IF_FALSE @notgo
  CALL_SCRIPT 4 0
  push_const 0
  POP_LOCAL 1
@notgo:
  push_static 1
  push_const 1
  EQUAL
  JUMP_IF_FALSE @notstop
  CALL_SCRIPT 5 0
  push_const 1
  POP_LOCAL 1
@notstop:
  JUMP @loop
@done:
  push_const 0
  POP_STATIC 2
  push_const 0
  RETURN
script Go
  push_static 0
  SLEEP
  push_const 1
  RETURN
script Stop
  push_static 0
  SLEEP
  push_const 0
  RETURN
)",
     {"base"},
     3,
     {
         "piece base ;",
         "static-var running_0   ;",
         "\t",
         "#INCLUDE \"StateChg.h\"",
         "Create()",
         "\t{",
         "\t\trunning_0 = 0;",
         "\t}",
         "Activate()",
         "\t{",
         "\t\tSTART-SCRIPT RequestState( ACTIVE );",
         "\t}",
         "Deactivate()",
         "\t{",
         "\t\tSTART-SCRIPT RequestState( INACTIVE );",
         "\t}",
         "#DEFINE ACTIVATECMD CALL-SCRIPT Go();",
         "#DEFINE DEACTIVATECMD CALL-SCRIPT Stop();",
         "#INCLUDE \"StateChg.h\"",
         "Go()",
         "\t{",
         "\t\tSLEEP running_0;",
         "\t\tRETURN ( TRUE );",
         "\t}",
         "Stop()",
         "\t{",
         "\t\tSLEEP running_0;",
         "\t}",
     }},
    // The SET line of Activate brings the explosion-type include.
    {"Yard",
     R"(
script Activate
  push_const 5
  push_const 1
  SET
  START_SCRIPT 1 0
  push_const 0
  RETURN
script OpenYard
  push_const 18
  push_const 1
  SET
  push_const 19
  push_const 0
  SET
  push_const 0
  RETURN
script CloseYard
  push_const 18
  push_const 0
  SET
  push_const 0
  RETURN
script Deactivate
  START_SCRIPT 2 0
  push_const 0
  RETURN
)",
     {"pad"},
     0,
     {
         "piece pad ;",
         "#INCLUDE \"exptype.h\"",
         "Activate()",
         "\t{",
         "\t\tSET INBUILDSTANCE TO TRUE ;",
         "\t\tSTART-SCRIPT OpenYard();",
         "\t}",
         "#INCLUDE \"Yard.h\"",
         "Deactivate()",
         "\t{",
         "\t\tSTART-SCRIPT CloseYard();",
         "\t}",
     }},
    {"HitByWeapon",
     R"(
script Create
  push_const 0
  RETURN
script HitByWeapon
  CREATE_LOCAL
  CREATE_LOCAL
  push_const 19110
  push_local 1
  TURN 0 2
  push_const 19110
  push_local 0
  TURN 0 0
  WAIT_FOR_TURN 0 2
  WAIT_FOR_TURN 0 0
  push_const 5460
  push_const 0
  TURN 0 2
  push_const 5460
  push_const 0
  TURN 0 0
  push_const 0
  RETURN
script Killed
  CREATE_LOCAL
  CREATE_LOCAL
  push_const 1
  POP_LOCAL 1
  push_const 0
  RETURN
)",
     {"base"},
     0,
     {
         "piece base ;",
         "Create()",
         "\t{",
         "\t}",
         "#INCLUDE \"Hitweap.h\"",
         "Killed(severity,corpsetype)",
         "\t{",
         "\t\tcorpsetype = 1 ;",
         "\t}",
     }},
    {"RockUnit360",
     RockUnitListing(9, 1),
     {"base"},
     0,
     {
         "piece base ;",
         "Create()",
         "\t{",
         "\t}",
         "RockUnit(anglex,anglez)",
         "\t{",
         "\t\tTURN base to x-axis anglex SPEED <50.00>;",
         "\t\tTURN base to z-axis anglez SPEED <50.00>;",
         "\t\tWAIT-FOR-TURN base around z-axis;",
         "\t\tWAIT-FOR-TURN base around x-axis;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tTURN base to z-axis <0> SPEED <20.00>;",
         "\t\tWAIT-FOR-TURN base around x-axis;",
         "\t}",
     }},
    {"RockUnit348",
     RockUnitListing(9, 0),
     {"base"},
     0,
     {
         "piece base ;",
         "Create()",
         "\t{",
         "\t}",
         "#INCLUDE \"Rockunit.h\"",
     }},
};

// The row name becomes the end of the test name, as in Fixtures/PostEndToEnd.SavedBytes/Yard, so
// it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, PostEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndToEndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test

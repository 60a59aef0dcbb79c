/*
 * Checks how static variables get readable names from the well-known scripts that use them. Two
 * tests follow MotionControl closely, comparing both the final text and the marks that the pass
 * sets for the statics it finds. A table then runs small texts for the other scripts through the
 * complete post-processing. A static named because of one script is renamed in the whole text, so
 * later steps see only the names that are still free.
 */
#include <gtest/gtest.h>

#include "post/passes.h"
#include "post_support.h"

namespace quorvel::test {
namespace {

// The statics the MOTIONCONTROL step marks in the script at line `head`
// (the steps before it change none of them in these texts).
std::vector<bool> Marks(const Lines& lines, size_t head) {
  // The search starts at the given head and covers that script alone: uses in the declarations
  // above or in later scripts set no mark.
  return post::MarkStatics(LineList(lines.begin(), lines.end()), head);
}

// Names go by the number of the static, not by its place in the script: Var_Static03 appears
// first, yet 01 becomes bMoving and 03 becomes bAiming. Create uses 03 as well and receives the
// new name there. Assignments of 1 and 0 to the named statics turn into TRUE and FALSE.
TEST(PostStaticNaming, MotionControlNamesItsStaticsInNumberOrder) {
  Session s;
  const Lines input = {"static-var Var_Static00 ,Var_Static01 ,Var_Static02 ,Var_Static03 ;",
                       "\t",
                       "MotionControl(var00,var01,var02)",
                       "\t{",
                       "\t\tvar00 = Var_Static03 ;",
                       "\t\tVar_Static01 = 1;",
                       "\t\tVar_Static01 = 0;",
                       "\t}",
                       "Create()",
                       "\t{",
                       "\t\tVar_Static03 = 0;",
                       "\t\tVar_Static00 = 1;",
                       "\t}"};
  RunPost(s, input, 2);
  // Var_Static00 is set once and Var_Static02 never used: both go.
  EXPECT_EQ(Body(s), (Lines{"static-var bMoving  ,bAiming ;", "\t", "MotionControl(moving,aiming,just_moved)", "\t{",
                            "\t\tmoving = bAiming ;", "\t\tbMoving = TRUE;", "\t\tbMoving = FALSE;", "\t}", "Create()",
                            "\t{", "\t\tbAiming = FALSE;", "\t}"}));
  // One mark for each number from 0 to 50. Var_Static00 is unmarked because only Create uses it,
  // and Var_Static02 because only the declaration holds it.
  std::vector<bool> marks(51);
  marks[1] = marks[3] = true;
  EXPECT_EQ(Marks(input, 2), marks);
  EXPECT_EQ(s.recorder.statuses.back(), "UNSCRIPT COMPLETED");
}

// The marked numbers 2, 3, 4, 5, 7 and 9 receive bMoving, bAiming, bCanaim, bHover, baction_4 and
// baction_5 in turn, so the number in baction is the position among the marked statics, counted
// from 0. Passed over are 0A, which is no number, 51, which lies beyond the last mark, and a name
// cut off after one digit. Upper case is accepted, as VAR_STATIC03 shows.
TEST(PostStaticNaming, MotionControlPassesOverNamesItCannotNumber) {
  Session s;
  const Lines input = {"MotionControl()",
                       "\t{",
                       "\t\tVar_Static07 = Var_Static05 + Var_Static0A;",
                       "\t\tVar_Static02 = Var_Static51;",
                       "\t\tVar_Static04 = Var_Static09;",
                       "\t\tcanaim = VAR_STATIC03 + Var_Static0",
                       "\t}"};
  RunPost(s, input, 0);
  EXPECT_EQ(Body(s),
            (Lines{"MotionControl()", "\t{", "\t\tbaction_4 = bHover + Var_Static0A;", "\t\tbMoving = Var_Static51;",
                   "\t\tbCanaim = baction_5;", "\t\tcanaim = bAiming + Var_Static0", "\t}"}));
  std::vector<bool> marks(51);
  marks[2] = marks[3] = marks[4] = marks[5] = marks[7] = marks[9] = true;
  EXPECT_EQ(Marks(input, 0), marks);
}

// One script text with its result. The name becomes part of the test's name, so it must be unique
// and may hold only letters, digits and underscores.
struct StaticCase {
  const char* name;
  Lines lines;
  Lines expected;
};
// GoogleTest finds this function through the type's namespace and prints the name in its messages
// instead of the raw bytes of the structure.
void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }

class PostStaticNamingTable : public ::testing::TestWithParam<StaticCase> {};

TEST_P(PostStaticNamingTable, NamesTheStaticsOfWellKnownScripts) {
  // No declaration lines are passed, and none of the texts has a static-var line. A static
  // assigned only once, such as Var_Static01 in the second row, therefore keeps its line here,
  // unlike Var_Static00 in the first test.
  EXPECT_EQ(PostBody(GetParam().lines, 0), GetParam().expected);
}

// The scripts differ in how far they count. SetSFXoccupy and Fire number on across scripts with
// the same beginning, while RestoreAfterDelay looks only at the first SLEEP of the first script,
// so a literal <100> there means no name at all. Boom has four names and leaves the fifth static
// alone. QueryNano takes its static before the general Query step, which is why the other one
// becomes gun_0. In the cut-short row "Var_Static0" is itself the search text, so "Var_Static05"
// turns into "fire_05".
const StaticCase kStaticCases[] = {
    {"SetSfxOccupyCountsAcrossScripts",
     {"SetSFXoccupy(var00)", "\t{", "\t\tVar_Static04 = var00;", "\t}", "setsfxoccupy2()", "\t{",
      "\t\tVar_Static05 = 1;", "\t}"},
     {"SetSFXoccupy(level)", "\t{", "\t\tbLevel_0 = level;", "\t}", "setsfxoccupy2()", "\t{", "\t\tbLevel_1 = 1;",
      "\t}"}},
    {"RestoreAfterDelayTakesOnlyTheFirstSleep",
     {"RestoreAfterDelay()", "\t{", "\t\tVar_Static01 = 1;", "\t\tSLEEP <100>;", "\t\tSLEEP Var_Static00;", "\t}"},
     {"RestoreAfterDelay()", "\t{", "\t\tVar_Static01 = 1;", "\t\tSLEEP <100>;", "\t\tSLEEP Var_Static00;", "\t}"}},
    {"RestoreAfterDelayFirstScriptOnly",
     {"RestoreAfterDelay()", "\t{", "\t\tSLEEP Var_Static00;", "\t}", "RestoreAfterDelay2()", "\t{",
      "\t\tSLEEP Var_Static01;", "\t}"},
     {"RestoreAfterDelay()", "\t{", "\t\tSLEEP restore_delay;", "\t}", "RestoreAfterDelay2()", "\t{",
      "\t\tSLEEP Var_Static01;", "\t}"}},
    {"DemoNamesTheViewerFlagWithTrueAndFalse",
     {"Demo()", "\t{", "\t\tIF (Var_Static02 == 1 )", "\t\tVar_Static01 = 1;", "\t\tVar_Static01 = 0;", "\t}"},
     {"Demo()", "\t{", "\t\tIF (Var_Static02 == 1 )", "\t\tunitviewer = TRUE;", "\t\tunitviewer = FALSE;", "\t}"}},
    {"DemoWithoutStaticMakesNoFlagReplacement",
     {"Demo()", "\t{", "\t\tunitviewer = 1;", "\t}"},
     {"Demo()", "\t{", "\t\tunitviewer = 1;", "\t}"}},
    {"QueryWithoutStaticDirectlyFollowedByOneWithIt",
     {"QueryPrimary()", "\t{", "\t}", "QuerySecondary()", "\t{", "\t\tVar_Static00 = 1;", "\t}"},
     {"QueryPrimary()", "\t{", "\t}", "QuerySecondary()", "\t{", "\t\tgun_0 = 1;", "\t}"}},
    {"QueryNanoGetsSprayThenGun",
     {"QueryNanoPiece()", "\t{", "\t\tVar_Static01 = Var_Static02;", "\t}"},
     {"QueryNanoPiece()", "\t{", "\t\tspray_0 = gun_0;", "\t}"}},
    {"RestorePosition",
     {"RestorePosition()", "\t{", "\t\tVar_Static00 = 0;", "\t}"},
     {"RestorePosition()", "\t{", "\t\taimtype_0 = 0;", "\t}"}},
    {"StartBuildingHeadingThenLocals",
     {"StartBuilding(var00,var01)", "\t{", "\t\tTURN base to y-axis var00 SPEED <160.00>;", "\t\tVar_Static03 = var00;",
      "\t}"},
     {"StartBuilding(heading,pitch)", "\t{", "\t\tTURN base to y-axis heading SPEED <160.00>;",
      "\t\tbuildheading = heading;", "\t}"}},
    {"BoomNamesFourAndCountsTheFifth",
     {"Boom()", "\t{", "\t\tVar_Static00 = 1;", "\t\tVar_Static01 = Var_Static00;", "\t\tHIDE base;",
      "\t\tVar_Static02 = 1;", "\t\tVar_Static03 = 1;", "\t\tVar_Static04 = 1;", "\t}", "Boom2()", "\t{",
      "\t\tVar_Static05 = 1;", "\t}"},
     {"Boom()", "\t{", "\t\tboom_len = 1;", "\t\tboom_heading = boom_len;", "\t\tHIDE base;", "\t\tboom_pitch = 1;",
      "\t\tboom_ok = 1;", "\t\tVar_Static04 = 1;", "\t}", "Boom2()", "\t{", "\t\tVar_Static05 = 1;", "\t}"}},
    {"FireCountsInFileOrder",
     {"FirePrimary()", "\t{", "\t\tVar_Static01 = 1;", "\t}", "FireSecondary()", "\t{",
      "\t\tVar_Static00 = Var_Static01;", "\t}"},
     {"FirePrimary()", "\t{", "\t\tfire_0 = 1;", "\t}", "FireSecondary()", "\t{", "\t\tfire_1 = fire_0;", "\t}"}},
    {"MoveRateGivesBothScriptsTheSameName",
     {"MoveRate0()", "\t{", "\t\tVar_Static00 = 1;", "\t}", "MoveRate1()", "\t{", "\t\tVar_Static01 = 2;", "\t}"},
     {"MoveRate0()", "\t{", "\t\tmoverate = 1;", "\t}", "MoveRate1()", "\t{", "\t\tmoverate = 2;", "\t}"}},
    {"SetSpeedAndSetDirection",
     {"SetSpeed(var00)", "\t{", "\t\tVar_Static00 = var00 / 182 ;", "\t}", "SetDirection(var00)", "\t{",
      "\t\tVar_Static01 = var00;", "\t}"},
     {"SetSpeed(the_speed)", "\t{", "\t\tspinspeed = the_speed / 182 ;", "\t}", "SetDirection(dir)", "\t{",
      "\t\tlastdir = dir;", "\t}"}},
    {"GoAccelerationThenRunningAndStopDeceleration",
     {"Go()", "\t{", "\t\tVar_Static02 = 1;", "\t\tSPIN base around y-axis SPEED Var_Static03 accelerate Var_Static01;",
      "\t}", "Stop()", "\t{", "\t\tSTOP-SPIN base around y-axis DECELERATE Var_Static04;", "\t}"},
     {"Go()", "\t{", "\t\trunning_0 = 1;", "\t\tSPIN base around y-axis SPEED Var_Static03 accelerate spinacc;", "\t}",
      "Stop()", "\t{", "\t\tSTOP-SPIN base around y-axis DECELERATE spindec;", "\t}"}},
    {"AimOpenedAndClosedFlags",
     {"AimPrimary()", "\t{", "\t\tIF (bCanaim || Var_Static00 )", "\t\tIF (Var_Static01 )", "\t}"},
     {"AimPrimary()", "\t{", "\t\tIF (bCanaim || bOpened )", "\t\tIF (bClosed )", "\t}"}},
    {"NameCutShortByTheEndOfTheLine",
     {"FirePrimary()", "\t{", "\t\tCALL-SCRIPT x(Var_Static0", "\t\tVar_Static05 = 1;", "\t}"},
     {"FirePrimary()", "\t{", "\t\tCALL-SCRIPT x(fire_0", "\t\tfire_05 = 1;", "\t}"}},
    {"AccelerateNameCutShort",
     {"Go()", "\t{", "\t\tSPIN base around y-axis SPEED <1.00> accelerate Var_Static", "\t}"},
     {"Go()", "\t{", "\t\tSPIN base around y-axis SPEED <1.00> accelerate spinacc", "\t}"}},
};

// Uses the row's name in place of the running index, so a failing row can be recognised and
// selected by name.
INSTANTIATE_TEST_SUITE_P(PostStaticNaming, PostStaticNamingTable, ::testing::ValuesIn(kStaticCases),
                         [](const ::testing::TestParamInfo<StaticCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test

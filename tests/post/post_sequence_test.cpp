/*
 * Checks the post-processing as a whole: which steps run and in what order, what they report to
 * the recorder, and how they replace standard scripts by includes and defines. The tests fill a
 * session, run the post-processing and then look at the text, the recorded statuses or the full
 * log. Steps build on each other, since scripts removed early no longer feed later searches and
 * lines added to the declarations move everything below them. Expected texts therefore show the
 * state after the last step, not after the one a test is named for.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "post_support.h"

namespace quorvel::test {
namespace {

// The statuses of a full run in order, for a RockUnit length other than 360. The comparison is
// exact, so the blank at the end of "SEARCHING SET " counts too.
const Lines kAllStatuses = {
    "SEARCHING SMOKEUNIT",
    "SEARCHING INITSTATE",
    "SEARCHING REQUESTSTATE",
    "SEARCHING OPENYARD",
    "SEARCHING CLOSEYARD",
    "SEARCHING HITBYWEAPON",
    "SEARCHING ROCKUNIT",
    "SEARCHING SETSFXOCCUPY",
    "SEARCHING MOTIONCONTROL",
    "SEARCHING PIECENUM",
    "SEARCHING RESTOREAFTERDELAY",
    "SEARCHING DEMO",
    "SEARCHING QUERYNANO",
    "SEARCHING QUERY",
    "SEARCHING RESTOREPOSITION",
    "SEARCHING STARTBUILDING",
    "SEARCHING SET ",
    "SEARCHING SET-SIGNAL-MASK",
    "SEARCHING BOOM",
    "SEARCHING FIRE",
    "SEARCHING MOVERATE",
    "SEARCHING PIECEx",
    "SEARCHING SETSPEED",
    "SEARCHING SETDIRECTION",
    "SEARCHING ACCELERATE",
    "SEARCHING STOP",
    "SEARCHING AIMx",
    "SEARCHING AIMxx",
    "SEARCHING GO",
    "REMOVING VAR-STAT",
    "SEARCHING IF ERROR",
    "UNSCRIPT COMPLETED",
};

// Nothing in this text matches a step, so it must come out unchanged.
const Lines kPlainFile = {"piece base ;", "Create()", "\t{", "\t\tHIDE base;", "\t}"};

// The steps announce themselves even when they find nothing to do, so the plain file still yields
// the complete list of statuses.
TEST(PostSequence, ShowsEveryStepInOrder) {
  Session s;
  RunPost(s, kPlainFile, 1, {"base"});
  EXPECT_EQ(s.recorder.statuses, kAllStatuses);
  EXPECT_EQ(Body(s), kPlainFile);
}

TEST(PostSequence, EachStatusFollowsProgressZeroAndIsRepainted) {
  Session s;
  // SmokeUnit's four lines become two, so the later maxima see the new count.
  RunPost(s, {"SmokeUnit()", "\t{", "\t}", "Create()", "\t{", "\t}"}, 0);
  // The log keeps statuses, repaints and gauge calls in one sequence, so the neighbours of an
  // entry show what was called just before and just after it.
  const std::vector<std::string>& log = s.recorder.log;
  // The steps that set the gauge's maximum right after their repaint. SMOKEUNIT is not among them.
  const Lines withMaximum = {"SEARCHING INITSTATE",    "SEARCHING REQUESTSTATE", "SEARCHING OPENYARD",
                             "SEARCHING CLOSEYARD",    "SEARCHING HITBYWEAPON",  "SEARCHING ROCKUNIT",
                             "SEARCHING SETSFXOCCUPY", "SEARCHING MOTIONCONTROL"};
  // Counts the statuses met. Without the comparison after the loop, a log without a single status
  // would pass.
  size_t seen = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (!log[i].starts_with("status:")) continue;
    // Cuts off the 7 characters of "status:".
    const std::string status = log[i].substr(7);
    ++seen;
    // An assertion that ends the test, because the next line reads the entry after this one.
    ASSERT_LT(i + 1, log.size());
    EXPECT_EQ(log[i + 1], "repaint") << status;
    if (status == "UNSCRIPT COMPLETED") {
      // Six lines go in and the three of SmokeUnit become two includes, which leaves 5. The last
      // status follows this full count instead of a progress of zero, so it has to be handled
      // before the general check below.
      EXPECT_EQ(log[i - 1], "gauge.progress:5");  // the number of lines before the banner
      continue;
    }
    EXPECT_EQ(log[i - 1], "gauge.progress:0") << status;
    const bool setsMaximum = std::find(withMaximum.begin(), withMaximum.end(), status) != withMaximum.end();
    if (setsMaximum) {
      // The maximum comes two entries after the status, behind the repaint. It is 5 because
      // SMOKEUNIT has already shortened the text when these steps run.
      EXPECT_EQ(log[i + 2], "gauge.max:5") << status;
    } else {
      // The bound is tested first, since the log may end right after the repaint.
      EXPECT_FALSE(i + 2 < log.size() && log[i + 2].starts_with("gauge.max:")) << status;
    }
  }
  EXPECT_EQ(seen, kAllStatuses.size());
  // Nothing resets the gauge after completion, so it is left standing at the full line count.
  EXPECT_EQ(s.recorder.gaugeProgress, 5);
}

// One RockUnit length with its outcome; passRuns tells whether the ROCKUNIT step shows its status.
struct RockCase {
  int length;
  bool passRuns;
  Lines expected;
};

TEST(PostSequence, RockUnitOf360BytesStaysWithItsAnglesNamed) {
  // The same text serves all the cases, so the length alone decides whether the script is kept.
  const Lines lines = {"piece base ;",
                       "rockunit(var00,var01)",
                       "\t{",
                       "\t\tTURN base to x-axis var00 SPEED <50.00>;",
                       "\t\tTURN base to z-axis var01 SPEED <50.00>;",
                       "\t}"};
  // Only the exact length 360 keeps the script: 356 and 364, four to either side, already lead to
  // the include. The 0 is what RunPost passes by default, so a rockunit script in a test that
  // gives no length is replaced.
  const RockCase cases[] = {
      {360,
       false,
       {"piece base ;", "rockunit(anglex,anglez)", "\t{", "\t\tTURN base to x-axis anglex SPEED <50.00>;",
        "\t\tTURN base to z-axis anglez SPEED <50.00>;", "\t}"}},
      {356, true, {"piece base ;", "#INCLUDE \"Rockunit.h\""}},
      {364, true, {"piece base ;", "#INCLUDE \"Rockunit.h\""}},
      {0, true, {"piece base ;", "#INCLUDE \"Rockunit.h\""}},
  };
  for (const RockCase& c : cases) {
    Session s;
    RunPost(s, lines, 1, {"base"}, c.length);
    EXPECT_EQ(Body(s), c.expected) << c.length;
    const auto& st = s.recorder.statuses;
    // For a script that is kept the step is skipped entirely, status included, rather than run
    // without effect.
    EXPECT_EQ(std::count(st.begin(), st.end(), "SEARCHING ROCKUNIT"), c.passRuns ? 1 : 0) << c.length;
    EXPECT_EQ(st.back(), "UNSCRIPT COMPLETED");
  }
}

// The defines go below the declarations, numbered in the order in which the script emits smoke
// from the pieces, and the two includes take the place of the script. The whole name must match:
// smokeunit2 stays, and its EMIT-SFX line adds no third define. The START-SCRIPT call in Create
// keeps its text, as the name still refers to the included script.
TEST(PostSequence, SmokeUnitBecomesIncludesAndPieceDefines) {
  const Lines lines = {"piece base ,turret ;",
                       "Create()",
                       "\t{",
                       "\t\tSTART-SCRIPT SmokeUnit();",
                       "\t}",
                       "SmokeUnit()",
                       "\t{",
                       "\t\tWHILE (1 )",
                       "\t\t\t{",
                       "\t\t\tEMIT-SFX SFXTYPE_BLACKSMOKE FROM base;",
                       "\t\t\tEMIT-SFX SFXTYPE_WHITESMOKE FROM turret;",
                       "\t\t\t}",
                       "\t}",
                       "smokeunit2()",
                       "\t{",
                       "\t\tEMIT-SFX SFXTYPE_VTOL FROM turret;",
                       "\t}"};
  const Lines expected = {"piece base ,turret ;",
                          "#DEFINE SMOKEPIECE1\tbase",
                          "#DEFINE SMOKEPIECE2\tturret",
                          "Create()",
                          "\t{",
                          "\t\tSTART-SCRIPT SmokeUnit();",
                          "\t}",
                          "#INCLUDE \"smokeunit.h\"",
                          "#INCLUDE \"exptype.h\"",
                          "smokeunit2()",
                          "\t{",
                          "\t\tEMIT-SFX SFXTYPE_VTOL FROM turret;",
                          "\t}"};
  EXPECT_EQ(PostBody(lines, 1, {"base", "turret"}), expected);
}

// A script at the end of the text has no following head to stop at, so the removal must end at the
// last line. In the first text the effect name is empty and base is still found behind FROM.
TEST(PostSequence, StandardScriptThatIsLastLosesItsWholeBody) {
  // The define goes above the walk, which must stay on its line.
  EXPECT_EQ(PostBody({"SmokeUnit()", "\t{", "\t\tEMIT-SFX  FROM base;", "\t}"}, 0),
            (Lines{"#DEFINE SMOKEPIECE1\tbase", "#INCLUDE \"smokeunit.h\"", "#INCLUDE \"exptype.h\""}));
  // InitState is dropped without an include, so here nothing may remain after the closing brace of
  // Create.
  EXPECT_EQ(PostBody({"piece a ;", "Create()", "\t{", "\t}", "InitState()", "\t{", "\t\tHIDE a;", "\t}"}, 1),
            (Lines{"piece a ;", "Create()", "\t{", "\t}"}));
}

// OpenYard and CloseYard together leave a single Yard.h, and HitByWeapon leaves Hitweap.h in its
// place. The SET lines disappear with the yard scripts, which works only because those steps come
// before the search for SET.
TEST(PostSequence, YardHitAndInitScriptsAreReplacedOrDropped) {
  const Lines lines = {"piece door ;", "InitState()",
                       "\t{",          "\t\tHIDE door;",
                       "\t}",          "OpenYard()",
                       "\t{",          "\t\tSET YARD_OPEN TO TRUE ;",
                       "\t}",          "CloseYard()",
                       "\t{",          "\t\tSET YARD_OPEN TO FALSE ;",
                       "\t}",          "HitByWeapon(var00,var01)",
                       "\t{",          "\t\tTURN door to x-axis var00 SPEED <105.00>;",
                       "\t}",          "Create()",
                       "\t{",          "\t\tSHOW door;",
                       "\t}",          "InitState2()",
                       "\t{",          "\t}"};
  // Only the first InitState goes; no SET line is left, so no explosion include.
  const Lines expected = {"piece door ;",
                          "#INCLUDE \"Yard.h\"",
                          "#INCLUDE \"Hitweap.h\"",
                          "Create()",
                          "\t{",
                          "\t\tSHOW door;",
                          "\t}",
                          "InitState2()",
                          "\t{",
                          "\t}"};
  Session s;
  RunPost(s, lines, 1, {"door"});
  EXPECT_EQ(Body(s), expected);
  EXPECT_EQ(s.recorder.statuses.back(), "UNSCRIPT COMPLETED");
}

// The two calls in RequestState become the commands: the first, Go, is put into ACTIVATECMD and
// the second, Stop, into DEACTIVATECMD. StateChg.h is included twice, below the declarations and
// again after the defines. The statics assigned in the script, 01 and 02, leave the declaration
// with it.
TEST(PostSequence, RequestStateBecomesStateChangeDefinesAndDropsItsStatics) {
  const Lines lines = {"static-var Var_Static00 ,Var_Static01 ,Var_Static02 ;",
                       "\t",
                       "Create()",
                       "\t{",
                       "\t\tCALL-SCRIPT RequestState(0);",
                       "\t}",
                       "RequestState(var00,var01)",
                       "\t{",
                       "\t\tVar_Static01 = 0;",
                       "\t\tCALL-SCRIPT Go();",
                       "\t\tVar_Static02 = 1;",
                       "\t\tCALL-SCRIPT Stop();",
                       "\t}",
                       "Go()",
                       "\t{",
                       "\t\tSET ACTIVATION TO TRUE ;",
                       "\t}",
                       "Stop()",
                       "\t{",
                       "\t\tSET ACTIVATION TO FALSE ;",
                       "\t}"};
  // Removing the two state variables leaves Var_Static00 alone before three
  // blanks; nothing uses it, so the clean-up reduces the line to one blank.
  const Lines expected = {" ",
                          "\t",
                          "#INCLUDE \"StateChg.h\"",
                          "#INCLUDE \"exptype.h\"",
                          "Create()",
                          "\t{",
                          "\t\tCALL-SCRIPT RequestState( ACTIVE );",
                          "\t}",
                          "#DEFINE ACTIVATECMD CALL-SCRIPT Go();",
                          "#DEFINE DEACTIVATECMD CALL-SCRIPT Stop();",
                          "#INCLUDE \"StateChg.h\"",
                          "Go()",
                          "\t{",
                          "\t\tSET ACTIVATION TO TRUE ;",
                          "\t}",
                          "Stop()",
                          "\t{",
                          "\t\tSET ACTIVATION TO FALSE ;",
                          "\t}"};
  // Two declaration lines are passed, the static-var line and the line with only a tab. The
  // includes start right below them, with exptype.h under the StateChg.h that was added earlier.
  EXPECT_EQ(PostBody(lines, 2), expected);
}

// The body holds no CALL-SCRIPT, so no command defines are written and StateChg.h appears once.
// Both statics go although the script assigns them in the reverse of their declared order, and the
// emptied declaration keeps its line as one blank, so the lines below do not move up.
TEST(PostSequence, RequestStateStaticAloneInTheDeclarationLeavesOneBlank) {
  const Lines lines = {"piece base ;",
                       "static-var Var_Static00 ,Var_Static01 ;",
                       "\t",
                       "RequestState()",
                       "\t{",
                       "\t\tVar_Static01 = 0;",
                       "\t\tVar_Static00 = 1;",
                       "\t}",
                       "Create()",
                       "\t{",
                       "\t}"};
  EXPECT_EQ(PostBody(lines, 3, {"base"}),
            (Lines{"piece base ;", " ", "\t", "#INCLUDE \"StateChg.h\"", "Create()", "\t{", "\t}"}));
}

// A SET line that survives the earlier steps puts exptype.h at the end of the declarations, which
// with a count of 0 is the top of the text. The blank after SET belongs to the search and keeps
// SET-SIGNAL-MASK out.
TEST(PostSequence, SetStatementAddsTheExplosionInclude) {
  // Lower case passes; the include comes again after SmokeUnit's own.
  EXPECT_EQ(PostBody({"SmokeUnit()", "\t{", "\t}", "Go()", "\t{", "\t\tset ACTIVATION TO TRUE ;", "\t}"}, 0),
            (Lines{"#INCLUDE \"exptype.h\"", "#INCLUDE \"smokeunit.h\"", "#INCLUDE \"exptype.h\"", "Go()", "\t{",
                   "\t\tset ACTIVATION TO TRUE ;", "\t}"}));
  // SET-SIGNAL-MASK is no SET statement.
  EXPECT_EQ(PostBody({"Go()", "\t{", "\t\tSET-SIGNAL-MASK SIG_?16;", "\t}"}, 0),
            (Lines{"Go()", "\t{", "\t\tSET-SIGNAL-MASK SIG_?16;", "\t}"}));
}

// Mask 4 is met first and becomes SIG_NUM1, 2 becomes SIG_NUM2, and the SIGNAL lines take the same
// names. Meeting 4 again adds no second define. Mask 0 turns into a plain 0 without a define, the
// two-digit 16 keeps its text, and statements without a mask, even one that ends with the keyword,
// stay as they are.
TEST(PostSequence, OneDigitSignalMasksAreNamedInOrderOfFirstUse) {
  const Lines lines = {"piece base ;",
                       "Go()",
                       "\t{",
                       "\t\tSIGNAL SIG_?4;",
                       "\t\tSET-SIGNAL-MASK SIG_?4;",
                       "\t\tSET-SIGNAL-MASK SIG_?2;",
                       "\t\tSET-SIGNAL-MASK SIG_?0;",
                       "\t\tSET-SIGNAL-MASK SIG_?16;",
                       "\t\tSET-SIGNAL-MASK SIG_?4;",
                       "\t\tSIGNAL SIG_?2;",
                       "\t\tSET-SIGNAL-MASK SIG_?0;",
                       "\t\tSET-SIGNAL-MASK ;",
                       "\t\tSET-SIGNAL-MASK",
                       "\t}"};
  const Lines expected = {"piece base ;",
                          "#DEFINE SIG_NUM1\t4",
                          "#DEFINE SIG_NUM2\t2",
                          "Go()",
                          "\t{",
                          "\t\tSIGNAL SIG_NUM1;",
                          "\t\tSET-SIGNAL-MASK SIG_NUM1;",
                          "\t\tSET-SIGNAL-MASK SIG_NUM2;",
                          "\t\tSET-SIGNAL-MASK 0;",
                          "\t\tSET-SIGNAL-MASK SIG_?16;",
                          "\t\tSET-SIGNAL-MASK SIG_NUM1;",
                          "\t\tSIGNAL SIG_NUM2;",
                          "\t\tSET-SIGNAL-MASK 0;",
                          "\t\tSET-SIGNAL-MASK ;",
                          "\t\tSET-SIGNAL-MASK",
                          "\t}"};
  EXPECT_EQ(PostBody(lines, 1, {"base"}), expected);
}

}  // namespace
}  // namespace quorvel::test

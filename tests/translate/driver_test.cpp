// The translation driver end to end (without the post-processing): heads and
// braces, declaration lines, the extent check and its repair, the counter
// correction between the first two scripts, RockUnitLength, and what the
// window is told (status texts, repaints, gauge, error panel).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

// Opens the file as the open command does, the post-processing left out.
struct Translated {
  Session s;
  OpenResult result;
  explicit Translated(const std::vector<uint8_t>& bytes, bool logProgress = false) {
    s.options.postProcessing = false;
    s.recorder.logProgress = logProgress;
    result = s.Open(bytes);
  }
  Lines lines() const { return s.Lines(); }
  // The window calls of the translation: from the first script's status on,
  // without the calls that fill labels and lists.
  Lines windowCalls() const {
    Lines out;
    bool started = false;
    for (const std::string& e : s.recorder.log) {
      if (e.rfind("status:UNSCRIPT ", 0) == 0) started = true;
      if (!started) continue;
      if (e.rfind("status:", 0) == 0 || e == "repaint" || e.rfind("gauge.", 0) == 0 || e.rfind("panel:", 0) == 0)
        out.push_back(e);
    }
    return out;
  }
};

TEST(Driver, WorkedExampleEndToEnd) {
  Translated t(BuildCob(kWorkedExampleListing, WorkedExamplePieces()));
  ASSERT_EQ(t.result.outcome, OpenOutcome::Translated);
  EXPECT_EQ(t.lines(), (Lines{"piece base ,arm ,turret ;", "Create(var00)", "\t{", "\t\tIF (var00 == 1 )", "\t\t\t{",
                              "\t\t\tSHOW turret;", "\t\t\t}", "\t}"}))
      << Show(t.lines());
  EXPECT_EQ(t.s.translation().declarationIndex, 1);
  EXPECT_FALSE(t.s.recorder.errorPanelVisible);
}

TEST(Driver, ScriptsInTableOrderWithHeads) {
  Translated t(BuildCob(R"(
script Create
  CREATE_LOCAL
  CREATE_LOCAL
  push_local 0
  POP_LOCAL 1
  push_const 0
  RETURN
script Killed
  push_const 1
  RETURN
)"));
  EXPECT_EQ(t.lines(), (Lines{"Create(var00,var01)", "\t{", "\t\tvar01 = var00 ;", "\t}", "Killed()", "\t{",
                              "\t\tRETURN ( TRUE );", "\t}"}))
      << Show(t.lines());
  EXPECT_EQ(t.s.translation().declarationIndex, 0);
}

TEST(Driver, BlocksThroughTheWholeWalk) {
  const struct {
    const char* name;
    const char* listing;
    Lines lines;
  } cases[] = {
      {"a block ending on a MOVE's axis word",
       R"(
script Main
  push_local 0
  JUMP_IF_FALSE @end
  push_const 163840
  push_const 163840
  MOVE 0 1
@end:
  push_const 0
  RETURN
)",
       {"Main()", "\t{", "\t\tIF (var00 )", "\t\t\t{", "\t\t\tMOVE base to y-axis <1.00> SPEED <1.00>;", "\t\t\t}",
        "\t}"}},
      {"a WHILE loop",
       R"(
script Main
@top:
  push_local 0
  JUMP_IF_FALSE @end
  push_const 100
  SLEEP
  JUMP @top
@end:
  push_const 0
  RETURN
)",
       {"Main()", "\t{", "\t\tWHILE (var00 )", "\t\t\t{", "\t\t\tSLEEP <100>;", "\t\t\t}", "\t}"}},
      {"a RETURN of TRUE inside a block, and nested blocks ending together",
       R"(
script Main
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @inner
  push_const 1
  RETURN
@inner:
  HIDE 0
@end:
  push_const 0
  RETURN
)",
       // A TRUE RETURN inside the script adds a brace of its own, so the walk
       // ends one tab deeper and the script's opening brace has two tabs.
       {"Main()", "\t\t{", "\t\t\tIF (var00 )", "\t\t\t\t{", "\t\t\t\tIF (var01 )", "\t\t\t\t\t{", "\t\t\t\t\t}",
        "\t\t\t\tRETURN ( TRUE );", "\t\t\t\t}", "\t\t\tHIDE base;", "\t\t\t}", "\t}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Translated t(BuildCob(c.listing, {"base"}));
    Lines lines = t.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "piece base ;");
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines) << Show(lines);
  }
}

TEST(Driver, DeclarationLines) {
  const struct {
    std::vector<std::string> pieces;
    int32_t statics;
    Lines top;
    int32_t declarationIndex;
  } cases[] = {
      {{}, 0, {}, 0},
      {{"base", "turret"}, 0, {"piece base ,turret ;"}, 1},
      {{}, 2, {"static-var Var_Static00 ,Var_Static01 ;", "\t"}, 2},
      {{"base", "turret"}, 2, {"piece base ,turret ;", "static-var Var_Static00 ,Var_Static01 ;", "\t"}, 3},
      {{"base"}, 1, {"piece base ;", "static-var Var_Static00 ;", "\t"}, 3},
      {{"base", "", "turret"}, 0, {"piece base ,turret ;"}, 1},
      {{"", "turret"}, 0, {}, 0},
      {{},
       12,
       {"static-var Var_Static00 ,Var_Static01 ,Var_Static02 ,Var_Static03 ,Var_Static04 ,Var_Static05 ,"
        "Var_Static06 ,Var_Static07 ,Var_Static08 ,Var_Static09 ,Var_Static0A ,Var_Static0B ;",
        "\t"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pieces.size() << " pieces, " << c.statics << " statics");
    Translated t(BuildCob("script Main\n  push_const 0\n  RETURN\n", c.pieces, c.statics));
    Lines want = c.top;
    for (const char* l : {"Main()", "\t{", "\t}"}) want.push_back(l);
    EXPECT_EQ(t.lines(), want) << Show(t.lines());
    EXPECT_EQ(t.s.translation().declarationIndex, c.declarationIndex);
  }
}

TEST(Driver, WellPlacedScriptsNeedNoRepair) {
  Translated t(BuildCob(R"(
script A
  SHOW 0
  push_const 0
  RETURN
script B
  push_const 0
  RETURN
)",
                        {"base"}));
  EXPECT_FALSE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.s.translation().scriptStart[1], 44);
  EXPECT_EQ(t.s.translation().scriptEnd[1], 60);
  EXPECT_EQ(t.s.translation().scriptStart[2], 64);
  EXPECT_EQ(t.s.translation().scriptEnd[2], 72);
  EXPECT_EQ(t.windowCalls(), (Lines{"status:UNSCRIPT B", "repaint", "gauge.max:8", "gauge.min:0", "status:UNSCRIPT A",
                                    "repaint", "gauge.max:16", "gauge.min:0", "gauge.max:8", "gauge.min:0"}));
}

TEST(Driver, GaugeProgressFollowsTheWalk) {
  Translated t(BuildCob("script Main\n  SHOW 0\n  push_const 0\n  RETURN\n", {"base"}), /*logProgress=*/true);
  // max = end - start; after each step the distance walked from the top;
  // finally the gauge spans the five lines.
  EXPECT_EQ(t.windowCalls(), (Lines{"status:UNSCRIPT Main", "repaint", "gauge.max:16", "gauge.min:0",
                                    "gauge.progress:0", "gauge.progress:12", "gauge.progress:16", "gauge.progress:20",
                                    "gauge.max:5", "gauge.min:0", "gauge.progress:0"}));
}

TEST(Driver, StatusTextsForEveryScriptLastFirst) {
  Translated t(BuildCob(R"(
script Alpha
  push_const 0
  RETURN
script Beta
  push_const 0
  RETURN
script Gamma
  push_const 0
  RETURN
)"));
  Lines statuses;
  const Lines calls = t.windowCalls();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind("status:", 0) != 0) continue;
    statuses.push_back(calls[i]);
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i + 1], "repaint") << calls[i];
  }
  EXPECT_EQ(statuses, (Lines{"status:UNSCRIPT Gamma", "status:UNSCRIPT Beta", "status:UNSCRIPT Alpha"}));
  EXPECT_EQ(t.s.recorder.status, "UNSCRIPT Alpha");
}

// Two words that are not a RETURN between script A's RETURN and script B's
// start: B's start moves down to them, A's end and start are repaired.
TEST(Driver, ExtentRepairAfterStrayWords) {
  const std::string stray = R"(
  word 0x11111111
  word 0x22222222
script B
  push_const 0
  RETURN
)";
  {
    SCOPED_TRACE("A's new start follows a text key, so only B is repaired");
    Translated t(BuildCob("script A\n  word 0x7777\n  word 0x00202920\n  push_const 0\n  RETURN\n" + stray));
    EXPECT_TRUE(t.s.recorder.errorPanelVisible);
    EXPECT_EQ(t.s.translation().scriptEnd[1], 60);        // A's RETURN
    EXPECT_EQ(t.s.translation().scriptStart[1], 60 - 8);  // slot 0 holds 0
    EXPECT_EQ(t.s.translation().scriptStart[2], 64);      // the stray words belong to B
    EXPECT_EQ(t.s.translation().scriptEnd[2], 80);
    EXPECT_EQ(t.windowCalls(),
              (Lines{"status:UNSCRIPT B", "repaint", "panel:1", "gauge.max:16", "gauge.min:0", "status:UNSCRIPT A",
                     "repaint", "gauge.max:8", "gauge.min:0", "gauge.max:6", "gauge.min:0"}));
    EXPECT_EQ(t.lines(), (Lines{"A()", "\t{", "\t}", "B()", "\t{", "\t}"})) << Show(t.lines());
  }
  {
    SCOPED_TRACE("A's new start follows no RETURN: A is set back to byte 44");
    Translated t(BuildCob("script A\n  SHOW 0\n  push_const 0\n  RETURN\n" + stray, {"base"}));
    EXPECT_TRUE(t.s.recorder.errorPanelVisible);
    EXPECT_EQ(t.s.translation().scriptEnd[1], 60);
    EXPECT_EQ(t.s.translation().scriptStart[1], 44);
    EXPECT_EQ(t.s.translation().scriptStart[2], 64);
    EXPECT_EQ(t.windowCalls(),
              (Lines{"status:UNSCRIPT B", "repaint", "panel:1", "gauge.max:16", "gauge.min:0", "status:UNSCRIPT A",
                     "repaint", "panel:1", "gauge.max:16", "gauge.min:0", "gauge.max:8", "gauge.min:0"}));
    EXPECT_EQ(t.lines(), (Lines{"piece base ;", "A()", "\t{", "\t\tSHOW base;", "\t}", "B()", "\t{", "\t}"}))
        << Show(t.lines());
  }
}

// With three scripts the repair of script 3 compares script 1's end with
// script 2's start: script 2's start moves only when they do not meet.
TEST(Driver, ExtentRepairOfAThirdScript) {
  const std::string strayAndC = "  word 0x11111111\n  word 0x22222222\nscript C\n  push_const 0\n  RETURN\n";
  {
    SCOPED_TRACE("scripts 1 and 2 meet: script 2 keeps its start");
    Translated t(BuildCob(
        "script A\n  push_const 0\n  RETURN\nscript B\n  SHOW 0\n  push_const 0\n  RETURN\n" + strayAndC, {"base"}));
    const Translation& st = t.s.translation();
    EXPECT_TRUE(t.s.recorder.errorPanelVisible);
    EXPECT_EQ(st.scriptEnd[2], 72);
    EXPECT_EQ(st.scriptStart[2], 56);
    EXPECT_EQ(st.scriptStart[3], 76);
    EXPECT_EQ(st.scriptEnd[3], 92);
    EXPECT_EQ(t.windowCalls(),
              (Lines{"status:UNSCRIPT C", "repaint", "panel:1", "gauge.max:16", "gauge.min:0", "status:UNSCRIPT B",
                     "repaint", "gauge.max:16", "gauge.min:0", "status:UNSCRIPT A", "repaint", "gauge.max:8",
                     "gauge.min:0", "gauge.max:11", "gauge.min:0"}));
    EXPECT_EQ(t.lines(),
              (Lines{"piece base ;", "A()", "\t{", "\t}", "B()", "\t{", "\t\tSHOW base;", "\t}", "C()", "\t{", "\t}"}))
        << Show(t.lines());
  }
  {
    SCOPED_TRACE("a text word between scripts 1 and 2: script 2 starts 8 bytes below its RETURN");
    Translated t(
        BuildCob("script A\n  push_const 0\n  RETURN\n  word 0x00202920\nscript B\n  word 0x7777\n"
                 "  word 0x00202920\n  push_const 0\n  RETURN\n" +
                 strayAndC));
    const Translation& st = t.s.translation();
    EXPECT_EQ(st.scriptEnd[2], 76);
    EXPECT_EQ(st.scriptStart[2], 68);
    EXPECT_EQ(st.scriptStart[3], 80);
    EXPECT_EQ(t.windowCalls(), (Lines{"status:UNSCRIPT C", "repaint", "panel:1", "gauge.max:16", "gauge.min:0",
                                      "status:UNSCRIPT B", "repaint", "gauge.max:8", "gauge.min:0", "status:UNSCRIPT A",
                                      "repaint", "gauge.max:8", "gauge.min:0", "gauge.max:9", "gauge.min:0"}));
    // The gap of 16 bytes before script 2 brings the counter to A's RETURN.
    EXPECT_EQ(st.cursor.word, -1);
  }
}

// Only the gap before the second script is skipped by the counter: after a
// gap before the third, script 2 is walked with a counter two words high,
// so its block closes two words further down.
TEST(Driver, NoCounterCorrectionBeforeTheThirdScript) {
  Translated t(BuildCob(R"(
script A
  push_const 0
  RETURN
script B
  push_const 1
  JUMP_IF_FALSE @end
  SHOW 0
@end:
  push_const 0
  RETURN
  word 0x11111111
  word 0x00202920
script C
  push_const 0
  RETURN
)",
                        {"base"}));
  EXPECT_FALSE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.lines(), (Lines{"piece base ;", "A()", "\t{", "\t}", "B()", "\t{", "\t\tIF (1 )", "\t\t\t{", "\t\t\t}",
                              "\t\tSHOW base;", "\t}", "C()", "\t{", "\t}"}))
      << Show(t.lines());
}

TEST(Driver, ExtentRepairOfTheFirstScriptStopsAtByte40) {
  Translated t(BuildCob("  word 0x1111\n  word 0x2222\nscript A\n  push_const 0\n  RETURN\n"));
  EXPECT_TRUE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.s.translation().scriptStart[1], 44);
  EXPECT_EQ(t.s.translation().scriptEnd[1], 60);
  EXPECT_EQ(t.windowCalls(), (Lines{"status:UNSCRIPT A", "repaint", "panel:1", "gauge.max:16", "gauge.min:0",
                                    "gauge.max:3", "gauge.min:0"}));
  EXPECT_EQ(t.lines(), (Lines{"A()", "\t{", "\t}"}));
}

TEST(Driver, StartEqualToEndShowsThePanelAndWalksOneWord) {
  Translated t(BuildCob("script A\n  push_const 0\n  RETURN\nscript B\n  RETURN\n"));
  EXPECT_TRUE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.s.translation().scriptStart[2], 56);
  EXPECT_EQ(t.s.translation().scriptEnd[2], 56);
  EXPECT_EQ(t.s.translation().scriptEnd[1], 52);
  EXPECT_EQ(t.s.translation().scriptStart[1], 44);
  EXPECT_EQ(t.windowCalls(),
            (Lines{"status:UNSCRIPT B", "repaint", "panel:1", "gauge.max:10", "gauge.min:0", "status:UNSCRIPT A",
                   "repaint", "gauge.max:8", "gauge.min:0", "gauge.max:7", "gauge.min:0"}));
  // B's RETURN reads A's RETURN as its value word: a first-step TRUE.
  EXPECT_EQ(t.lines(), (Lines{"A()", "\t{", "\t}", "B()", "\t{", "\t\tRETURN ( TRUE );", "\t}"})) << Show(t.lines());
}

// Text between two scripts: no repair, the words belong to neither script,
// and the counter skips them before the first script's walk (its block must
// close at the right word).
TEST(Driver, GapBeforeTheSecondScriptCorrectsTheCounter) {
  Translated t(BuildCob(R"(
script A
  push_const 1
  JUMP_IF_FALSE @end
  SHOW 0
@end:
  push_const 0
  RETURN
  word 0x11111111
  word 0x00202920
script B
  push_const 0
  RETURN
)",
                        {"base"}));
  EXPECT_FALSE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.lines(), (Lines{"piece base ;", "A()", "\t{", "\t\tIF (1 )", "\t\t\t{", "\t\t\tSHOW base;", "\t\t\t}",
                              "\t}", "B()", "\t{", "\t}"}))
      << Show(t.lines());
  // The walk of A ends one word below byte 44, the counter with it.
  EXPECT_EQ(t.s.translation().cursor.word, -1);
}

TEST(Driver, TheOtherTextKeyAlsoPlacesAStart) {
  Translated t(BuildCob("script A\n  push_const 0\n  RETURN\n  word 0x00206477\nscript B\n  push_const 0\n  RETURN\n"));
  EXPECT_FALSE(t.s.recorder.errorPanelVisible);
  EXPECT_EQ(t.s.translation().scriptStart[2], 60);
}

TEST(Driver, RockUnitLength) {
  Session s;
  s.options.postProcessing = false;
  ASSERT_EQ(s.Open(BuildCob("script Create\n  push_const 0\n  RETURN\nscript rOcKuNiT\n  SHOW 0\n  SHOW 0\n"
                            "  push_const 0\n  RETURN\n",
                            {"base"}))
                .outcome,
            OpenOutcome::Translated);
  EXPECT_EQ(s.translation().rockUnitLength, 24);
  // A name that only begins with it does not count, and a later file
  // without such a script resets the length.
  ASSERT_EQ(s.Open(BuildCob("script RockUnits\n  SHOW 0\n  push_const 0\n  RETURN\n", {"base"})).outcome,
            OpenOutcome::Translated);
  EXPECT_EQ(s.translation().rockUnitLength, 0);
  ASSERT_EQ(s.Open(BuildCob("script rockunit\n  SHOW 0\n  push_const 0\n  RETURN\n", {"base"})).outcome,
            OpenOutcome::Translated);
  EXPECT_EQ(s.translation().rockUnitLength, 16);
  ASSERT_EQ(s.Open(BuildCob("script Create\n  push_const 0\n  RETURN\n")).outcome, OpenOutcome::Translated);
  EXPECT_EQ(s.translation().rockUnitLength, 0);
}

TEST(Driver, RockUnitLengthTakesTheExtentHeldWhenItsTurnComes) {
  // Script 2's repair moves script 1's extent to 52..60 before script 1's
  // turn; script 1's own repair comes after its length is taken.
  Translated t(
      BuildCob("script ROCKUNIT\n  SHOW 0\n  push_const 0\n  RETURN\n  word 0x11111111\n"
               "  word 0x22222222\nscript B\n  push_const 0\n  RETURN\n",
               {"base"}));
  EXPECT_EQ(t.s.translation().rockUnitLength, 8);

  // As script 2, its length is that of its extent before its own repair.
  Translated second(
      BuildCob("script A\n  push_const 0\n  RETURN\n  word 0x11111111\nscript RockUnit\n"
               "  push_const 0\n  RETURN\n"));
  EXPECT_TRUE(second.s.recorder.errorPanelVisible);
  EXPECT_EQ(second.s.translation().rockUnitLength, 8);
}

TEST(Driver, OverlappingScriptsStopAfterTheWalkBudget) {
  // Forty scripts start at word 1 and end near word 20000; the other forty
  // start at word 20000 and end at word 0's RETURN.
  constexpr int kSpan = 20000;
  std::string listing;
  for (int k = 1; k <= 80; ++k) listing += "script S" + std::to_string(k) + "\n";
  listing += "  RETURN\n";
  for (int i = 1; i < kSpan - 1; ++i) listing += "  word 0\n";
  listing += "  RETURN\n  word 0\n  RETURN\n";
  CobPlan plan;
  plan.listing = listing;
  std::vector<int32_t> table;
  for (int k = 1; k <= 80; ++k) table.push_back(k % 2 == 1 ? 1 : kSpan);
  plan.scriptCodeTable = table;
  Translated t(BuildCob(plan));
  ASSERT_EQ(t.result.outcome, OpenOutcome::Translated) << t.result.message;
  // The mark stands on a line of its own, after the indent of its moment.
  int stops = 0;
  for (const std::string& l : t.lines()) {
    if (l.find("WALK STOPPED") == std::string::npos) continue;
    ++stops;
    EXPECT_EQ(l.substr(l.find_first_not_of('\t')), "ERR => WALK STOPPED: SCRIPT CODE OVERLAPS");
  }
  EXPECT_EQ(stops, 1);
}

TEST(Driver, TextPastTheBudgetStopsTheWalks) {
  // Two hundred short statements make more text than a small budget.
  std::string listing = "script A\n  push_const 0\n  RETURN\nscript B\n";
  for (int i = 0; i < 200; ++i) listing += "  push_const 100\n  SLEEP\n";
  listing += "  push_const 0\n  RETURN\n";
  Session s;
  s.options.postProcessing = false;
  s.options.textBudget = 1500;
  ASSERT_EQ(s.Open(BuildCob(listing)).outcome, OpenOutcome::Translated);
  const std::vector<std::string> lines = s.Lines();
  size_t bytes = 0, stops = 0, sleeps = 0;
  for (const std::string& l : lines) {
    bytes += l.size();
    stops += l == "\t\tERR => WALK STOPPED: TEXT TOO LONG";
    sleeps += l.find("SLEEP") != std::string::npos;
  }
  EXPECT_EQ(stops, 1u);
  EXPECT_GE(sleeps, 50u);
  EXPECT_LT(sleeps, 200u) << "the walk went on past the budget";
  EXPECT_LT(bytes, 1500u + 100u);
  // Script A, whose turn comes after B's, keeps its head and braces only.
  const auto a = std::find(lines.begin(), lines.end(), "A()");
  ASSERT_NE(a, lines.end());
  ASSERT_GT(lines.end() - a, 3);
  EXPECT_EQ(a[1], "\t{");
  EXPECT_EQ(a[2], "\t}");
  EXPECT_EQ(a[3], "B()");

  // The same file within the budget has no mark.
  Session whole;
  whole.options.postProcessing = false;
  ASSERT_EQ(whole.Open(BuildCob(listing)).outcome, OpenOutcome::Translated);
  for (const std::string& l : whole.Lines()) EXPECT_EQ(l.find("WALK STOPPED"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::test

// The post-processing keeps a folded character set and the head positions of
// every line across its edits; a stale one would make a later replacement
// pass over a line that holds its search text. Each case edits after a first
// replacement has taken them, then replaces again.
#include <gtest/gtest.h>

#include <functional>

#include "cob/recorder.h"
#include "post/passes.h"
#include "post_support.h"

namespace quorvel::test {
namespace {

struct EditCase {
  const char* name;
  Lines lines;
  std::function<void(post::Text&)> edit;
  post::Replacement after;
  Lines expected;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class TextEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextEdits, LaterReplacementsSeeTheEditedLines) {
  const EditCase& c = GetParam();
  LineList lines(c.lines.begin(), c.lines.end());
  post::Text text(lines, 0);
  // Takes every line's set and the heads, and changes nothing.
  text.Replace({"*", "#NONE#", "x"});
  text.Replace({"nohead", "#NONE#", "x"});
  c.edit(text);
  text.Replace(c.after);
  EXPECT_EQ(Lines(lines.begin(), lines.end()), c.expected);
}

const EditCase kEditCases[] = {
    {"AssignedLine",
     {"Fire()", "\tx = 1;"},
     [](post::Text& t) { t.Assign(1, "\tvar00 = 1;"); },
     {"*", "var00", "barrel"},
     {"Fire()", "\tbarrel = 1;"}},
    {"InsertedLine",
     {"Fire()", "\tx = 1;"},
     [](post::Text& t) { t.Insert(1, "\tvar00 = 2;"); },
     {"*", "var00", "barrel"},
     {"Fire()", "\tbarrel = 2;", "\tx = 1;"}},
    {"ErasedLinesMoveTheSetsUp",
     {"Fire()", "\tq;", "\tr;", "\tvar00;"},
     [](post::Text& t) { t.Erase(1, 2); },
     {"*", "var00", "barrel"},
     {"Fire()", "\tbarrel;"}},
    {"LineEditedByAReplacement",
     {"Fire()", "\ta;"},
     [](post::Text& t) {
       t.Replace({"*", "a", "var00"});
     },
     {"*", "var00", "barrel"},
     {"Fire()", "\tbarrel;"}},
    {"PieceNumberEdit",
     {"Fire()", "\tpiecenum = 3;"},
     [](post::Text& t) { t.ReplaceInLine(1, "PIECENUM = 3", "var00 = 3"); },
     {"*", "var00", "barrel"},
     {"Fire()", "\tbarrel = 3;"}},
    {"LinePutInFront",
     {"\tvar00;"},
     [](post::Text& t) { t.PushFront("Fire()"); },
     {"fire", "var00", "barrel"},
     {"Fire()", "\tbarrel;"}},
    {"InsertedHeadStartsARun",
     {"Create()", "\tvar00;"},
     [](post::Text& t) {
       t.Insert(0, "Fire()");
       t.Insert(1, "\tvar00;");
     },
     {"fire", "var00", "barrel"},
     {"Fire()", "\tbarrel;", "Create()", "\tvar00;"}},
    {"ErasedHeadJoinsItsBodyToTheRunAbove",
     {"Fire()", "\ta;", "Create()", "\tvar00;"},
     [](post::Text& t) { t.Erase(2); },
     {"fire", "var00", "barrel"},
     {"Fire()", "\ta;", "\tbarrel;"}},
    {"AssignedHeadEndsARun",
     {"Fire()", "\ta;", "\tb;", "\tvar00;"},
     [](post::Text& t) { t.Assign(2, "Create()"); },
     {"fire", "var00", "barrel"},
     {"Fire()", "\ta;", "Create()", "\tvar00;"}},
    {"DeclarationAboveMovesTheHeads",
     {"piece a ;", "Fire()", "\tvar00;"},
     [](post::Text& t) {
       size_t walk = 1;
       t.declarationIndex = 1;
       t.InsertDeclaration("#INCLUDE \"exptype.h\"", walk);
     },
     {"fire", "var00", "barrel"},
     {"piece a ;", "#INCLUDE \"exptype.h\"", "Fire()", "\tbarrel;"}},
};

INSTANTIATE_TEST_SUITE_P(Text, TextEdits, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// The search for the next line that may hold a text gives the lines MayHold
// passes, whatever their number (the sets are compared four at a time, then
// one by one), from any line on, whether a line's set is taken or not.
TEST(TextEdits, NextMayHoldFindsTheLinesMayHoldPasses) {
  const std::vector<std::string> pool = {"Fire()", "\tvar00 = 1;", "\tx;", "\tEXPLODE base TYPE SHATTER;", "", "var0"};
  for (size_t count = 0; count <= 11; ++count) {
    LineList lines;
    for (size_t i = 0; i < count; ++i) lines.push_back(pool[(i * 7 + count) % pool.size()]);
    for (const char* search : {"VAR00", "X", "FIRE", "SHATTER", "#"}) {
      for (const bool taken : {false, true}) {
        SCOPED_TRACE(testing::Message() << count << " lines, " << search << (taken ? ", sets taken" : ""));
        post::Text text(lines, 0);
        const uint64_t set = post::FoldedCharSet(search);
        if (taken) text.Replace({"*", "#NONE#", "x"});
        for (size_t from = 0; from <= count; ++from) {
          size_t expected = from;
          while (expected < count && !text.MayHold(expected, set)) ++expected;
          EXPECT_EQ(text.NextMayHold(from, count, set), expected) << "from " << from;
        }
      }
    }
  }
}

// The gauge steps a pass takes reach the display one by one, in their place
// among its other calls, however the passes hand them on.
TEST(Progress, EveryStepReachesTheDisplayInOrder) {
  Recorder recorder;
  {
    post::Progress progress(recorder);
    progress.At(0);
    progress.Through(1, 3);
    progress.At(3);  // the same step again
    progress.At(7);
    progress.Repaint();
    progress.Through(8, 9);
    progress.Status("DONE");
    progress.At(2);
  }  // the last step is handed on at the end
  EXPECT_EQ(recorder.log, (Lines{"gauge.progress:0", "gauge.progress:1", "gauge.progress:2", "gauge.progress:3",
                                 "gauge.progress:3", "gauge.progress:7", "repaint", "gauge.progress:8",
                                 "gauge.progress:9", "status:DONE", "repaint", "gauge.progress:2"}));
  EXPECT_EQ(recorder.gaugeProgress, 2);

  // Without a log only where a run ends is kept.
  Recorder quiet;
  quiet.keepLog = false;
  quiet.SetGaugeProgressRun(4, 9);
  EXPECT_EQ(quiet.gaugeProgress, 9);
  EXPECT_TRUE(quiet.log.empty());
}

}  // namespace
}  // namespace quorvel::test

/*
 * Runs hand-written script lines through the post-processing and reads the outcome back from the
 * session: the text through Body or Lines, the status through the recorder. The table covers which
 * statics leave the static-var line, and the other tests cover the error search behind the final
 * status and the banner put on top. RunPost has to come before any read, and each row or error
 * case starts a new Session so that no lines or statuses carry over.
 */
#include <gtest/gtest.h>

#include "post_support.h"

namespace quorvel::test {
namespace {

struct CleanupCase {
  const char* name;
  Lines lines;
  // Number of lines ahead of the first script header: 3 for a piece line, a static-var line and
  // the "\t" line, 2 without the piece line, 1 for a piece line alone.
  int declarations;
  Lines expected;
};
// GoogleTest finds this through the argument's namespace; without it a failing row would be
// printed as raw bytes instead of its name.
void PrintTo(const CleanupCase& c, std::ostream* os) { *os << c.name; }

class PostCleanupTable : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(PostCleanupTable, RemovesStaticsUsedAtMostOnce) {
  const CleanupCase& c = GetParam();
  Session s;
  RunPost(s, c.lines, c.declarations, {"base"});
  // The rows hold no banner, because Body gives the lines below it and its blank line.
  EXPECT_EQ(Body(s), c.expected);
  EXPECT_EQ(s.recorder.statuses.back(), "UNSCRIPT COMPLETED");
}

// Must declare more than thirty names, or the limit on sweeps is never reached. With 35, thirty go
// and five stay, Var_Static1E to Var_Static22.
Lines ThirtyFiveUnusedStatics() {
  std::string declaration = "static-var ";
  for (int k = 0; k < 35; ++k) {
    static const char* kHex = "0123456789ABCDEF";
    // The suffix is the index as two hex digits: k = 34 gives 34 / 16 = 2 and 34 % 16 = 2, so
    // Var_Static22.
    declaration += std::string(k ? " ," : "") + "Var_Static" + kHex[k / 16] + kHex[k % 16];
  }
  return {"piece base ;", declaration + " ;", "\t", "Create()", "\t{", "\t}"};
}

// A static set once goes together with the line that sets it, while one used twice stays and ends
// the sweep, so an unused name after it stays too. The last name left is kept even if unused.
// Entries removed behind a named static each leave their blank, which is why restore_delay ends up
// with three blanks before the ";".
const CleanupCase kCleanupCases[] = {
    {"UnusedThenSetOnceThenUsedTwice",
     {"piece base ;", "static-var Var_Static00 ,Var_Static01 ,Var_Static02 ;", "\t", "Create()", "\t{",
      "\t\tVar_Static01 = 1;", "\t\tVar_Static02 = 2;", "\t\tMOVE base to x-axis Var_Static02 NOW;", "\t}"},
     3,
     {"piece base ;", "static-var Var_Static02 ;", "\t", "Create()", "\t{", "\t\tVar_Static02 = 2;",
      "\t\tMOVE base to x-axis Var_Static02 NOW;", "\t}"}},
    {"StopsAtTheFirstUsedTwice",
     {"piece base ;", "static-var Var_Static00 ,Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static00 = 1;",
      "\t\tMOVE base to x-axis Var_Static00 NOW;", "\t}"},
     3,
     {"piece base ;", "static-var Var_Static00 ,Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static00 = 1;",
      "\t\tMOVE base to x-axis Var_Static00 NOW;", "\t}"}},
    {"LastEntryLeavesTwoBlanksAndTheSingleNameStays",
     {"piece base ;", "static-var Var_Static00 ,Var_Static01 ;", "\t", "Create()", "\t{", "\t}"},
     3,
     {"piece base ;", "static-var Var_Static01 ;", "\t", "Create()", "\t{", "\t}"}},
    {"NamedEntriesKeepTheirBlanks",
     {"piece base ;", "static-var restore_delay ,Var_Static01 ,Var_Static02 ;", "\t", "Create()", "\t{",
      "\t\tSLEEP restore_delay;", "\t}"},
     3,
     {"piece base ;", "static-var restore_delay   ;", "\t", "Create()", "\t{", "\t\tSLEEP restore_delay;", "\t}"}},
    {"WithoutPiecesTheDeclarationIsMetFirst",
     {"static-var Var_Static00 ,Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static01 = 1;",
      "\t\tMOVE base to x-axis Var_Static01 NOW;", "\t}"},
     2,
     {"static-var Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static01 = 1;",
      "\t\tMOVE base to x-axis Var_Static01 NOW;", "\t}"}},
    {"WithoutPiecesTheOneUseGoesWithItsEntry",
     {"static-var Var_Static00 ,Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static00 = 1;",
      "\t\tVar_Static01 = 1;", "\t\tVar_Static01 = 2;", "\t}"},
     2,
     {"static-var Var_Static01 ;", "\t", "Create()", "\t{", "\t\tVar_Static01 = 1;", "\t\tVar_Static01 = 2;", "\t}"}},
    {"NoStaticsNoChange",
     {"piece base ;", "Create()", "\t{", "\t\tHIDE base;", "\t}"},
     1,
     {"piece base ;", "Create()", "\t{", "\t\tHIDE base;", "\t}"}},
    {"ThirtySweepsAtMost",
     ThirtyFiveUnusedStatics(),
     3,
     {"piece base ;", "static-var Var_Static1E ,Var_Static1F ,Var_Static20 ,Var_Static21 ,Var_Static22 ;", "\t",
      "Create()", "\t{", "\t}"}},
};

INSTANTIATE_TEST_SUITE_P(PostCleanup, PostCleanupTable, ::testing::ValuesIn(kCleanupCases),
                         [](const ::testing::TestParamInfo<CleanupCase>& info) { return info.param.name; });

struct ErrorCase {
  const char* line;
  const char* status;
};

// The search ignores case and matches inside words, so "terrain" counts as ERR. var03 and var0F
// count as VAR but var12 does not.
TEST(PostCleanup, ErrorSearchDecidesTheFinalStatus) {
  const ErrorCase cases[] = {
      {"\t\tEXPLODE terrain type SHATTER;", "ERREUR ERR"},
      {"\t\t ERR SLEEP :=> 00 30 01 11", "ERREUR ERR"},
      {"\t\tHIDE Err=>10 00 00 00;", "ERREUR ERR"},
      {"\t\tvar03 = 1;", "ERREUR VAR"},
      {"\t\tvar0F = 1;", "ERREUR VAR"},
      {"\t\tvar12 = 1;", "UNSCRIPT COMPLETED"},
      {"\t\tbase = var01 + err;", "ERREUR VAR"},  // the first position decides
      {"\t\tbase = err + var01;", "ERREUR ERR"},
      {"\t\tHIDE base;", "UNSCRIPT COMPLETED"},
  };
  for (const ErrorCase& c : cases) {
    Session s;
    RunPost(s, {"piece base ;", "Create()", "\t{", c.line, "\t}"}, 1, {"base"});
    EXPECT_EQ(s.recorder.statuses.back(), c.status) << c.line;
    // The search only sets the status; the offending line stays as it was.
    EXPECT_EQ(Body(s), (Lines{"piece base ;", "Create()", "\t{", c.line, "\t}"})) << c.line;
  }
}

TEST(PostCleanup, LineZeroIsNeverSearched) {
  Session s;
  RunPost(s, {"piece terrain ,var01 ;", "Create()", "\t{", "\t}"}, 1, {"terrain", "var01"});
  EXPECT_EQ(s.recorder.statuses.back(), "UNSCRIPT COMPLETED");
}

TEST(PostCleanup, ErrorTextStaysAndTheBannerIsAddedAllTheSame) {
  Session s;
  RunPost(s, {"piece base ;", "Create()", "\t{", "\t\tvar00 = 1;", "\t}"}, 1, {"base"}, 0,
          "C:\\TA\\units\\ARMTANK.COB");
  const std::vector<std::string>& log = s.recorder.log;
  // Guards the log.end() - 4 below, which would be out of range on a shorter log.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"status:ERREUR VAR", "repaint", "gauge.progress:5", "repaint"}));
  EXPECT_EQ(s.recorder.status, "ERREUR VAR");
  const std::string banner =
      std::string("// C:\\TA\\units\\ARMTANK.COB DECIPHERED BY QUORVEL Ver 3.1 ") + kAuthorCredit;
  const Lines lines = s.Lines();
  // Two banner lines plus the five given ones; it also guards the indexing below.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], banner);
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "piece base ;");
  EXPECT_TRUE(BosFileBytes(s.lines).starts_with(banner + "\r\n \r\npiece base ;\r\n"));
}

}  // namespace
}  // namespace quorvel::test

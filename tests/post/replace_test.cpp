#include <gtest/gtest.h>

#include "post/passes.h"
#include "post_support.h"

namespace quorvel::test {
namespace {

struct ReplaceCase {
  const char* name;
  Lines lines;
  std::string replacement, search, selector;
  Lines expected;
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceInScriptsTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceInScriptsTable, EditsTheSelectedLines) {
  const ReplaceCase& c = GetParam();
  Session s;
  s.lines.assign(c.lines.begin(), c.lines.end());
  s.recorder.ClearLog();
  post::ReplaceInScripts(s.lines, {c.selector, c.search, c.replacement});
  EXPECT_EQ(s.Lines(), c.expected);
  // It never reports anything.
  EXPECT_TRUE(s.recorder.log.empty());
}

const ReplaceCase kReplaceCases[] = {
    {"StarEditsDeclarationsAndIncludesToo",
     {"piece base ,var00 ;", "static-var Var_Static00 ;", "\t", "#DEFINE X var00", "Go(var00)", "\t{", "\t\tvar00 = 1;",
      "\t}"},
     "speed",
     "var00",
     "*",
     {"piece base ,speed ;", "static-var Var_Static00 ;", "\t", "#DEFINE X speed", "Go(speed)", "\t{", "\t\tspeed = 1;",
      "\t}"}},
    {"PrefixSelectsEveryScriptWhoseNameBeginsWithIt",
     {"AimPrimary(var00)", "\t{", "\t\tvar00 = 1;", "\t}", "Create(var00)", "\t\tvar00 = 2;", "aimfromsecondary(var00)",
      "\t\tVAR00 = 3;"},
     "heading",
     "var00",
     "aim",
     {"AimPrimary(heading)", "\t{", "\t\theading = 1;", "\t}", "Create(var00)", "\t\tvar00 = 2;",
      "aimfromsecondary(heading)", "\t\theading = 3;"}},
    {"PrefixThatNoHeadMatchesChangesNothing",
     {"static-var var00 ;", "Create(var00)", "\t\tvar00 = 2;"},
     "x",
     "var00",
     "killed",
     {"static-var var00 ;", "Create(var00)", "\t\tvar00 = 2;"}},
    {"RunEndsAtTheFirstLineWithoutTab",
     {"Fire1(var00)", "\t\tvar00 = 1;", "#INCLUDE \"var00\"", "\t\tvar00 = 2;", "Fire2(var00)", "\t\tvar00 = 3;"},
     "barrel",
     "var00",
     "FIRE",
     {"Fire1(barrel)", "\t\tbarrel = 1;", "#INCLUDE \"var00\"", "\t\tvar00 = 2;", "Fire2(barrel)", "\t\tbarrel = 3;"}},
    {"EveryOccurrenceInAnyLetterCase", {"\t\tvar01 = VAR01 + Var01;"}, "x", "var01", "*", {"\t\tx = x + x;"}},
    {"ScanningGoesOnAfterTheInsertedReplacement",
     {"var0var0", "\tvar0"},
     "var00",
     "var0",
     "*",
     {"var00var00", "\tvar00"}},
    {"DeletingDoesNotRescanTheJoinedText", {",,AA"}, "", ",a", "*", {",A"}},
    {"MatchesInsideLongerNames", {"\t\tmyvar00x = 1;"}, "P", "VAR00", "*", {"\t\tmyPx = 1;"}},
    {"OnlyLettersAToZAreFolded",
     {"\t\t{x}", "\t\t\xe9t\xe9", "\t\t@"},
     "!",
     "[X]",
     "*",
     {"\t\t{x}", "\t\t\xe9t\xe9", "\t\t@"}},
    {"NonAsciiBytesMatchOnlyThemselves", {"\t\t\xe9t\xe9 \xc9T\xc9"}, "e", "\xc9", "*", {"\t\t\xe9t\xe9 eTe"}},
    {"EmptyAndShortLinesStay",
     {"", "Fi", "Fire()", "\t", "\t\tvar00"},
     "x",
     "var00",
     "fire",
     {"", "Fi", "Fire()", "\t", "\t\tx"}},
    {"SearchLongerThanTheLine", {"\tvar", "var0"}, "x", "var00", "*", {"\tvar", "var0"}},
    {"LastScriptRunsToTheEnd",
     {"Create()", "\t\tvar00;", "Killed(var00)", "\t{", "\t\tvar00;", "\t}"},
     "severity",
     "var00",
     "killed",
     {"Create()", "\t\tvar00;", "Killed(severity)", "\t{", "\t\tseverity;", "\t}"}},
};

INSTANTIATE_TEST_SUITE_P(ReplaceInScripts, ReplaceInScriptsTable, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test

/*
 * Checks the text replacement on which the naming steps rest, first with single replacements and
 * then with tables of them. A replacement consists of a selector, a search text and the new text;
 * the selector is either a star for every line or the beginning of a script's name. The first
 * table compares edited lines with fixed results. The second has no fixed results: it runs the
 * rows one by one and demands the same text from the combined run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "post/passes.h"
#include "post_support.h"

namespace quorvel::test {
namespace {

struct ReplaceCase {
  const char* name;
  Lines lines;
  // The order here is the reverse of post::Replacement, which takes the selector first. All three
  // are strings, so a mix-up would compile without complaint.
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
  // The fields are turned round here into the order of post::Replacement.
  post::ReplaceInScripts(s.lines, {c.selector, c.search, c.replacement});
  EXPECT_EQ(s.Lines(), c.expected);
  // It never reports anything.
  EXPECT_TRUE(s.recorder.log.empty());
}

// Some rows guard the scan itself. Replacing "var0" by "var00" must go on behind the inserted
// text, or it would find its own result again and never finish. Deleting ",a" from ",,AA" leaves
// ",A", which is not searched a second time. "[" and "{" differ by the same single bit as a
// capital and its small letter, so folding by that bit alone would wrongly match "{x}". In the run
// row, the #INCLUDE line has no tab and ends Fire1, so the tabbed line after it is not edited.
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

// A table of rows runs as the rows one after the other would: rows that
// replace in every line share one search, so a later row must still see what
// an earlier one wrote or removed, and a selector must see the heads as the
// rows before it left them.
struct TableCase {
  const char* name;
  Lines lines;
  // The order of the rows matters, since each row works on the text the previous ones left.
  std::vector<post::Replacement> rows;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class ReplacementTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReplacementTable, RunsAsTheRowsOneAfterTheOther) {
  const TableCase& c = GetParam();
  LineList oneByOne(c.lines.begin(), c.lines.end());
  // Sums the edited lines over the rows, so a line changed by three rows counts three times.
  size_t editedOneByOne = 0;
  // This plain loop is the reference: the combined runs below are measured against its text and
  // its count.
  for (const post::Replacement& row : c.rows) editedOneByOne += post::ReplaceInScripts(oneByOne, row);

  LineList table(c.lines.begin(), c.lines.end());
  post::Text(table, 0).Replace(c.rows);
  EXPECT_EQ(Lines(table.begin(), table.end()), Lines(oneByOne.begin(), oneByOne.end()));

  // The rows that replace in every line, together, also tell how many lines
  // each one edited.
  std::vector<post::Replacement> everywhere;
  // Keeps the star rows, because ReplaceEverywhere is checked only with rows that apply to every
  // line.
  for (const post::Replacement& row : c.rows)
    if (row.selector == "*") everywhere.push_back(row);
  // If a row with a selector was left out, neither the text nor the count could match the
  // reference, which includes that row.
  if (everywhere.size() != c.rows.size()) return;
  LineList together(c.lines.begin(), c.lines.end());
  EXPECT_EQ(post::Text(together, 0).ReplaceEverywhere(everywhere), editedOneByOne);
  EXPECT_EQ(Lines(together.begin(), together.end()), Lines(oneByOne.begin(), oneByOne.end()));
}

const TableCase kTableCases[] = {
    {"LaterRowFindsWhatAnEarlierOneWrote",
     {"Go(var00)", "\t\tvar00 = 1;", "\t\tx = 2;"},
     {{"*", "var00", "abc"}, {"*", "abc = 1", "abc = TRUE"}}},
    {"EarlierRowRemovesWhatALaterOneSearches",
     {"static-var Var_Static01 ,Var_Static02 ;", "\t\tVar_Static01 = 1;"},
     {{"*", ",Var_Static02", ""},
      {"*", "Var_Static01 ,Var_Static02", "gone"},
      {"*", "static-var Var_Static01  ;", " "}}},
    {"RowsSharingNoCharacter", {"\t\tqq = zz;", "\t\tzz;", "\t\tqq;"}, {{"*", "qq", "a"}, {"*", "zz", "b"}}},
    {"MoreRowsThanOneSearchServes",
     {"\t\ta;", "\t\tb c d e f g h i j;"},
     {{"*", "a", "b"},
      {"*", "b", "c"},
      {"*", "c", "d"},
      {"*", "d", "e"},
      {"*", "e", "f"},
      {"*", "f", "g"},
      {"*", "g", "h"},
      {"*", "h", "i"},
      {"*", "i", "j"},
      {"*", "j", "k"}}},
    {"SelectorSeesAHeadRenamedInEveryLine",
     {"oldx(var00)", "\t\tvar00 = 1;", "Create()", "\t\tvar00 = 2;"},
     {{"*", "old", "fire"}, {"fire", "var00", "barrel"}}},
    {"SelectorSeesAHeadRenamedByAnEarlierSelector",
     {"AimPrimary(var00)", "\t\tvar00 = 1;", "FirePrimary(var00)"},
     {{"aim", "aim", "fire"}, {"fire", "var00", "x"}, {"*", "x", "y"}}},
    {"HeadRenamedAwayFromASelector",
     {"FirePrimary(var00)", "\t\tvar00 = 1;"},
     {{"*", "FirePrimary", "Shoot"}, {"fire", "var00", "x"}}},
    {"SelectorLongerThanEightBytes",
     {"motioncontrol(var00)", "\t\tvar00;", "motioncontro(var00)", "\t\tvar00;"},
     {{"motioncontrol", "var00", "moving"}, {"*", "var00", "z"}}},
};

// The rows' names serve as test names here too, so each must be unique within this table.
INSTANTIATE_TEST_SUITE_P(Text, ReplacementTable, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test

// Block closing, the RETURN forms and the head's argument names: the parts of
// a statement step that depend on the branch targets and the walk's position.
#include <gtest/gtest.h>

#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

// The walk runs from the script's end towards its start, so a block is met at its last word, @W,
// and closes when the target at BranchCursor is the word after it. Each closing adds a tab, puts
// its brace on top of the lines so far and lowers BranchCursor by one. With two blocks the first
// brace goes in at three tabs and the second above it at four, and the cursor goes from 1 to -1.
// `after` is 0 throughout because closing does not consume the word.
TEST(BlockClosing, ClosesEveryBlockEndingAtTheWord) {
  RunStatementTable({
      {.name = "one block ending on the piece operand of a SHOW",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  SHOW
@W:
  word 0
@end:
)",
       .lines = {"\t\t\t}"},
       .after = 0,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t"},
      {.name = "two blocks ending at one word: the deeper brace first",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @end
  SHOW
@W:
  word 0
@end:
)",
       .lines = {"\t\t\t\t}", "\t\t\t}"},
       .after = 0,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t\t"},
      {.name = "three blocks ending at one word",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @end
  push_local 2
  JUMP_IF_FALSE @end
@W:
  word 0x11111111
@end:
)",
       .lines = {"\t\t\t\t\t}", "\t\t\t\t}", "\t\t\t}"},
       .after = 0,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t\t\t"},
      {.name = "a block ending on the axis operand of a MOVE",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_const 163840
  push_const 163840
  MOVE 0
@W:
  word 1
@end:
)",
       .lines = {"\t\t\t}"},
       .after = 0,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t"},
      {.name = "only the target at BranchCursor is compared",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @outer
  push_local 1
  JUMP_IF_FALSE @inner
  HIDE
@W:
  word 0
@inner:
  SHOW 1
@outer:
)",
       // @W is the inner block's last word, but the outer block, at
       // BranchCursor, has not been closed yet.
       .lines = {},
       .after = 0,
       .result = false,
       .branchCursorAfter = 1},
      {.name = "a target below the counter's next word closes nothing",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
@end:
  SHOW 0
@W:
  word 0
)",
       .lines = {},
       .after = 0,
       .result = false,
       .branchCursorAfter = 0},
      {.name = "no open block left (BranchCursor -1): the word is just passed over",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  SHOW
@W:
  word 0
@end:
)",
       .lines = {},
       .after = 0,
       .result = false,
       .setup = {.branchCursor = -1},
       .branchCursorAfter = -1},
  });
}

// Block closing only reports; the same word is translated on the next call.
TEST(BlockClosing, TheNextCallTranslatesTheSameWord) {
  Session s;
  const std::string listing = ScriptListing(R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_const 0
  push_const 163840
@W:
  MOVE_NOW 1 2
  word 0x11111111
@end:
)");
  // Counted from @W, the MOVE_NOW and its two operands are words w to w+2, the filler is w+3 and
  // the block's target is w+4.
  s.Load(BuildCob(listing, TablePieces(), kTableStatics));
  // The block ends at the filler word above the MOVE; close it there first.
  const int32_t w = LabelIndex(listing);
  SessionWalk walk(s);
  // Starting at w+3 makes the next word equal to the target, which is what closes the block.
  PrepareWalk(walk, w + 3, {});
  EXPECT_EQ(TranslateStatement(walk), Step::ClosedBlocks);
  EXPECT_EQ(s.Lines(), (std::vector<std::string>{"\t\t\t}"}));
  // The cursor has not moved, so the next call sees the filler again. Its target is used up by
  // then, and the word is no statement, so that call passes over it without adding a line.
  EXPECT_EQ(walk.cursor.offset, Off(w + 3));
  EXPECT_EQ(TranslateStatement(walk), Step::PassOver);
  EXPECT_EQ(s.Lines().size(), 1u);
  // The MOVE itself lies inside the block, at three tabs.
  walk.cursor = {Off(w), w};
  EXPECT_EQ(TranslateStatement(walk), Step::Translated);
  // New lines go in at the top, hence index 0. The indent left by the closed block carries over to
  // this statement, and the pushed 163840 prints as 1.00.
  EXPECT_EQ(s.Lines()[0], "\t\t\tMOVE turret to z-axis <1.00> NOW;");
}

// A RETURN takes three words, its own and the two below it, and only the word directly below
// decides the form: 0 or anything else. A 0 can close two blocks at once, so three blocks take
// BranchCursor from 2 to 0. A TRUE that is not the first step always brings a brace of its own and
// closes one block at most, so two blocks take it from 1 to 0. The table keeps these results as
// they are, uneven braces included.
TEST(ReturnForm, PrintsByValueFirstStepAndBlocks) {
  RunStatementTable({
      {.name = "0 at the script's end prints nothing",
       .listing = R"(
  word 0x11111111
  push_const 0
@W:
  RETURN
)",
       .lines = {},
       .after = -3,
       .setup = {.firstStep = true}},
      {.name = "0 elsewhere that ends no block prints nothing either",
       .listing = R"(
  word 0x11111111
  push_const 0
@W:
  RETURN
)",
       .lines = {},
       .after = -3},
      {.name = "0 pushed from a local is still a return of 0",
       .listing = R"(
  push_local 0
@W:
  RETURN
)",
       .lines = {},
       .after = -3},
      {.name = "0 ending a block: the RETURN line above the brace, one tab deeper",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_const 0
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\tRETURN ( 0 );", "\t\t\t}"},
       .after = -3,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t"},
      {.name = "0 ending two blocks: the second brace above the RETURN line",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @end
  push_const 0
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\t\t}", "\t\t\tRETURN ( 0 );", "\t\t\t}"},
       .after = -3,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t\t"},
      {.name = "0 ending three blocks closes two; the third target stays",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @end
  push_local 2
  JUMP_IF_FALSE @end
  push_const 0
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\t\t}", "\t\t\tRETURN ( 0 );", "\t\t\t}"},
       .after = -3,
       .branchCursorAfter = 0,
       .indentAfter = "\t\t\t\t"},
      {.name = "TRUE as the first step: the RETURN line alone",
       .listing = R"(
  push_const 1
@W:
  RETURN
)",
       .lines = {"\t\tRETURN ( TRUE );"},
       .after = -3,
       .setup = {.firstStep = true},
       .indentAfter = "\t\t"},
      {.name = "TRUE elsewhere: with a brace below, both one tab deeper",
       .listing = R"(
  push_const 1
@W:
  RETURN
)",
       .lines = {"\t\t\tRETURN ( TRUE );", "\t\t\t}"},
       .after = -3,
       .indentAfter = "\t\t\t"},
      {.name = "TRUE elsewhere ending a block: one more brace above, deeper again",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_const 1
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\t\t}", "\t\t\tRETURN ( TRUE );", "\t\t\t}"},
       .after = -3,
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t\t"},
      {.name = "TRUE elsewhere ending two blocks closes only one of them",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_local 1
  JUMP_IF_FALSE @end
  push_const 1
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\t\t}", "\t\t\tRETURN ( TRUE );", "\t\t\t}"},
       .after = -3,
       .branchCursorAfter = 0,
       .indentAfter = "\t\t\t\t"},
      {.name = "TRUE as the first step ending a block",
       .listing = R"(
  push_local 0
  JUMP_IF_FALSE @end
  push_const 7
@W:
  RETURN
@end:
)",
       .lines = {"\t\t\t}", "\t\tRETURN ( TRUE );"},
       .after = -3,
       .setup = {.firstStep = true},
       .branchCursorAfter = -1,
       .indentAfter = "\t\t\t"},
      {.name = "a local's value word 3 prints TRUE",
       .listing = R"(
  push_local 3
@W:
  RETURN
)",
       .lines = {"\t\tRETURN ( TRUE );"},
       .after = -3,
       .setup = {.firstStep = true}},
      {.name = "the three words are consumed whatever they hold",
       .listing = R"(
  word 0x22222222
  word -1
@W:
  RETURN
)",
       .lines = {"\t\tRETURN ( TRUE );"},
       .after = -3,
       .setup = {.firstStep = true}},
  });
}

TEST(HeadArguments, EachCreationWordAddsTheNextName) {
  Session s;
  const std::string listing = ScriptListing(R"(
  CREATE_LOCAL
  CREATE_LOCAL
@W:
  CREATE_LOCAL
)");
  s.Load(BuildCob(listing));
  const int32_t w = LabelIndex(listing);
  SessionWalk walk(s);
  PrepareWalk(walk, w, {});
  // Each creation word is a single word, so the cursor must go down by exactly one per call; the
  // ASSERT stops the loop at the first wrong step. Names are given in walking order, so the word
  // highest in the file becomes var00.
  for (int32_t word = w; word > w - 3; --word) {
    ASSERT_EQ(walk.cursor.offset, Off(word));
    EXPECT_EQ(TranslateStatement(walk), Step::Translated);
  }
  EXPECT_EQ(walk.argumentList, "var00,var01,var02");
  EXPECT_EQ(walk.argumentCount, 3);
  EXPECT_EQ(walk.cursor.offset, Off(w - 3));
  EXPECT_EQ(walk.cursor.word, w - 3);
  // Creation words add to the argument list and leave the shown lines alone.
  EXPECT_TRUE(s.Lines().empty());

  // The number is ArgumentCount in hexadecimal, two digits at least.
  PrepareWalk(walk, w, {});
  walk.argumentList = "x";
  walk.argumentCount = 10;
  // Ten is 0A in hexadecimal, and the comma appears because the list already holds a name.
  EXPECT_EQ(TranslateStatement(walk), Step::Translated);
  EXPECT_EQ(walk.argumentList, "x,var0A");
  EXPECT_EQ(walk.argumentCount, 11);
}

// The worked example, one call at a time as the driver makes them.
TEST(WorkedExample, EachCallOfTheWalk) {
  Session s;
  s.Load(BuildCob(kWorkedExampleListing, WorkedExamplePieces()));
  SessionWalk walk(s);
  ASSERT_EQ(walk.branchCursor, 0);
  // Word 10 follows the SHOW's operand at word 9, so the IF block must close when the walk reaches
  // word 9.
  ASSERT_EQ(s.file().BranchTargets()[0], 10);
  walk.cursor = {Off(12), 12};
  walk.indent = "\t\t";
  walk.firstStep = true;

  struct Call {
    int32_t word;
    Step result;
    std::vector<std::string> inserted;  // top first
  };
  // The RETURN takes words 12 to 10 and prints nothing. Word 9 is visited twice, first to close
  // the block and then to be passed over as an operand. The IF at word 6 takes its condition with
  // it, so the next call is already at word 0, the creation word.
  const std::vector<Call> expected = {
      {12, Step::Translated, {}}, {9, Step::ClosedBlocks, {"\t\t\t}"}},
      {9, Step::PassOver, {}},    {8, Step::Translated, {"\t\t\tSHOW turret;"}},
      {7, Step::PassOver, {}},    {6, Step::Translated, {"\t\tIF (var00 == 1 )", "\t\t\t{"}},
      {0, Step::Translated, {}},
  };
  size_t i = 0;
  // The walk is over once the offset falls below byte 44, where word 0 lies. The second condition
  // bounds the loop if the cursor ever stops moving.
  while (walk.cursor.offset >= 44 && i < expected.size() + 2) {
    const Call* want = i < expected.size() ? &expected[i] : nullptr;
    const size_t before = s.lines.size();
    // The cursor holds a byte offset and a word counter that must agree: byte 92 is (92 - 44) / 4
    // = word 12.
    const int32_t word = (walk.cursor.offset - 44) / 4;
    ASSERT_EQ(walk.cursor.word, word) << "call " << i;
    const Step step = TranslateStatement(walk);
    // Only the call at the script's end counts as the first step; a RETURN met later takes the
    // other form.
    walk.firstStep = false;
    const std::vector<std::string> lines = s.Lines();
    // Lines are inserted at the top, so those added by this call are the first ones, as many as
    // the list has grown by.
    const std::vector<std::string> inserted(lines.begin(), lines.begin() + static_cast<long>(lines.size() - before));
    ASSERT_NE(want, nullptr) << "an extra call at word " << word;
    EXPECT_EQ(word, want->word) << "call " << i;
    EXPECT_EQ(step, want->result) << "call " << i;
    EXPECT_EQ(inserted, want->inserted) << "call " << i;
    // A passed-over word leaves the cursor where it is, so the caller must step down. After
    // ClosedBlocks it must not, or the statement at that word would be missed.
    if (step == Step::PassOver) walk.cursor.Down(1);
    ++i;
  }
  EXPECT_EQ(i, expected.size());
  // Byte 40 is one word below word 0, and the indent is back at two tabs because the IF undid the
  // tab that its closing brace had added.
  EXPECT_EQ(walk.cursor.offset, 40);
  EXPECT_EQ(walk.argumentList, "var00");
  EXPECT_EQ(walk.indent, "\t\t");
}

}  // namespace
}  // namespace quorvel::test

// The expression rebuilder: exact text and where it leaves the walk for every
// shape it reads, the fixed shapes, the markers, and the function-value reads.
// Locals print as var00..., statics 0 to 7 as Var_Static00..., pieces 0 to 7
// are base, turret, arm, door, flare, barrel, sleeve and pad.
#include "translate/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

// Checks the text RebuildExpression gives for a script expression read downwards from its last
// word, and where that walk ends. Each row holds a listing, the expected text and the end
// position; RunExpressionTable assembles the listing into a fresh Session, puts a cursor on the
// word labelled @W and compares the results. The Expression tests share that runner and differ in
// the shapes they lay out, from single operands to whole GET frames. The GetFrame test has its own
// loop and calls ReadGetFrame directly to pin its argument rules.
struct ExpressionCase {
  std::string name;
  std::string listing;  // @W labels the expression's last word
  std::string text;
  // The filler is word 0, so in the five-word sum of two locals the operator is word 5, and -5
  // means the walk ended on the filler, one word below the expression. A lone operand ends on its
  // own push opcode instead, hence -1.
  int32_t after;  // WalkCursor and WordCounter afterwards, relative to @W
};

// A filler word lies below every expression, so that reading past its first
// word reads a known word.
void RunExpressionTable(const std::vector<ExpressionCase>& cases) {
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE("case: " + c.name);
    // A new Session for each case keeps lines and loaded words of one case out of the next.
    Session s;
    const std::string listing = ScriptListing("word 0x7F7F7F7F\n" + c.listing);
    s.Load(BuildCob(listing, TablePieces(), kTableStatics));
    // The index is taken from the full listing, filler included, so that it matches the words just
    // loaded.
    const int32_t w = LabelIndex(listing);
    // Byte offset and word counter start on the same word and have to move in step; they are
    // checked separately below, so a walk that updates just one of them fails.
    WalkCursor cursor{Off(w), w};
    EXPECT_EQ(RebuildExpression(s.file(), cursor), c.text);
    // The message turns the byte offset back into a word distance from @W, which can be compared
    // directly with the case's after value.
    EXPECT_EQ(cursor.offset, Off(w + c.after)) << "cursor at word " << (cursor.offset - 44) / 4 - w;
    EXPECT_EQ(cursor.word, w + c.after);
    // The rebuilder hands its text back to the caller; a line written to the session during the
    // walk is a failure.
    EXPECT_TRUE(s.Lines().empty());
  }
}

// The word below the value decides how the value prints. Locals are unsigned hex with at least two
// digits: 10 gives 0A, 300 gives 12C and -1 gives FFFFFFFF. A static with no name leaves just the
// trailing blank, and an unknown opcode is shown byte by byte in the err marker. In the last row
// the unit-value read wins: the 7 is not printed and the walk goes on through the read's own push.
TEST(Expression, SingleOperands) {
  RunExpressionTable({
      {"constant", "push_const\n@W:\nword 5", "5 ", -1},
      {"negative constant", "push_const\n@W:\nword -7", "-7 ", -1},
      {"local 10", "push_local\n@W:\nword 10", "var0A ", -1},
      {"local 300", "push_local\n@W:\nword 300", "var12C ", -1},
      {"local -1 as unsigned", "push_local\n@W:\nword -1", "varFFFFFFFF ", -1},
      {"static", "push_static\n@W:\nword 5", "Var_Static05 ", -1},
      {"static slot without a name", "push_static\n@W:\nword 50", " ", -1},
      {"static beyond the table", "push_static\n@W:\nword 100000", " ", -1},
      {"no push opcode below the value", "word 0x11111111\n@W:\nword 5", " err(11 11 11 11) ", -1},
      {"a unit-value read below a value word", "push_const 4\nGET_UNIT_VALUE\n@W:\nword 7", "GET HEALTH", -4},
  });
}

TEST(Expression, OperatorTexts) {
  const struct {
    const char* op;
    const char* text;
  } ops[] = {
      {"ADD", " + "},
      {"SUB", " - "},
      {"MUL", " * "},
      {"DIV", " / "},
      {"BITWISE_AND", " & "},
      {"BITWISE_OR", " | "},
      {"BITWISE_XOR", " ^ "},
      {"LESS", " < "},
      {"LESS_EQUAL", " <= "},
      {"GREATER", " > "},
      {"GREATER_EQUAL", " >= "},
      {"EQUAL", " == "},
      {"NOT_EQUAL", " != "},
      {"AND", " && "},
      {"OR", " || "},
      {"XOR", " ^^ "},
  };
  std::vector<ExpressionCase> cases;
  // The opcode name serves as both the case name and the labelled last word. Two pushes and the
  // operator make five words, so each case ends at -5.
  for (const auto& o : ops)
    cases.push_back(
        {o.op, std::string("push_local 0\npush_local 1\n@W:\n") + o.op, std::string("var00") + o.text + "var01 ", -5});
  RunExpressionTable(cases);
}

// Chains print from left to right in word order without brackets. An equality on the left keeps
// its own trailing blank, which gives two blanks before the next operator. When the right operand
// is itself a sum, the walk still steps down in pairs of value and opcode: below MUL at word 8 it
// takes words 7 and 6, then 5 and 4, so the local numbers 2 and 1 land in the opcode place and
// appear as err markers, and it stops at word 3.
TEST(Expression, ChainsAndEqualities) {
  RunExpressionTable({
      {"sum of two", "push_local 0\npush_local 1\n@W:\nADD", "var00 + var01 ", -5},
      {"sum of three", "push_local 0\npush_local 1\nADD\npush_local 2\n@W:\nADD", "var00 + var01 + var02 ", -8},
      {"product then sum", "push_local 0\npush_local 1\nMUL\npush_local 2\n@W:\nADD", "var00 * var01 + var02 ", -8},
      {"sum compared", "push_local 0\npush_local 1\nADD\npush_local 2\n@W:\nEQUAL", "var00 + var01 == var02 ", -8},
      {"equality as the right operand", "push_local 0\npush_local 1\npush_const 2\nEQUAL\n@W:\nAND",
       "var00 && var01 == 2 ", -8},
      {"comparison or equality", "push_local 0\npush_const 1\nLESS\npush_local 1\npush_const 2\nEQUAL\n@W:\nOR",
       "var00 < 1 || var01 == 2 ", -11},
      {"equality as the leftmost of three, completed by the tail",
       "push_local 0\npush_const 1\nEQUAL\npush_local 1\nAND\npush_local 2\n@W:\nAND", "var00 == 1  && var01 && var02 ",
       -11},
      {"equality as the left operand of the top operator", "push_local 0\npush_const 1\nEQUAL\npush_local 1\n@W:\nAND",
       "var00 == 1  && var01 ", -8},
      {"four operands", "push_local 0\npush_local 1\nADD\npush_local 2\nADD\npush_local 3\n@W:\nADD",
       "var00 + var01 + var02 + var03 ", -11},
      {"four operands, mixed operators", "push_local 0\npush_local 1\nMUL\npush_local 2\nSUB\npush_local 3\n@W:\nDIV",
       "var00 * var01 - var02 / var03 ", -11},
      {"five operands", "push_local 0\npush_local 1\nADD\npush_local 2\nADD\npush_local 3\nADD\npush_local 4\n@W:\nADD",
       "var00 + var01 + var02 + var03 + var04 ", -14},
      {"a parenthesised right operand is not followed", "push_local 0\npush_local 1\npush_local 2\nADD\n@W:\nMUL",
       " *  err(02 00 00 00)  err(01 00 00 00) ", -5},
      {"an equality as an inner operator's right operand replaces its pending operator",
       "push_local 0\npush_local 1\npush_const 2\nEQUAL\nAND\npush_local 3\n@W:\nOR", "var00var01 == 2  || var03 ",
       -11},
      {"a second operand that is no push gives its words back",
       "push_local 0\nword 0x11111111\nword 5\nADD\npush_local 1\n@W:\nADD", " +  + var01  err(11 11 11 11) ", -6},
  });
}

// NOT adds one word, so two operands with one NOT end at -6 instead of -5. The position of the
// exclamation mark depends on which operand carries the NOT, and the inner right operand has it at
// the very end of the text. As the top word, NOT is taken where an operator would stand, so the
// operand below it is read too and printed in front.
TEST(Expression, NotPlacement) {
  RunExpressionTable({
      {"NOT on the leftmost operand", "push_local 0\nNOT\npush_local 1\n@W:\nAND", "!var00 && var01 ", -6},
      {"NOT on the right operand: no blank after the operator", "push_local 0\npush_local 1\nNOT\n@W:\nAND",
       "var00 && !var01 ", -6},
      {"NOT before an inner operator's right operand is appended to the result",
       "push_local 0\npush_local 1\nNOT\nAND\npush_local 2\n@W:\nADD", "var00 && var01 + var02 !", -9},
      {"NOT as the top word reads one more operand below", "push_const 9\npush_local 0\n@W:\nNOT", "9 !var00 ", -5},
  });
}

TEST(Expression, OrOfEqualitiesShape) {
  // The string ends with the @W label, so the operator each row appends becomes the labelled last
  // word. The shape takes eleven words; with a two-word push below and the operator on top the
  // walk covers fourteen, hence -14.
  const std::string orOfEqualities = "push_local 0\npush_const 1\nEQUAL\npush_local 1\npush_const 2\nEQUAL\nOR\n@W:\n";
  RunExpressionTable({
      {"under AND", "push_local 5\n" + orOfEqualities + "AND", "(var05)  && (var00 == 1 || var01 == 2 )", -14},
      {"under OR", "push_local 5\n" + orOfEqualities + "OR", "(var05)  || (var00 == 1 || var01 == 2 )", -14},
      {"constant leftmost", "push_const 3\n" + orOfEqualities + "AND", "(3)  && (var00 == 1 || var01 == 2 )", -14},
      {"static leftmost", "push_static 1\n" + orOfEqualities + "AND", "(Var_Static01)  && (var00 == 1 || var01 == 2 )",
       -14},
      {"leftmost that is no push: the marker follows the pending text",
       "word 0x11111111\nword 5\n" + orOfEqualities + "AND",
       "(var00 == 1 || var01 == 2 ) err(11 11 11 11)  && (var00 == 1 || var01 == 2 )", -14},
      {"an OR over no equality writes nothing", "push_local 0\npush_local 1\npush_local 2\nOR\n@W:\nAND",
       "var01 && var02 ", -6},
      {"an OR over one equality: the value of its left operand is read again",
       "push_local 5\npush_local 0\npush_local 1\npush_const 2\nEQUAL\nOR\n@W:\nAND", "var05 &&  || var01 == 2 var01 ",
       -11},
  });
}

// RAND's bounds lie below it with the second one nearer, yet they print in push order. RAND text
// ends in a blank and unit-value text does not, so a following operator shows two blanks after
// RAND and one after GET HEALTH. A unit value is looked up by number alone; 0 and 21 give no name
// and leave the bare GET. As a right operand RAND is read as plain pairs, which puts the bounds 9
// and 1 into err markers.
TEST(Expression, RandAndUnitValueReads) {
  RunExpressionTable({
      {"RAND as the whole expression", "push_const 1\npush_const 66\n@W:\nRAND", "RAND (1,66) ", -5},
      {"RAND with variable bounds", "push_local 1\npush_static 2\n@W:\nRAND", "RAND (var01,Var_Static02) ", -5},
      {"RAND second bound no push", "push_const 1\nword 0x11111111\nword 9\n@W:\nRAND",
       "RAND (1, ERR RAND => 11 11 11 11", -5},
      {"RAND first bound no push replaces the text", "word 0x11111111\nword 1\npush_const 9\n@W:\nRAND",
       " ERR RAND => 11 11 11 11", -5},
      {"RAND as the left operand", "push_const 1\npush_const 66\nRAND\npush_local 0\n@W:\nLESS",
       "RAND (1,66)  < var00 ", -8},
      {"RAND as the leftmost of three", "push_const 1\npush_const 9\nRAND\npush_local 0\nADD\npush_local 1\n@W:\nADD",
       "RAND (1,9)  + var00 + var01 ", -11},
      {"unit value as the whole expression", "push_const 4\n@W:\nGET_UNIT_VALUE", "GET HEALTH", -3},
      {"unit value whose push word is not looked at", "word 0x11111111\nword 19\n@W:\nGET_UNIT_VALUE", "GET BUGGER_OFF",
       -3},
      {"unit value 0 has no name", "push_const 0\n@W:\nGET_UNIT_VALUE", "GET ", -3},
      {"unit value beyond the table", "push_const 21\n@W:\nGET_UNIT_VALUE", "GET ", -3},
      {"unit value compared", "push_const 4\nGET_UNIT_VALUE\npush_const 0\n@W:\nEQUAL", "GET HEALTH == 0 ", -6},
      {"unit value as the leftmost", "push_const 4\nGET_UNIT_VALUE\npush_local 0\n@W:\nADD", "GET HEALTH + var00 ", -6},
      {"RAND as the right operand is not recognised", "push_local 0\npush_const 1\npush_const 9\nRAND\n@W:\nADD",
       " +  err(09 00 00 00)  err(01 00 00 00) ", -5},
  });
}

// Five pushes, ten words: the function number, the piece and three zero arguments. GET is left out
// so that a case can put @W directly before it.
const char* const kFramePiece3 = "push_const 8\npush_const 3\npush_const 0\npush_const 0\npush_const 0\n";

// A frame with its GET is eleven words. Alone it ends on its first word, at -10, while under an
// operator the walk ends one word below the whole expression: 2 + 11 + 1 words give -14. As a
// right operand the frame text brings a blank of its own, so two blanks follow the operator.
TEST(Expression, GetFrames) {
  const std::string frame = std::string(kFramePiece3) + "GET\n";
  RunExpressionTable({
      {"GET frame as the whole expression: cursor on its first word", std::string(kFramePiece3) + "@W:\nGET",
       "GET PIECE_Y(door)", -10},
      {"GET frame as the right operand of the top operator", "push_local 0\n" + frame + "@W:\nADD",
       "var00 +  GET PIECE_Y(door)", -14},
      {"GET frame as the leftmost operand", frame + "push_local 0\n@W:\nADD", "GET PIECE_Y(door) + var00 ", -14},
      {"GET frame as the right operand of an inner operator", "push_local 0\n" + frame + "ADD\npush_local 1\n@W:\nADD",
       "var00 +  GET PIECE_Y(door) + var01 ", -17},
  });
}

// ReadGetFrame on its own: the frame text, the cursor on the frame's first
// word and the counter ten words lower.
TEST(GetFrame, ArgumentLists) {
  // The first argument is always written, even when it is 0. From the second on the value is
  // tested before its push word: 0 ends the list and a negative value is skipped, whatever pushed
  // it. With 5, -1, 6, 0 that leaves barrel and sleeve. Other constants print as piece names for
  // any function, so HYPOT with 7 gives pad.
  const struct {
    const char* name;
    const char* pushes;  // function number and the four arguments
    const char* text;
  } cases[] = {
      {"one piece", "push_const 8\npush_const 3\npush_const 0\npush_const 0\npush_const 0", "PIECE_Y(door)"},
      {"piece 0 is still written", "push_const 8\npush_const 0\npush_const 0\npush_const 0\npush_const 0",
       "PIECE_Y(base)"},
      {"variables", "push_const 8\npush_local 1\npush_static 2\npush_const 0\npush_const 0",
       "PIECE_Y(var01,Var_Static02)"},
      {"four arguments", "push_const 7\npush_const 1\npush_const 2\npush_const 3\npush_const 4",
       "PIECE_XZ(turret,arm,door,flare)"},
      {"a negative slot is passed over", "push_const 8\npush_const 5\npush_const -1\npush_const 6\npush_const 0",
       "PIECE_Y(barrel,sleeve)"},
      {"a 0 ends the list", "push_const 8\npush_const 5\npush_const 0\npush_const 6\npush_const 7", "PIECE_Y(barrel)"},
      {"a negative local is passed over too", "push_const 8\npush_const 1\npush_local -1\npush_local 2\npush_const 0",
       "PIECE_Y(turret,var02)"},
      {"first argument that is no push",
       "push_const 8\nword 0x11111111\nword 3\npush_const 0\npush_const 0\npush_const 0",
       "PIECE_Y( ERR => 11 11 11 11)"},
      {"second argument that is no push",
       "push_const 8\npush_const 0\nword 0x11111111\nword 3\npush_const 0\npush_const 0",
       "PIECE_Y(base, ERR => 11 11 11 11)"},
      {"second argument 0 ends the list whatever pushed it",
       "push_const 8\npush_const 0\nword 0x11111111\nword 0\npush_const 5\npush_const 5", "PIECE_Y(base)"},
      {"first argument negative names the empty slot 0",
       "push_const 8\npush_const -1\npush_const 0\npush_const 0\npush_const 0", "PIECE_Y()"},
      {"a piece slot without a name", "push_const 8\npush_const 8\npush_const 0\npush_const 0\npush_const 0",
       "PIECE_Y()"},
      {"the function number's push word is not looked at",
       "word 0x11111111\nword 15\npush_const 7\npush_const 0\npush_const 0\npush_const 0", "HYPOT(pad)"},
      {"function 0 has no name", "push_const 0\npush_const 1\npush_const 0\npush_const 0\npush_const 0", "(turret)"},
      {"function beyond the table", "push_const 99\npush_const 1\npush_const 0\npush_const 0\npush_const 0",
       "(turret)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // Rows with a bad push spell it as two plain words, so each argument list still takes ten
    // words and GET stays eleven words above the filler.
    const std::string listing = ScriptListing(std::string("word 0x7F7F7F7F\n") + c.pushes + "\n@W:\nGET");
    s.Load(BuildCob(listing, TablePieces(), kTableStatics));
    const int32_t g = LabelIndex(listing);
    WalkCursor cursor{Off(g), g};
    // The text starts at the function name; the word GET seen in the expression cases is not part
    // of it.
    EXPECT_EQ(ReadGetFrame(s.file(), cursor), c.text);
    // The end position does not depend on the arguments: a list cut short by a 0 or an ERR marker
    // still consumes the full frame.
    EXPECT_EQ(cursor.offset, Off(g - 10));
    EXPECT_EQ(cursor.word, g - 10);
  }
}

}  // namespace
}  // namespace quorvel::test

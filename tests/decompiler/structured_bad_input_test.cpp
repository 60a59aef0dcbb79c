// Code that no statement gives back: the text says so in a comment at that
// place, goes on with what follows, and the verdict is that it does not
// round-trip. Files at the limits of nesting are read without a deep stack.
#include <gtest/gtest.h>

#include <string>

#include "decompiler/round_trip.h"
#include "structured_support.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {
namespace {

// Wraps expected statements as the whole text of a script named Main. Each line passed in brings
// its own tab and newline, so the closing brace lands on a line of its own, and an empty argument
// gives a script with nothing between its braces. The push_const 0 and RETURN that close a listing
// have no line in the expected text, because the compiler adds that return itself.
std::string Body(const std::string& lines) { return "Main()\n{\n" + lines + "}\n"; }

TEST(StructuredBadInput, TheCommentSaysWhyAndTheTextGoesOn) {
  // Failures that touch each other share one comment, which gives the reason of the first. In the
  // row with the tables, SHOW 4 fails at words 0 to 1 and WAIT_FOR_TURN with axis 3 at words 2 to
  // 4, and the text speaks of words 0 to 4 and of piece 4 alone. The valid SHOW 0 that follows
  // ends the run, so the bad script number after it gets its own comment. A new row that needs two
  // comments must have a good statement between its failures.
  RunTextTable({
      {.name = "an unknown word",
       .listing = "SHOW 0\nword 0x12345678\nHIDE 0\npush_const 0\nRETURN",
       .text = Body("\tshow base;\n\t#pragma quorvel incomplete Main word 2\n\t// Word 2 of the code is not given "
                    "back: no instruction begins with the word "
                    "0x12345678.\n\thide base;\n"),
       .readable = false},
      {.name = "a JUMP of no while and no else",
       .listing = "JUMP 0\nSHOW 1\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 1\n\t// Words 0 to 1 of the code are not given back: "
                    "a JUMP that ends no while block and passes "
                    "over no else block.\n\tshow turret;\n"),
       .readable = false},
      {.name = "a jump into the middle of an instruction, and the value it leaves for the next command",
       .listing = "push_static 0\nJUMP_IF_FALSE 5\npush_const 1\nSHOW 0\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 7\n\t// Words 0 to 7 of the code are not given back: "
                    "a JUMP_IF_FALSE to word 5 lands inside an "
                    "instruction.\n"),
       .readable = false},
      {.name = "a jump back",
       .listing = "SHOW 0\npush_static 0\nJUMP_IF_FALSE 0\npush_const 0\nRETURN",
       .text = Body("\tshow base;\n\t#pragma quorvel incomplete Main words 2 to 5\n\t// Words 2 to 5 of the code are "
                    "not given back: a JUMP_IF_FALSE to word 0 leaves "
                    "its block.\n"),
       .readable = false},
      {.name = "a jump out of the block it stands in",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\npush_static 1\nJUMP_IF_FALSE @out\nSHOW 0\n@end:\nSHOW 1\n"
                  "@out:\npush_const 0\nRETURN",
       .text = Body("\tif (static0)\n\t{\n\t\t#pragma quorvel incomplete Main words 4 to 7\n\t\t// Words 4 to 7 of the "
                    "code are not given back: a JUMP_IF_FALSE to "
                    "word 12 leaves its block.\n\t\tshow base;\n\t}\n\tshow turret;\n"),
       .readable = false},
      {.name = "too few values on the stack; what follows in one run is one comment",
       .listing = "push_const 1\nADD\nPOP_STATIC 0\nSHOW 0\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 4\n\t// Words 0 to 4 of the code are not given back: "
                    "an operator takes 2 values, the stack holds "
                    "1.\n\tshow base;\n"),
       .readable = false},
      {.name = "values left on the stack at a statement and at the end of a block",
       .listing = "push_const 1\npush_const 2\nRETURN\npush_static 0\nJUMP_IF_FALSE @end\npush_const 5\n@end:\n"
                  "push_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 4\n\t// Words 0 to 4 of the code are not given back: "
                    "1 value is left on the stack before a "
                    "return.\n\tif (static0)\n\t{\n\t\t#pragma quorvel incomplete Main words 9 to 10\n\t\t// Words 9 "
                    "to 10 of the code are not given back: 1 value is "
                    "left on the stack.\n\t}\n"),
       .readable = false},
      {.name = "a piece, an axis, a script and an argument count out of their tables",
       .listing = "SHOW 4\nWAIT_FOR_TURN 0 3\nSHOW 0\nCALL_SCRIPT 1 0\nSHOW 1\nCALL_SCRIPT 0 -1\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 4\n\t// Words 0 to 4 of the code are not given back: "
                    "piece 4 is not in the piece table.\n"
                    "\tshow base;\n\t#pragma quorvel incomplete Main words 7 to 9\n\t// Words 7 to 9 of the code are "
                    "not given back: script 1 is not in the script "
                    "table.\n\tshow turret;\n\t#pragma quorvel incomplete Main words 12 to 14\n\t// Words 12 to 14 of "
                    "the code are not given back: a script call with "
                    "-1 arguments.\n"),
       .readable = false},
      {.name = "a static variable the header does not count, a local used before it is made",
       .listing = "push_static 2\nPOP_STATIC 0\nSHOW 0\npush_local 0\nPOP_STATIC 0\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 3\n\t// Words 0 to 3 of the code are not given back: "
                    "static variable 2 is not declared.\n"
                    "\tshow base;\n\t#pragma quorvel incomplete Main words 6 to 9\n\t// Words 6 to 9 of the code are "
                    "not given back: local variable 0 is used "
                    "before it is made.\n"),
       .readable = false},
      {.name = "attach-unit with a third value other than 0",
       .listing = "push_const 1\npush_const 2\npush_const 3\nATTACH_UNIT\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 6\n\t// Words 0 to 6 of the code are not given back: "
                    "attach-unit takes a third value other than 0.\n"),
       .readable = false},
      {.name = "play-sound in a file without a sound table",
       .listing = "push_const 1\nPLAY_SOUND 0\nSHOW 0\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 3\n\t// Words 0 to 3 of the code are not given back: "
                    "sound 0 is not in the sound table, which only "
                    "files of ident 6 have.\n\tshow base;\n"),
       .readable = false},
      {.name = "a sound past the table, and one whose name a BOS string cannot hold",
       .listing = "push_const 1\nPLAY_SOUND 2\nSHOW 0\npush_const 1\nPLAY_SOUND 1\npush_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 3\n\t// Words 0 to 3 of the code are not given back: "
                    "sound 2 is not in the sound table.\n"
                    "\tshow base;\n\t#pragma quorvel incomplete Main words 6 to 9\n\t// Words 6 to 9 of the code are "
                    "not given back: the name of sound 1 holds a quote "
                    "or a line end, which BOS cannot write.\n"),
       .readable = false,
       .sounds = {"boom", "say \"hi\""}},
      {.name = "sounds the compiled text would number otherwise: a table not in the order of first use, and a "
               "name that differs from another only in case",
       .listing = "push_const 1\nPLAY_SOUND 1\npush_const 2\nPLAY_SOUND 0\npush_const 3\nPLAY_SOUND 2\n"
                  "push_const 0\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 3\n\t// Words 0 to 3 of the code are not given back: "
                    "sound 1 (\"click\") would be sound 0 of the "
                    "compiled text, which numbers its sounds in the order it first plays them.\n"
                    "\tplay-sound(\"Boom\", 2);\n"
                    "\t#pragma quorvel incomplete Main words 8 to 11\n\t// Words 8 to 11 of the code are not given "
                    "back: sound 2 (\"BOOM\") would be sound 0 of the "
                    "compiled text, which numbers its sounds in the order it first plays them.\n"),
       .readable = false,
       .sounds = {"Boom", "click", "BOOM"}},
      {.name = "an instruction whose operands run past the RETURN word",
       .listing = "push_const 0\nword 0x10001000\nRETURN",
       .text = Body("\t#pragma quorvel incomplete Main words 0 to 3\n\t// Words 0 to 3 of the code are not given back: "
                    "an instruction runs past the script's RETURN "
                    "word.\n"),
       .readable = false},
  });
}

// Checks a script whose entry lies so close to the next that no RETURN falls between them. The
// damage has to stay with that script: its neighbours are still written out in full, while the
// verdict on the whole text turns false.
TEST(StructuredBadInput, AScriptWithoutARETURNOfItsOwn) {
  // B starts on the piece operand of its own SHOW: the RETURN word below its
  // end is A's, and the SHOW word belongs to no script.
  CobPlan plan = PlanOf(
      "script A\npush_const 0\nRETURN\nscript B\nSHOW 0\npush_const 0\nRETURN\n"
      "script C\nSHOW 1\npush_const 0\nRETURN",
      StructuredPieces(), 2);
  // These starts replace the ones the listing's script lines would give, which are 0, 3 and 8. A
  // keeps words 0 to 2, B is left with word 4 alone, and C begins at word 5, on the push_const 0
  // that the listing wrote under B.
  plan.scriptCodeTable = std::vector<int32_t>{0, 4, 5};
  const decompiler::StructuredText text = Structured(BuildCob(plan));
  // C runs from word 5 through the RETURN at word 12, so it holds two returns. The one at word 7
  // has SHOW 1 after it and must be written as return (0), while the last one is left to the
  // compiler as usual.
  EXPECT_EQ(ScriptsText(text),
            "A()\n{\n}\n\nB()\n{\n\t#pragma quorvel incomplete B word 4\n\t// Word 4 of the code is not given back: "
            "the script has no RETURN word of "
            "its own below the next script.\n}\n\nC()\n{\n\treturn (0);\n\tshow turret;\n}\n");
  // Stops the test here on a wrong count, since the checks below index the scripts directly.
  ASSERT_EQ(text.scripts.size(), 3u);
  EXPECT_TRUE(text.scripts[0].readable);
  // A ends with its RETURN at word 2 and B starts at word 4, so word 3, the SHOW instruction word,
  // is the one word counted as a gap. It does not make A unreadable.
  EXPECT_EQ(text.scripts[0].gap, 1);
  EXPECT_FALSE(text.scripts[1].readable);
  EXPECT_TRUE(text.scripts[2].readable);
  // One unreadable script is enough to make the whole text unreadable, though A and C came
  // through.
  EXPECT_FALSE(text.readable);
}

// Blocks and expressions deeper than the limits become one comment each;
// the text of what lies within the limits stays.
TEST(StructuredBadInput, NestingPastTheLimits) {
  std::string deep;
  // Every jump goes to the same label, so each block lies inside the one before it and all of them
  // end at the same word.
  for (int i = 0; i < compiler::kMaxNesting + 40; ++i) deep += "push_static 0\nJUMP_IF_FALSE @end\n";
  const decompiler::StructuredText blocks = Structured(deep + "SHOW 0\n@end:\npush_const 0\nRETURN");
  EXPECT_FALSE(blocks.readable);
  // Each line adds 0 or 1 to these counters, so they count lines that match, not matches.
  int ifs = 0, comments = 0;
  for (const std::string& line : blocks.lines) {
    ifs += line.find("if (static0)") != std::string::npos;
    // The limit is spelled out as 256 here, while the expression check below builds its number
    // from the constant. If kMaxNesting changes and the message follows it, this string has to
    // change too.
    comments += line.find("blocks are nested deeper than 256.") != std::string::npos;
  }
  // The count is exact in both directions: blocks up to the limit are all still written, and the
  // 40 levels beyond it, with the SHOW inside them, shrink to a single comment.
  EXPECT_EQ(ifs, compiler::kMaxNesting);
  EXPECT_EQ(comments, 1);

  std::string nots = "push_static 0\n";
  // NOT takes one value and gives one, so the stack never holds more than one value here. Only the
  // depth of the expression grows, and the failure cannot come from the stack.
  for (int i = 0; i < decompiler::kMaxExprDepth + 10; ++i) nots += "NOT\n";
  const decompiler::StructuredText expression = Structured(nots + "POP_STATIC 1\nSHOW 0\npush_const 0\nRETURN");
  EXPECT_FALSE(expression.readable);
  // The search text runs over the line end into the next statement, which proves that show base
  // follows the comment directly and was not swallowed with the expression.
  EXPECT_NE(ScriptsText(expression)
                .find("an expression is nested deeper than " + std::to_string(decompiler::kMaxExprDepth) +
                      ".\n\tshow base;\n"),
            std::string::npos);
}

// The structured text nests as deep as the compiler takes, one limit for
// both: at the limit the text compiles back to the code; one past it the
// deepest block is left out in a comment, and the rest still compiles.
TEST(StructuredBadInput, NestingAtTheCompilersLimit) {
  for (const int depth : {compiler::kMaxNesting, compiler::kMaxNesting + 1}) {
    SCOPED_TRACE(depth);
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "push_static 0\nJUMP_IF_FALSE @end\n";
    const CobFile file =
        FileOf(BuildCob(WithScript(deep + "SHOW 0\n@end:\npush_const 0\nRETURN"), StructuredPieces(), 2));
    // The same text object is handed to the verification, so the readable flag and the round trip
    // below judge one and the same output.
    const decompiler::StructuredText text = decompiler::Decompile(file);
    const decompiler::RoundTrip back = decompiler::VerifyRoundTrip(file, text);
    // Holds on both sides of the limit: leaving a block out may cost the round trip, but must not
    // produce text that the compiler rejects.
    EXPECT_EQ(back.compileError, "");
    EXPECT_EQ(text.readable, depth == compiler::kMaxNesting);
    EXPECT_EQ(back.Complete(), depth == compiler::kMaxNesting);
  }
  // Expressions too: `s - (s - (... - 1))` as deep as the text writes them
  // compiles back, one deeper is left out in a comment and the rest
  // compiles; none gives a text the compiler refuses.
  for (const int depth : {decompiler::kMaxExprDepth, decompiler::kMaxExprDepth + 1, 300}) {
    SCOPED_TRACE(depth);
    std::string value;
    // All operands are pushed before the first SUB, which groups the subtractions to the right.
    // For a depth of 3 the code pushes static0, static0 and 1, then subtracts twice, giving
    // static0 - (static0 - 1). The innermost constant counts as one level, so both loops run depth
    // - 1 times.
    for (int i = 1; i < depth; ++i) value += "push_static 0\n";
    value += "push_const 1\n";
    for (int i = 1; i < depth; ++i) value += "SUB\n";
    // POP_STATIC 1 takes the finished value off the stack. Without it the value would be left over
    // at the return, and the script would fail for that reason instead of for its depth.
    const CobFile file =
        FileOf(BuildCob(WithScript(value + "POP_STATIC 1\npush_const 0\nRETURN"), StructuredPieces(), 2));
    const decompiler::StructuredText text = decompiler::Decompile(file);
    const decompiler::RoundTrip back = decompiler::VerifyRoundTrip(file, text);
    EXPECT_EQ(back.compileError, "");
    // The depths past the limit must fail to come back, 300 among them. Raising kMaxExprDepth
    // above 300 would let that depth round-trip and break this check, so the list of depths has to
    // grow with it.
    EXPECT_EQ(back.Complete(), depth == decompiler::kMaxExprDepth);
  }
}

}  // namespace
}  // namespace quorvel::test

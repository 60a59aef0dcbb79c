// The structured text of small listings, exactly: every statement form, the
// shapes of if, else and while, precedence, and constants in their units
// (texts that give the word back whether the compiler truncates or rounds).
#include <gtest/gtest.h>

#include "structured_support.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {
namespace {

TEST(StructuredText, Statements) {
  // The speed is pushed before the target but written after it: 819200 then 163840 gives [1] speed
  // [5], at 163840 words to a linear unit. A degree is 182 words, so 18200 is <100>. For 16384 the
  // text needs three decimals: 90.022 * 182 is 16384.004, while 90.02 * 182 is 16383.64 and would
  // be cut to 16383.
  RunTextTable({
      {.name = "move with a speed, in linear units",
       .listing = "push_const 819200\npush_const 163840\nMOVE 0 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tmove base to y-axis [1] speed [5];\n}\n"},
      {.name = "move now",
       .listing = "push_const -81920\nMOVE_NOW 1 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tmove turret to x-axis [-0.5] now;\n}\n"},
      {.name = "turn with a speed, in degrees with the decimals needed",
       .listing = "push_const 18200\npush_const 16384\nTURN 0 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tturn base to y-axis <90.022> speed <100>;\n}\n"},
      {.name = "turn now",
       .listing = "push_const 0\nTURN_NOW 2 2\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tturn arm to z-axis <0> now;\n}\n"},
      {.name = "spin without an acceleration: the 0 it pushes is not written",
       .listing = "push_const 0\npush_const 1820\nSPIN 1 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tspin turret around y-axis speed <10>;\n}\n"},
      {.name = "spin with an acceleration",
       .listing = "push_const 182\npush_const -1820\nSPIN 1 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tspin turret around y-axis speed <-10> accelerate <1>;\n}\n"},
      {.name = "stop-spin with and without a deceleration",
       .listing = "push_const 0\nSTOP_SPIN 1 1\npush_const 364\nSTOP_SPIN 2 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tstop-spin turret around y-axis;\n\tstop-spin arm around x-axis decelerate <2>;\n}\n"},
      {.name = "the six commands of one piece",
       .listing = "SHOW 0\nHIDE 1\nCACHE 2\nDONT_CACHE 3\nSHADE 0\nDONT_SHADE 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tshow base;\n\thide turret;\n\tcache arm;\n\tdont-cache door;\n\tshade base;\n"
               "\tdont-shade turret;\n}\n"},
      {.name = "waits",
       .listing = "WAIT_FOR_TURN 0 2\nWAIT_FOR_MOVE 3 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\twait-for-turn base around z-axis;\n\twait-for-move door along y-axis;\n}\n"},
      {.name = "effects and explosions, their types by name",
       .listing =
           "push_const 257\nEMIT_SFX 3\npush_const 1\npush_const 256\nBITWISE_OR\nEXPLODE 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\temit-sfx SFXTYPE_WHITESMOKE from door;\n\texplode base type SHATTER | BITMAP1;\n}\n"},
      {.name = "sleep, signals and set",
       .listing = "push_const 100\nSLEEP\npush_const 4\nSIGNAL\npush_const 4\nSET_SIGNAL_MASK\n"
                  "push_const 20\npush_const 1\nSET\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tsleep 100;\n\tsignal 4;\n\tset-signal-mask 4;\n\tset ARMORED to 1;\n}\n"},
      {.name = "carrying units: the piece by its name, the third value of attach-unit left out",
       .listing = "CREATE_LOCAL\npush_local 0\npush_const 2\npush_const 0\nATTACH_UNIT\n"
                  "push_local 0\npush_const 0\npush_const 1\nSUB\npush_const 0\nATTACH_UNIT\n"
                  "push_local 0\nDROP_UNIT\npush_const 0\nRETURN",
       .text = "Main(arg0)\n{\n\tattach-unit arg0 to arm;\n\tattach-unit arg0 to 0 - 1;\n\tdrop-unit arg0;\n}\n"},
      {.name = "play-sound: the sound by its name in the file's sound table, then the value",
       .listing = "push_const 2\nPLAY_SOUND 0\npush_static 0\npush_const 1\nADD\nPLAY_SOUND 1\npush_const 0\n"
                  "PLAY_SOUND 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tplay-sound(\"Boom\", 2);\n\tplay-sound(\"Weapon Fire\", static0 + 1);\n"
               "\tplay-sound(\"Boom\", 0);\n}\n",
       .sounds = {"Boom", "Weapon Fire"}},
      {.name = "assignments to statics and locals",
       .listing = "CREATE_LOCAL\npush_const -3\nPOP_STATIC 1\npush_static 1\nPOP_LOCAL 0\npush_const 0\nRETURN",
       .text = "Main(arg0)\n{\n\tstatic1 = -3;\n\targ0 = static1;\n}\n"},
      {.name = "script calls with their arguments",
       .listing = "script Main\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 5\npush_static 1\nSTART_SCRIPT 1 2\n"
                  "CALL_SCRIPT 1 0\npush_const 0\nRETURN\n"
                  "script Helper\npush_const 0\nRETURN",
       .text = "Main(arg0, arg1)\n{\n\tstart-script Helper(5, static1);\n\tcall-script Helper();\n}\n\n"
               "Helper()\n{\n\treturn (0);\n}\n"},
      {.name = "a return of a value",
       .listing = "push_static 0\npush_const 1\nADD\nRETURN",
       .text = "Main()\n{\n\treturn (static0 + 1);\n}\n"},
  });
}

// The closing push_const 0 and RETURN are left out of the text unless the word just before them is
// a RETURN, be it in a block or at the end of the script before. A change to that rule shows in
// nearly every row.
TEST(StructuredText, ControlFlow) {
  // JUMP_IF_FALSE leads to the end of its block. A forward JUMP as the last instruction before
  // that target makes an else; a JUMP back to the start of the condition makes a while. An else
  // with nothing in it is still written, because the JUMP before it is in the file and would be
  // lost otherwise. Locals created side by side share one var statement, and CREATE_LOCAL with
  // RETURN reads as return without a value.
  RunTextTable({
      {.name = "if",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tshow base;\n\t}\n}\n"},
      {.name = "if and else",
       .listing = "push_static 0\nJUMP_IF_FALSE @else\nSHOW 0\nJUMP @end\n@else:\nHIDE 0\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tshow base;\n\t}\n\telse\n\t{\n\t\thide base;\n\t}\n}\n"},
      {.name = "else if: an else block of one if",
       .listing = "push_static 0\nJUMP_IF_FALSE @e1\nSHOW 0\nJUMP @end\n@e1:\n"
                  "push_static 1\nJUMP_IF_FALSE @e2\nSHOW 1\nJUMP @end\n@e2:\nSHOW 2\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tshow base;\n\t}\n\telse if (static1)\n\t{\n\t\tshow turret;\n\t}\n"
               "\telse\n\t{\n\t\tshow arm;\n\t}\n}\n"},
      {.name = "while with a constant condition",
       .listing =
           "@top:\npush_const 1\nJUMP_IF_FALSE @end\npush_const 100\nSLEEP\nJUMP @top\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\twhile (TRUE)\n\t{\n\t\tsleep 100;\n\t}\n}\n"},
      {.name = "while in if, if in while, nested three deep",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\n@top:\npush_static 1\nJUMP_IF_FALSE @done\n"
                  "push_static 0\nJUMP_IF_FALSE @skip\nHIDE 3\n@skip:\nJUMP @top\n@done:\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\twhile (static1)\n\t\t{\n\t\t\tif (static0)\n\t\t\t{\n"
               "\t\t\t\thide door;\n\t\t\t}\n\t\t}\n\t}\n}\n"},
      {.name = "an inner if and else that ends where the outer if ends",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\npush_static 1\nJUMP_IF_FALSE @else\nSHOW 0\nJUMP @end\n"
                  "@else:\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tif (static1)\n\t\t{\n\t\t\tshow base;\n\t\t}\n\t\telse\n\t\t{\n"
               "\t\t}\n\t}\n}\n"},
      {.name = "an outer else that is empty, after an inner if",
       .listing = "push_static 0\nJUMP_IF_FALSE @else\npush_static 1\nJUMP_IF_FALSE @inner\nSHOW 0\n@inner:\n"
                  "JUMP @end\n@else:\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tif (static1)\n\t\t{\n\t\t\tshow base;\n\t\t}\n\t}\n\telse\n\t{\n"
               "\t}\n}\n"},
      {.name = "empty blocks of if, else and while",
       .listing = "push_static 0\nJUMP_IF_FALSE @a\n@a:\npush_static 0\nJUMP_IF_FALSE @b\nJUMP @c\n@b:\n@c:\n"
                  "@top:\npush_static 1\nJUMP_IF_FALSE @d\nJUMP @top\n@d:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t}\n\tif (static0)\n\t{\n\t}\n\telse\n\t{\n\t}\n"
               "\twhile (static1)\n\t{\n\t}\n}\n"},
      {.name = "an early return in a block",
       .listing = "push_static 0\nJUMP_IF_FALSE @on\npush_const 1\nRETURN\n@on:\nSHOW 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\treturn (1);\n\t}\n\tshow base;\n}\n"},
      {.name = "a return as the last word of a block that ends the script stays written",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\nSHOW 0\npush_const 0\nRETURN\n@end:",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\tshow base;\n\t\treturn (0);\n\t}\n}\n"},
      {.name = "a return of 0 after a return is written",
       .listing = "push_const 1\nRETURN\npush_const 0\nRETURN",
       .text = "Main()\n{\n\treturn (1);\n\treturn (0);\n}\n"},
      {.name = "return without a value, a local creation and RETURN; the return of 0 after it is written",
       .listing = "push_static 0\nJUMP_IF_FALSE @end\nCREATE_LOCAL\nRETURN\n@end:\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tif (static0)\n\t{\n\t\treturn;\n\t}\n\treturn (0);\n}\n"},
      {.name = "the return of 0 the compiler adds: left out before which no code ends in a RETURN (the first "
               "script's), written after a script; a script of no words is empty",
       .listing = "script Main\npush_const 0\nRETURN\nscript Empty\nscript Last\npush_const 0\nRETURN",
       .text = "Main()\n{\n}\n\nEmpty()\n{\n}\n\nLast()\n{\n\treturn (0);\n}\n"},
      {.name = "locals made in the middle of a script are vars",
       .listing = "SHOW 0\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 1\nPOP_LOCAL 1\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tshow base;\n\tvar local0, local1;\n\tlocal1 = 1;\n}\n"},
  });
}

// Arguments and vars are both made by CREATE_LOCAL, so the listing of a script alone does not tell
// them apart; the second operand of START_SCRIPT and CALL_SCRIPT is the count passed.
TEST(StructuredText, ArgumentsAreWhatTheCallsPass) {
  // In the first row both calls pass 1, so of Helper's three opening locals the first is arg0 and
  // the others are vars. They keep their index in the name, local1 and local2. In the second row
  // the counts are 1 and 0, and both locals become arguments. Main, which nothing calls, also has
  // its opening locals as arguments in the statement table.
  RunTextTable({
      {.name = "calls that agree: the opening locals beyond their count are vars",
       .listing =
           "script Main\npush_const 1\nSTART_SCRIPT 1 1\npush_const 2\nCALL_SCRIPT 1 1\npush_const 0\nRETURN\n"
           "script Helper\nCREATE_LOCAL\nCREATE_LOCAL\nCREATE_LOCAL\npush_local 2\nPOP_LOCAL 0\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tstart-script Helper(1);\n\tcall-script Helper(2);\n}\n\n"
               "Helper(arg0)\n{\n\tvar local1, local2;\n\targ0 = local2;\n}\n"},
      {.name = "calls that disagree: every opening local is an argument",
       .listing = "script Main\npush_const 1\nSTART_SCRIPT 1 1\nSTART_SCRIPT 1 0\npush_const 0\nRETURN\n"
                  "script Helper\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 0\nRETURN",
       .text = "Main()\n{\n\tstart-script Helper(1);\n\tstart-script Helper();\n}\n\nHelper(arg0, arg1)\n{\n}\n"},
  });
}

// The text must parse back to the same order of operations, not just to an equal value: (static0
// && static1) && 2 keeps its parentheses for that reason.
TEST(StructuredText, OnlyTheParenthesesPrecedenceNeeds) {
  // The value must leave one result on the stack for POP_STATIC, and end in a newline of its own.
  auto assign = [](const std::string& value) { return value + "POP_STATIC 0\npush_const 0\nRETURN"; };
  // Serves only where static 0 keeps its plain name; the row in which it becomes currentSpeed
  // spells its text out.
  auto text = [](const std::string& value) { return "Main()\n{\n\tstatic0 = " + value + ";\n}\n"; };
  // In the first row the inner SUB takes static1 and 2, and the outer one subtracts that result
  // from static0. With 10 and 5 in the statics this is 10 - (5 - 2) = 7, where 10 - 5 - 2 would be
  // 3. For GET, zeros are dropped only from the end: PRINT(1, 0, 3) keeps the one in the middle,
  // which holds the place of the 3 after it.
  RunTextTable({
      {.name = "a difference on the right keeps its parentheses",
       .listing = assign("push_static 0\npush_static 1\npush_const 2\nSUB\nSUB\n"),
       .text = text("static0 - (static1 - 2)")},
      {.name = "operators of one level group from the left",
       .listing = assign("push_static 0\npush_static 1\nSUB\npush_const 2\nSUB\n"),
       .text = text("static0 - static1 - 2")},
      {.name = "a sum inside a product",
       .listing = assign("push_static 0\npush_static 1\nADD\npush_const 2\nMUL\n"),
       .text = text("(static0 + static1) * 2")},
      {.name = "a product inside a sum",
       .listing = assign("push_static 0\npush_static 1\nMUL\npush_const 2\nADD\n"),
       .text = text("static0 * static1 + 2")},
      {.name = "and binds tighter than or",
       .listing = assign("push_static 0\npush_static 1\npush_const 2\nAND\nOR\n"),
       .text = text("static0 || static1 && 2")},
      {.name = "and groups from the right: the left of two keeps its parentheses",
       .listing = assign("push_static 0\npush_static 1\nAND\npush_const 2\nAND\n"),
       .text = text("(static0 && static1) && 2")},
      {.name = "and groups from the right: the right of two stands bare",
       .listing = assign("push_static 0\npush_static 1\npush_const 2\nAND\nAND\n"),
       .text = text("static0 && static1 && 2")},
      {.name = "or inside and",
       .listing = assign("push_static 0\npush_static 1\nOR\npush_const 2\nAND\n"),
       .text = text("(static0 || static1) && 2")},
      {.name = "comparisons bind tighter than equality, equality tighter than the bitwise operators",
       .listing = assign("push_static 0\npush_const 1\nLESS\npush_static 1\npush_const 2\nGREATER_EQUAL\nNOT_EQUAL\n"
                         "push_const 4\nBITWISE_AND\n"),
       .text = text("static0 < 1 != static1 >= 2 & 4")},
      {.name = "a bitwise and inside an equality, an equality on the right of one",
       .listing = assign("push_static 0\npush_const 4\nBITWISE_AND\npush_static 1\npush_const 1\nLESS\npush_const 0\n"
                         "NOT_EQUAL\nEQUAL\n"),
       .text = text("(static0 & 4) == (static1 < 1 != 0)")},
      {.name = "the bitwise operators and the logical exclusive or",
       .listing = assign("push_static 0\npush_static 1\npush_const 4\nBITWISE_AND\nBITWISE_OR\npush_const 8\n"
                         "BITWISE_XOR\npush_const 1\nXOR\n"),
       .text = text("(static0 | static1 & 4) ^ 8 ^^ 1")},
      {.name = "not before a comparison and before a name",
       .listing = assign("push_static 0\npush_static 1\nEQUAL\nNOT\npush_static 0\nNOT\nAND\n"),
       .text = text("!(static0 == static1) && !static0")},
      {.name = "a negative constant after an operator, and after not",
       .listing = assign("push_static 0\npush_const -1\nMUL\npush_const -5\nNOT\nLESS_EQUAL\n"),
       .text = text("static0 * -1 <= !(-5)")},
      {.name = "get of a unit value: closed off when text follows it",
       .listing = assign("push_const 29\nGET_UNIT_VALUE\npush_const 100\nMUL\npush_static 1\npush_const 75\n"
                         "GET_UNIT_VALUE\nDIV\nDIV\n"),
       .text = "Main()\n{\n\tcurrentSpeed = (get CURRENT_SPEED) * 100 / (static1 / get MAX_SPEED);\n}\n"},
      {.name = "get of a computed value, and not before get",
       .listing = assign("push_static 0\npush_const 1\nADD\nGET_UNIT_VALUE\npush_const 18\nGET_UNIT_VALUE\nNOT\nOR\n"),
       .text = text("(get (static0 + 1)) || !get YARD_OPEN")},
      {.name = "rand and get with arguments; arguments of 0 at the end left out, but one",
       .listing =
           assign("push_const 1\npush_const 66\nRAND\npush_const 133\npush_static 0\npush_const 0\npush_const 0\n"
                  "push_const 0\nGET\nADD\npush_const 5\npush_const 0\npush_const 0\npush_const 0\npush_const 0\n"
                  "GET\nADD\npush_const 81\npush_const 1\npush_const 0\npush_const 3\npush_const 0\nGET\nADD\n"),
       .text = text("rand(1, 66) + get ABS(static0) + get INBUILDSTANCE(0) + get PRINT(1, 0, 3)")},
      {.name = "the piece of PIECE_XZ by its name",
       .listing = assign("push_const 7\npush_const 1\npush_const 0\npush_const 0\npush_const 0\nGET\n"),
       .text = text("get PIECE_XZ(turret)")},
  });
}

// The last row mixes units and plain numbers: 755045 words are [4.60843], but the divisor 100 and
// the right factor 4 stay as they are, since a unit there would scale the value a second time.
TEST(StructuredText, ConstantsInTheirUnits) {
  // Pushes a speed of 0 first, so that the word under test is the target. The least word is passed
  // as -2147483647 - 1 because 2147483648 does not fit an int.
  auto move = [](int32_t word) {
    return "push_const 0\npush_const " + std::to_string(word) + "\nMOVE 0 0\npush_const 0\nRETURN";
  };
  // TURN_NOW takes no speed, so one push is enough.
  auto turn = [](int32_t word) {
    return "push_const " + std::to_string(word) + "\nTURN_NOW 0 0\npush_const 0\nRETURN";
  };
  // Unlike the helper of the precedence test, this one adds no semicolon.
  auto text = [](const std::string& line) { return "Main()\n{\n\t" + line + "\n}\n"; };
  // Each text must give its word back whether the product is cut or rounded. For the word 1,
  // 0.000006 * 163840 is 0.98, which is cut to 0, so the text is 0.000007, with 1.15. The least
  // word needs no such care in linear units, being exactly -13107.2, but in degrees it takes three
  // decimals: -11799360.704 * 182 is just past -2147483648, and -11799360.7 * 182 falls short of
  // it.
  RunTextTable({
      {.name = "the least linear step", .listing = move(1), .text = text("move base to x-axis [0.000007] speed [0];")},
      {.name = "the least negative linear step",
       .listing = move(-1),
       .text = text("move base to x-axis [-0.000007] speed [0];")},
      {.name = "the greatest word in linear units",
       .listing = move(2147483647),
       .text = text("move base to x-axis [13107.199994] speed [0];")},
      {.name = "the least word in linear units",
       .listing = move(-2147483647 - 1),
       .text = text("move base to x-axis [-13107.2] speed [0];")},
      {.name = "the least angular step", .listing = turn(1), .text = text("turn base to x-axis <0.006> now;")},
      {.name = "the greatest word in degrees",
       .listing = turn(2147483647),
       .text = text("turn base to x-axis <11799360.7> now;")},
      {.name = "the least word in degrees",
       .listing = turn(-2147483647 - 1),
       .text = text("turn base to x-axis <-11799360.704> now;")},
      {.name = "units in the terms of a sum and the left factor, not in a divisor or a right factor",
       .listing = "push_const 755045\npush_static 1\nMUL\npush_const 100\nDIV\npush_const 0\npush_static 0\nSUB\n"
                  "MOVE 0 1\npush_const 36400\npush_static 1\npush_const 4\nMUL\nADD\npush_const 16380\nTURN 1 0\n"
                  "push_const 0\nRETURN",
       .text = "Main()\n{\n\tmove base to y-axis [0] - static0 speed [4.60843] * static1 / 100;\n"
               "\tturn turret to x-axis <90> speed <200> + static1 * 4;\n}\n"},
  });
}

// Unit texts are kept between texts: each text still gets those of its own
// conventions, in whatever order the texts come.
TEST(StructuredText, ConstantsInTheConventionsOfEachText) {
  // The target is the word 1, so small that the choice of rounding changes its text.
  const CobFile file =
      FileOf(BuildCob(WithScript("push_const 0\npush_const 1\nMOVE 0 0\npush_const 0\nRETURN"), StructuredPieces(), 2));
  // To the nearest word 0.000004 is enough, as 0.66 of a word rounds up to 1; 0.000003 gives 0.49
  // and would be lost.
  compiler::Dialect nearest;
  nearest.rounding = compiler::Rounding::Nearest;
  // In a smaller unit one word is a larger part of it, so the same word needs a larger number.
  compiler::Dialect smallUnit;
  smallUnit.linearScale = compiler::kSmallLinearScale;
  // With true in the conventions the text has to hold only in the rounding of that dialect. Toward
  // zero, 0.00001 is 1.64 words and is cut to 1, but it would round to 2, so the rows that must
  // hold in both roundings cannot use it.
  const struct {
    const char* name;
    decompiler::Conventions conventions;
    const char* constant;
  } cases[] = {
      {"read back in both roundings", {}, "[0.000007]"},
      {"read back to the nearest word only", {nearest, true}, "[0.000004]"},
      {"read back toward zero only", {compiler::Dialect{}, true}, "[0.00001]"},
      {"in a smaller unit", {smallUnit, false}, "[0.00002]"},
      {"in both roundings again", {}, "[0.000007]"},
  };
  // The order counts: the last row repeats the first after the other conventions have been used,
  // and would show a text kept from one of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptsText(decompiler::Decompile(file, c.conventions)),
              std::string("Main()\n{\n\tmove base to x-axis ") + c.constant + " speed [0];\n}\n");
  }
}

}  // namespace
}  // namespace quorvel::test

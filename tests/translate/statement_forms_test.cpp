// The statement forms, one table per family: the line each shape prints, how
// far it moves the walk and whether the driver must then pass over one more
// word. Pieces 0 to 7 are base, turret, arm, door, flare, barrel, sleeve and
// pad; static variables 0 to 7 exist; the script is "Main" (script 0).
#include <gtest/gtest.h>

#include <string>

#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

// The expected .after is counted in words from the statement word at @W, and the walk runs
// downwards through the code. In the first case push_local 0 and NOT fill words 0 to 2 and @W is
// word 3, so -4 puts the cursor at -1, one below the first push, with the whole expression
// consumed. When you add a case, count a push as two words and an operator as one, then subtract
// one more if the form leaves nothing of its operands behind.
TEST(Assignments, LocalAndStaticTargets) {
  // Local and static targets end differently for the same operand. With one push below @W at word
  // 2, POP_STATIC gives -3 and a tight semicolon, while POP_LOCAL gives -2 and a blank before it,
  // because the rebuilder stops on the push word itself. That leftover push word begins no
  // statement, so the driver later passes over it. A GET frame ends on its first word for both
  // targets: 11 words, hence -11. Designated initialisers must keep the member order, so write
  // .name, .listing, .lines, .after and then the optional fields.
  RunStatementTable({
      {.name = "negated local into a local",
       .listing = "push_local 0\nNOT\n@W:\nPOP_LOCAL 2",
       .lines = {"\t\tvar02 =  !var00;"}, .after = -4},
      {.name = "negated static into a local",
       .listing = "push_static 2\nNOT\n@W:\nPOP_LOCAL 0",
       .lines = {"\t\tvar00 =  !Var_Static02;"}, .after = -4},
      {.name = "negated constant into a local is not read",
       .listing = "push_const 1\nNOT\n@W:\nPOP_LOCAL 0",
       .lines = {"\t\tvar00 =  ! ERR 01 10 02 10;"}, .after = -4, .result = false},
      {.name = "negated constant into a static is not read",
       .listing = "push_const 1\nNOT\n@W:\nPOP_STATIC 0",
       .lines = {"\t\tVar_Static00 =  ! ERR 01 10 02 10;"}, .after = -4, .result = false},
      {.name = "negated local into a static",
       .listing = "push_local 1\nNOT\n@W:\nPOP_STATIC 2",
       .lines = {"\t\tVar_Static02 =  !var01;"}, .after = -4},
      {.name = "negative constant into a static: no blank before the semicolon",
       .listing = "push_const -3\n@W:\nPOP_STATIC 4",
       .lines = {"\t\tVar_Static04 = -3;"}, .after = -3},
      {.name = "static into a static",
       .listing = "push_static 1\n@W:\nPOP_STATIC 0",
       .lines = {"\t\tVar_Static00 = Var_Static01;"}, .after = -3},
      {.name = "local into a static",
       .listing = "push_local 10\n@W:\nPOP_STATIC 1",
       .lines = {"\t\tVar_Static01 = var0A;"}, .after = -3},
      {.name = "a static slot without a name prints empty",
       .listing = "push_const 5\n@W:\nPOP_STATIC 9",
       .lines = {"\t\t = 5;"}, .after = -3},
      {.name = "single push into a local goes through the rebuilder: blank, cursor on the push word",
       .listing = "push_local 10\n@W:\nPOP_LOCAL 11",
       .lines = {"\t\tvar0B = var0A ;"}, .after = -2},
      {.name = "local number 256 has three digits",
       .listing = "push_const 5\n@W:\nPOP_LOCAL 256",
       .lines = {"\t\tvar100 = 5 ;"}, .after = -2},
      {.name = "local number -1 is taken as unsigned",
       .listing = "push_const 5\n@W:\nPOP_LOCAL -1",
       .lines = {"\t\tvarFFFFFFFF = 5 ;"}, .after = -2},
      {.name = "a sum into a local",
       .listing = "push_local 0\npush_local 1\nADD\n@W:\nPOP_LOCAL 2",
       .lines = {"\t\tvar02 = var00 + var01 ;"}, .after = -6},
      {.name = "a sum into a static",
       .listing = "push_local 0\npush_local 1\nADD\n@W:\nPOP_STATIC 3",
       .lines = {"\t\tVar_Static03 = var00 + var01 ;"}, .after = -6},
      {.name = "a unit-value read into a static",
       .listing = "push_const 4\nGET_UNIT_VALUE\n@W:\nPOP_STATIC 0",
       .lines = {"\t\tVar_Static00 = GET HEALTH;"}, .after = -4},
      {.name = "a GET frame into a local: the cursor on the frame's first word",
       .listing = "push_const 8\npush_const 3\npush_const 0\npush_const 0\npush_const 0\nGET\n@W:\nPOP_LOCAL 0",
       .lines = {"\t\tvar00 = GET PIECE_Y(door);"}, .after = -11},
      {.name = "a GET frame into a static",
       .listing = "push_const 8\npush_const 3\npush_const 0\npush_const 0\npush_const 0\nGET\n@W:\nPOP_STATIC 0",
       .lines = {"\t\tVar_Static00 = GET PIECE_Y(door);"}, .after = -11},
      {.name = "a rebuilder marker keeps the result true",
       .listing = "word 0x11111111\nword 5\n@W:\nPOP_LOCAL 0",
       .lines = {"\t\tvar00 =  err(11 11 11 11) ;"}, .after = -2},
  });
}

// The operands of these commands lie inline above the statement word, so nothing below @W is
// consumed and the cursor steps down by one, whether there is one inline word or two. Piece lookup
// is shifted by one slot: piece -1 lands on the empty slot 0, so piece 0 comes from slot 1. A
// number without a name still prints the command, its blank and the semicolon, and the result
// stays true.
TEST(PieceCommands, SinglePieceAndWaits) {
  // In the waits the second inline word is the axis, with 0, 1 and 2 giving x, y and z. Axis 3 has
  // no name, so the text after "along" is empty but the line is still closed by its semicolon.
  RunStatementTable({
      {.name = "SHOW", .listing = "@W:\nSHOW 0", .lines = {"\t\tSHOW base;"}, .after = -1},
      {.name = "HIDE", .listing = "@W:\nHIDE 1", .lines = {"\t\tHIDE turret;"}, .after = -1},
      {.name = "CACHE", .listing = "@W:\nCACHE 2", .lines = {"\t\tCACHE arm;"}, .after = -1},
      {.name = "DONT-CACHE", .listing = "@W:\nDONT_CACHE 3", .lines = {"\t\tDONT-CACHE door;"}, .after = -1},
      {.name = "SHADE", .listing = "@W:\nSHADE 4", .lines = {"\t\tSHADE flare;"}, .after = -1},
      {.name = "DONT-SHADE", .listing = "@W:\nDONT_SHADE 5", .lines = {"\t\tDONT-SHADE barrel;"}, .after = -1},
      {.name = "a piece slot without a name", .listing = "@W:\nSHOW 8", .lines = {"\t\tSHOW ;"}, .after = -1},
      {.name = "piece -1 names the empty slot 0", .listing = "@W:\nSHOW -1", .lines = {"\t\tSHOW ;"}, .after = -1},
      {.name = "a piece beyond the table", .listing = "@W:\nHIDE 5000", .lines = {"\t\tHIDE ;"}, .after = -1},
      {.name = "WAIT-FOR-TURN",
       .listing = "@W:\nWAIT_FOR_TURN 0 1",
       .lines = {"\t\tWAIT-FOR-TURN base around y-axis;"}, .after = -1},
      {.name = "WAIT-FOR-MOVE",
       .listing = "@W:\nWAIT_FOR_MOVE 2 2",
       .lines = {"\t\tWAIT-FOR-MOVE arm along z-axis;"}, .after = -1},
      {.name = "an axis beyond the table",
       .listing = "@W:\nWAIT_FOR_MOVE 0 3",
       .lines = {"\t\tWAIT-FOR-MOVE base along ;"}, .after = -1},
  });
}

// The speed is pushed before the target, so reading down from @W meets the target first. A plain
// MOVE takes two pushes: @W is word 4 and the cursor ends at -1, which is -5. MOVE NOW has no
// speed and moves by -3. If ADD, SUB or DIV sits directly below @W, the target is a compound in
// parentheses, and the speed is looked for below both of its operands.
TEST(PieceCommands, MoveTargetsAndSpeeds) {
  // A length of 163840 prints as 1.00, so 819200 is 5.00. Speeds drop the fraction: 409600 is 2.5
  // units and prints <2.00>, and 100000 is below one unit and prints <0>. In a compound the left
  // constant is converted but the right one is printed raw, so 5 stays 5. Markers show the
  // offending word's bytes low byte first, 0x12345678 as 78 56 34 12. In the product case the
  // pairs slip by one word: the 2 is taken for the target's push word and MUL for its value.
  RunStatementTable({
      {.name = "simple target and speed",
       .listing = "push_const 819200\npush_const 163840\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis <1.00> SPEED <5.00>;"}, .after = -5},
      {.name = "the speed is whole units",
       .listing = "push_const 409600\npush_const 163840\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis <1.00> SPEED <2.00>;"}, .after = -5},
      {.name = "a speed below one unit",
       .listing = "push_const 100000\npush_const 163840\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis <1.00> SPEED <0>;"}, .after = -5},
      {.name = "static target, local speed",
       .listing = "push_local 1\npush_static 3\n@W:\nMOVE 3 0",
       .lines = {"\t\tMOVE door to x-axis Var_Static03 SPEED var01;"}, .after = -5},
      {.name = "MOVE NOW with a local target",
       .listing = "push_local 2\n@W:\nMOVE_NOW 0 1",
       .lines = {"\t\tMOVE base to y-axis var02 NOW;"}, .after = -3},
      {.name = "compound sum: the right constant is not converted",
       .listing = "push_const 163840\npush_local 0\npush_const 5\nADD\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis (var00 + 5) SPEED <1.00>;"}, .after = -8},
      {.name = "compound difference, MOVE NOW",
       .listing = "push_local 0\npush_const 5\nSUB\n@W:\nMOVE_NOW 0 1",
       .lines = {"\t\tMOVE base to y-axis (var00 - 5) NOW;"}, .after = -6},
      {.name = "compound quotient with a static on the right",
       .listing = "push_const 327680\npush_static 1\nDIV\n@W:\nMOVE_NOW 3 0",
       .lines = {"\t\tMOVE door to x-axis (2.00 / Var_Static01) NOW;"}, .after = -6},
      {.name = "negative left constant is converted, right one printed as is",
       .listing = "push_const -163840\npush_const -5\nADD\n@W:\nMOVE_NOW 0 1",
       .lines = {"\t\tMOVE base to y-axis (-1.00 + -5) NOW;"}, .after = -6},
      {.name = "a GET frame on the right",
       .listing = R"(
push_const 163840
push_const 163840
push_const 8
push_const 0
push_const 0
push_const 0
push_const 0
GET
SUB
@W:
MOVE 0 1)",
       .lines = {"\t\tMOVE base to y-axis (1.00 -  GET PIECE_Y(base)) SPEED <1.00>;"}, .after = -17},
      {.name = "a unit-value read on the right",
       .listing = "push_const 163840\npush_const 163840\npush_const 4\nGET_UNIT_VALUE\nADD\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis (1.00 + GET HEALTH) SPEED <1.00>;"}, .after = -9},
      {.name = "left operand of a compound that is no push",
       .listing = "push_const 163840\nword 0x12345678\nword 327680\npush_local 1\nADD\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis ( ERR 78 56 34 12 + var01) SPEED <1.00>;"}, .after = -8, .result = false},
      {.name = "right operand of a compound that is no push",
       .listing = "push_const 163840\npush_const 163840\nword 0x11111111\nword 7\nADD\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis (1.00 +  ERR 11 11 11 11) SPEED <1.00>;"}, .after = -8, .result = false},
      {.name = "simple target that is no push",
       .listing = "push_const 163840\nword 0x10042000\nword 5\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis ERR => 00 20 04 10 SPEED <1.00>;"}, .after = -5, .result = false},
      {.name = "speed that is no push",
       .listing = "word 0x11111111\nword 5\npush_const 163840\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis <1.00> SPEED ERR => 11 11 11 11;"}, .after = -5, .result = false},
      {.name = "a product is no compound target: the operator word is read as a value",
       .listing = "push_local 0\npush_const 2\nMUL\n@W:\nMOVE 0 1",
       .lines = {"\t\tMOVE base to y-axis ERR => 02 00 00 00 SPEED ERR => 00 00 00 00;"}, .after = -5,
       .result = false},
  });
}

// Unlike MOVE, a TURN target may chain two, three or four operands, and constants in any of these
// positions are converted to degrees. The operands are printed in file order inside one pair of
// parentheses. The distance grows with the shape: the four-operand TURN_NOW has four pushes and
// three operators, 11 words, so the cursor moves by -12; TURN adds two words for its speed, giving
// -14.
TEST(PieceCommands, TurnTargetsAndSpeeds) {
  // Angles and speeds use different scales. A target of 16384 prints 90.00, a quarter of 65536,
  // while a speed is divided by 182, so 18200 gives exactly 100.00 where the angle scale would
  // give 99.98. Keep the two apart when choosing numbers for a new case. An operand that is no
  // push turns the result false, yet the cursor still moves the full distance of the shape, so the
  // walk does not stop inside the expression.
  RunStatementTable({
      {.name = "simple target and speed",
       .listing = "push_const 18200\npush_const 16384\n@W:\nTURN 0 1",
       .lines = {"\t\tTURN base to y-axis <90.00> SPEED <100.00>;"}, .after = -5},
      {.name = "TURN NOW with a negative angle",
       .listing = "push_const -8192\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis <-45.00> NOW;"}, .after = -3},
      {.name = "local speed",
       .listing = "push_local 2\npush_const 16384\n@W:\nTURN 0 0",
       .lines = {"\t\tTURN base to x-axis <90.00> SPEED var02;"}, .after = -5},
      {.name = "two operands: both constants are angles",
       .listing = "push_const 182\npush_static 0\npush_const -16384\nSUB\n@W:\nTURN 2 2",
       .lines = {"\t\tTURN arm to z-axis (Var_Static00 - -90.00) SPEED <1.00>;"}, .after = -8},
      {.name = "three operands with a multiplier",
       .listing = "push_const 182\npush_const 16384\npush_local 1\nMUL\npush_const 8192\nADD\n@W:\nTURN 0 1",
       .lines = {"\t\tTURN base to y-axis (90.00 * var01 + 45.00) SPEED <1.00>;"}, .after = -11},
      {.name = "three operands with a second operator",
       .listing = "push_local 0\npush_const 8192\nSUB\npush_local 1\nADD\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (var00 - 45.00 + var01) NOW;"}, .after = -9},
      {.name = "four operands",
       .listing = "push_const 16384\npush_local 1\nMUL\npush_local 2\nSUB\npush_const 8192\nDIV\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (90.00 * var01 - var02 / 45.00) NOW;"}, .after = -12},
      {.name = "four operands, TURN with speed",
       .listing = "push_const 364\npush_static 1\npush_const 32768\nMUL\npush_const 16384\nADD\npush_local 3\nSUB\n@W:\nTURN 1 1",
       .lines = {"\t\tTURN turret to y-axis (Var_Static01 * 180.00 + 90.00 - var03) SPEED <2.00>;"}, .after = -14},
      {.name = "multiplier that is no push: its marker has no ' * '",
       .listing = "push_const 16384\nword 0x11111111\nword 3\nMUL\npush_const 8192\nADD\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (90.00 ERR 11 11 11 11 + 45.00) NOW;"}, .after = -9, .result = false},
      {.name = "right operand that is no push",
       .listing = "push_local 0\nword 0x11111111\nword 3\nADD\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (var00 +  ERR 11 11 11 11) NOW;"}, .after = -6, .result = false},
      {.name = "middle operand that is no push",
       .listing = "push_local 0\nword 0x11111111\nword 3\nADD\npush_local 1\nSUB\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (var00 +  ERR 11 11 11 11 - var01) NOW;"}, .after = -9, .result = false},
      {.name = "left operand that is no push",
       .listing = "word 0x11111111\nword 3\npush_local 1\nADD\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis ( ERR 11 11 11 11 + var01) NOW;"}, .after = -6, .result = false},
      {.name = "simple target that is no push",
       .listing = "push_const 182\nword 0x11111111\nword 3\n@W:\nTURN 0 1",
       .lines = {"\t\tTURN base to y-axis ERR => 11 11 11 11 SPEED <1.00>;"}, .after = -5, .result = false},
      {.name = "speed that is no push",
       .listing = "word 0x11111111\nword 182\npush_const 16384\n@W:\nTURN 0 1",
       .lines = {"\t\tTURN base to y-axis <90.00> SPEED ERR => 11 11 11 11;"}, .after = -5, .result = false},
  });
}

// SPIN pushes the acceleration first and the speed second; STOP_SPIN has a deceleration alone.
// Whether the optional part is printed depends on the raw operand word, not on what kind of push
// precedes it, and the two commands test it differently: SPIN wants a value above 0, STOP_SPIN any
// value other than 0. So -5 is dropped from SPIN, whereas -182 is printed as DECELERATE <-1.00>.
TEST(PieceCommands, SpinAndStopSpin) {
  // The raw test has visible effects on locals: push_local 1 has operand 1 and is printed as
  // var01, but push_local 0 has operand 0 and counts as no acceleration. It also comes before the
  // push word is examined, which is why 0x11111111 with -5 raises no marker while the same word
  // with 182 does and makes the result false. The blank after the axis is printed even when
  // nothing follows it, so the expected strings must keep it.
  RunStatementTable({
      {.name = "no acceleration: two blanks before SPEED",
       .listing = "push_const 0\npush_const 18200\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <100.00>;"}, .after = -5},
      {.name = "with acceleration",
       .listing = "push_const 1820\npush_const 18200\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <100.00> accelerate <10.00>;"}, .after = -5},
      {.name = "a negative acceleration is left out, its push word unread",
       .listing = "word 0x11111111\nword -5\npush_const 18200\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <100.00>;"}, .after = -5},
      {.name = "acceleration from local 1 (a value above 0)",
       .listing = "push_local 1\npush_const 18200\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <100.00> accelerate var01;"}, .after = -5},
      {.name = "acceleration from local 0 counts as none",
       .listing = "push_local 0\npush_const 18200\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <100.00>;"}, .after = -5},
      {.name = "static speed",
       .listing = "push_const 0\npush_static 2\n@W:\nSPIN 1 2",
       .lines = {"\t\tSPIN turret around z-axis  SPEED Var_Static02;"}, .after = -5},
      {.name = "speed that is no push",
       .listing = "push_const 0\nword 0x11111111\nword 182\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED ERR => 11 11 11 11;"}, .after = -5, .result = false},
      {.name = "acceleration that is no push",
       .listing = "word 0x11111111\nword 182\npush_const 182\n@W:\nSPIN 0 1",
       .lines = {"\t\tSPIN base around y-axis  SPEED <1.00> accelerate ERR => 11 11 11 11;"}, .after = -5,
       .result = false},
      {.name = "STOP-SPIN without deceleration",
       .listing = "push_const 0\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis ;"}, .after = -3},
      {.name = "STOP-SPIN with deceleration",
       .listing = "push_const 182\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis  DECELERATE <1.00>;"}, .after = -3},
      {.name = "STOP-SPIN with a negative deceleration",
       .listing = "push_const -182\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis  DECELERATE <-1.00>;"}, .after = -3},
      {.name = "STOP-SPIN with a local deceleration",
       .listing = "push_local 2\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis  DECELERATE var02;"}, .after = -3},
      {.name = "STOP-SPIN deceleration that is no push",
       .listing = "word 0x11111111\nword 5\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis  DECELERATE ERR => 11 11 11 11;"}, .after = -3,
       .result = false},
      {.name = "STOP-SPIN deceleration 0: its push word is not looked at",
       .listing = "word 0x11111111\nword 0\n@W:\nSTOP_SPIN 0 1",
       .lines = {"\t\tSTOP-SPIN base around y-axis ;"}, .after = -3},
  });
}

// SLEEP looks at the kind of push below it and prints a constant, a local or a static accordingly.
// SIGNAL and SET_SIGNAL_MASK take the operand word alone, so push_local 3 prints SIG_?3 just as a
// constant 3 would. All of them move by -3, the length of one push plus one, whatever was found
// there.
TEST(UnitCommands, SleepAndSignals) {
  // SLEEP reads just one pair. After push_local 0, push_const 1, ADD the statement is word 5, so
  // word 3, the constant's operand 1, is taken for the push word and ADD for its value. That gives
  // the marker 01 00 00 00, and the cursor ends at word 2, inside the expression. The marker takes
  // the place of the whole statement text, not just of the operand, yet the result stays true.
  RunStatementTable({
      {.name = "SLEEP constant, not converted", .listing = "push_const 100\n@W:\nSLEEP",
       .lines = {"\t\tSLEEP <100>;"}, .after = -3},
      {.name = "SLEEP negative", .listing = "push_const -5\n@W:\nSLEEP", .lines = {"\t\tSLEEP <-5>;"}, .after = -3},
      {.name = "SLEEP local", .listing = "push_local 1\n@W:\nSLEEP", .lines = {"\t\tSLEEP var01;"}, .after = -3},
      {.name = "SLEEP static", .listing = "push_static 2\n@W:\nSLEEP", .lines = {"\t\tSLEEP Var_Static02;"},
       .after = -3},
      {.name = "SLEEP of an operator's result: the marker replaces the text, no semicolon",
       .listing = "push_local 0\npush_const 1\nADD\n@W:\nSLEEP",
       .lines = {"\t\t ERR SLEEP :=> 01 00 00 00"}, .after = -3},
      {.name = "SIGNAL", .listing = "push_const 4\n@W:\nSIGNAL", .lines = {"\t\tSIGNAL SIG_?4;"}, .after = -3},
      {.name = "SET-SIGNAL-MASK", .listing = "push_const 2\n@W:\nSET_SIGNAL_MASK",
       .lines = {"\t\tSET-SIGNAL-MASK SIG_?2;"}, .after = -3},
      {.name = "SIGNAL from a local prints the local's number", .listing = "push_local 3\n@W:\nSIGNAL",
       .lines = {"\t\tSIGNAL SIG_?3;"}, .after = -3},
      {.name = "SIGNAL negative", .listing = "push_const -1\n@W:\nSIGNAL", .lines = {"\t\tSIGNAL SIG_?-1;"},
       .after = -3},
      {.name = "SET-SIGNAL-MASK does not look at the push word",
       .listing = "word 0x11111111\nword 9\n@W:\nSET_SIGNAL_MASK",
       .lines = {"\t\tSET-SIGNAL-MASK SIG_?9;"}, .after = -3},
  });
}

// Both commands accept values joined by BITWISE_OR, but they treat them differently. EMIT_SFX
// folds two operands into one number before the name lookup, so 256 and 1 become 257,
// SFXTYPE_WHITESMOKE. EXPLODE looks up each operand by itself and prints the names with " | "
// between them, in the order they were pushed although the walk meets the last one first.
TEST(UnitCommands, EmitSfxAndExplode) {
  // A single EXPLODE value is not split into bits: 32 and 256 joined in code give BITMAPONLY |
  // BITMAP1, but a lone 288 prints nothing. An unnamed member keeps its separator, as 64 with 8
  // shows. Three flags take three pushes and two operators, 8 words, so the cursor moves by -9.
  // For EMIT_SFX the push word matters only when there is no BITWISE_OR: local 1 alone prints
  // var01, while locals 2 and 1 joined are read as plain numbers and give type 3.
  RunStatementTable({
      {.name = "EMIT-SFX constant type", .listing = "push_const 257\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX SFXTYPE_WHITESMOKE FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX type 0", .listing = "push_const 0\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX SFXTYPE_VTOL FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX type 259", .listing = "push_const 259\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX SFXTYPE_SUBBUBBLES FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX unnamed type: two blanks", .listing = "push_const 6\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX  FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX type beyond the table", .listing = "push_const 260\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX  FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX two flags joined", .listing = "push_const 256\npush_const 1\nBITWISE_OR\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX SFXTYPE_WHITESMOKE FROM arm;"}, .after = -6},
      {.name = "EMIT-SFX joined flags do not look at the push words",
       .listing = "push_local 2\npush_local 1\nBITWISE_OR\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX SFXTYPE_WAKE2 FROM arm;"}, .after = -6},
      {.name = "EMIT-SFX static type", .listing = "push_static 0\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX Var_Static00 FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX local type", .listing = "push_local 1\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX var01 FROM arm;"}, .after = -3},
      {.name = "EMIT-SFX type that is no push: no blank after =>",
       .listing = "word 0x11111111\nword 257\n@W:\nEMIT_SFX 2",
       .lines = {"\t\tEMIT-SFX ERR =>11 11 11 11 FROM arm;"}, .after = -3},
      {.name = "EXPLODE one flag", .listing = "push_const 1\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \tSHATTER;"}, .after = -3},
      {.name = "EXPLODE three flags in file order",
       .listing = "push_const 1\npush_const 2\nBITWISE_OR\npush_const 4\nBITWISE_OR\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \tSHATTER | EXPLODE_ON_HIT | FALL;"}, .after = -9},
      {.name = "EXPLODE two flags", .listing = "push_const 32\npush_const 256\nBITWISE_OR\n@W:\nEXPLODE 3",
       .lines = {"\t\tEXPLODE  door type  \tBITMAPONLY | BITMAP1;"}, .after = -6},
      {.name = "EXPLODE combined value has no name", .listing = "push_const 288\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \t;"}, .after = -3},
      {.name = "EXPLODE 16128", .listing = "push_const 16128\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \tBITMAPMASK;"}, .after = -3},
      {.name = "EXPLODE 64 has no name", .listing = "push_const 64\npush_const 8\nBITWISE_OR\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \t | SMOKE;"}, .after = -6},
      {.name = "EXPLODE flag beyond the table", .listing = "push_const 70000\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \t;"}, .after = -3},
      {.name = "EXPLODE does not look at the push word", .listing = "push_local 16\n@W:\nEXPLODE 1",
       .lines = {"\t\tEXPLODE  turret type  \tFIRE;"}, .after = -3},
  });
}

// The operands are read at fixed places below @W. SET takes the unit value's number from the first
// push and the new value from the second. ATTACH_UNIT has unit, piece and a third push that is
// consumed without being checked, 6 words in all, hence -7. If the piece is a subtraction, two
// more pushes words and SUB lengthen it to 9 words and -10, and the two constants are printed as
// numbers instead of a piece name.
TEST(UnitCommands, SetAttachAndDrop) {
  // SET prints 1 as TRUE and 0 as FALSE, both with a blank before the semicolon, and other values
  // in angle brackets without one. It goes by the operand number, so a value from local 0 comes
  // out as FALSE. For ATTACH_UNIT and DROP_UNIT a constant is no valid unit and yields a marker,
  // but unlike the markers of MOVE or TURN this one leaves the result true.
  RunStatementTable({
      {.name = "SET TRUE", .listing = "push_const 1\npush_const 1\n@W:\nSET",
       .lines = {"\t\tSET ACTIVATION TO TRUE ;"}, .after = -5},
      {.name = "SET other value", .listing = "push_const 19\npush_const 5\n@W:\nSET",
       .lines = {"\t\tSET BUGGER_OFF TO <5>;"}, .after = -5},
      {.name = "SET with the empty name of slot 0", .listing = "push_const 0\npush_const 0\n@W:\nSET",
       .lines = {"\t\tSET  TO FALSE ;"}, .after = -5},
      {.name = "SET value from a local prints its number", .listing = "push_const 4\npush_local 0\n@W:\nSET",
       .lines = {"\t\tSET HEALTH TO FALSE ;"}, .after = -5},
      {.name = "SET negative", .listing = "push_const 20\npush_const -1\n@W:\nSET",
       .lines = {"\t\tSET ARMORED TO <-1>;"}, .after = -5},
      {.name = "SET unit value beyond the table", .listing = "push_const 21\npush_const 1\n@W:\nSET",
       .lines = {"\t\tSET  TO TRUE ;"}, .after = -5},
      {.name = "ATTACH-UNIT a local to a piece",
       .listing = "push_local 0\npush_const 3\npush_const 0\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT var00 TO door;"}, .after = -7},
      {.name = "ATTACH-UNIT a static",
       .listing = "push_static 1\npush_const 3\npush_const 0\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT Var_Static01 TO door;"}, .after = -7},
      {.name = "ATTACH-UNIT does not look at the third push",
       .listing = "push_local 0\npush_const 3\nword 0x11111111\nword 0x22222222\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT var00 TO door;"}, .after = -7},
      {.name = "ATTACH-UNIT to a subtraction",
       .listing = "push_local 0\npush_const 0\npush_const 1\nSUB\npush_const 0\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT var00 TO 0-1;"}, .after = -10},
      {.name = "ATTACH-UNIT to a subtraction of negatives",
       .listing = "push_local 1\npush_const -2\npush_const 7\nSUB\npush_const 0\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT var01 TO -2-7;"}, .after = -10},
      {.name = "ATTACH-UNIT a constant unit: marker, still true",
       .listing = "push_const 5\npush_const 3\npush_const 0\n@W:\nATTACH_UNIT",
       .lines = {"\t\tATTACH-UNIT Err => 01 10 02 10 in  TO door;"}, .after = -7},
      {.name = "DROP-UNIT a local", .listing = "push_local 1\n@W:\nDROP_UNIT",
       .lines = {"\t\tDROP-UNIT var01;"}, .after = -3},
      {.name = "DROP-UNIT a static", .listing = "push_static 0\n@W:\nDROP_UNIT",
       .lines = {"\t\tDROP-UNIT Var_Static00;"}, .after = -3},
      {.name = "DROP-UNIT a constant: marker, still true", .listing = "push_const 1\n@W:\nDROP_UNIT",
       .lines = {"\t\tDROP-UNIT Err => 01 10 02 10 in ;"}, .after = -3},
  });
}

// The two inline words are the script number and the argument count. Arguments are gathered from
// the one nearest @W downwards and printed in file order, so the reader has to measure each
// argument before it can find the one below it. A single push is 2 words, a sum of two pushes 5, a
// GET frame 11. With a push under a GET frame @W is word 13 and the cursor ends at -14, one below
// the lowest argument.
TEST(UnitCommands, ScriptCalls) {
  // ADD is recognised as an argument but SUB is not: with SUB at word 4, the operand 1 at word 3
  // is read as a push word, the marker shows 01 00 00 00, and the cursor moves just -3. A marker
  // for a whole argument makes the result false, while one inside a GET frame leaves it true. Here
  // a GET frame is consumed completely, -12, where an assignment from the same frame stops on its
  // first word, -11.
  RunStatementTable({
      {.name = "no argument reads no word", .listing = "@W:\nSTART_SCRIPT 0 0",
       .lines = {"\t\tSTART-SCRIPT Main();"}, .after = -1},
      {.name = "a negative count is no argument", .listing = "@W:\nCALL_SCRIPT 0 -3",
       .lines = {"\t\tCALL-SCRIPT Main();"}, .after = -1},
      {.name = "a script number beyond the table", .listing = "@W:\nCALL_SCRIPT 500 0",
       .lines = {"\t\tCALL-SCRIPT ();"}, .after = -1},
      {.name = "two single pushes in file order", .listing = "push_local 0\npush_const 5\n@W:\nSTART_SCRIPT 0 2",
       .lines = {"\t\tSTART-SCRIPT Main(var00,5);"}, .after = -5},
      {.name = "a static argument", .listing = "push_static 2\n@W:\nSTART_SCRIPT 0 1",
       .lines = {"\t\tSTART-SCRIPT Main(Var_Static02);"}, .after = -3},
      {.name = "a first argument that is no push takes the marker, the local stays",
       .listing = "word 0x11111111\nword 7\npush_local 0\n@W:\nCALL_SCRIPT 0 2",
       .lines = {"\t\tCALL-SCRIPT Main(ERR => 11 11 11 11,var00);"}, .after = -5, .result = false},
      {.name = "a sum argument ends in a blank", .listing = "push_local 0\npush_const 1\nADD\n@W:\nSTART_SCRIPT 0 1",
       .lines = {"\t\tSTART-SCRIPT Main(var00 + 1 );"}, .after = -6},
      {.name = "a push below a sum argument",
       .listing = "push_const 3\npush_local 0\npush_const 1\nADD\n@W:\nCALL_SCRIPT 0 2",
       .lines = {"\t\tCALL-SCRIPT Main(3,var00 + 1 );"}, .after = -8},
      {.name = "a difference argument is not recognised",
       .listing = "push_local 0\npush_const 1\nSUB\n@W:\nCALL_SCRIPT 0 1",
       .lines = {"\t\tCALL-SCRIPT Main(ERR => 01 00 00 00);"}, .after = -3, .result = false},
      {.name = "a GET frame argument names piece 3",
       .listing = R"(
push_const 8
push_const 3
push_const 0
push_const 0
push_const 0
GET
@W:
CALL_SCRIPT 0 1)",
       .lines = {"\t\tCALL-SCRIPT Main(GET PIECE_Y(door));"}, .after = -12},
      {.name = "a push below a GET frame argument",
       .listing = R"(
push_const 4
push_const 8
push_const 1
push_const 0
push_const 0
push_const 0
GET
@W:
START_SCRIPT 0 2)",
       .lines = {"\t\tSTART-SCRIPT Main(4,GET PIECE_Y(turret));"}, .after = -14},
      {.name = "a marker inside a GET frame keeps the result",
       .listing = R"(
push_const 8
word 0x11111111
word 3
push_const 0
push_const 0
push_const 0
GET
@W:
CALL_SCRIPT 0 1)",
       .lines = {"\t\tCALL-SCRIPT Main(GET PIECE_Y( ERR => 11 11 11 11));"}, .after = -12},
  });
}

TEST(UnitCommands, ScriptCallArgumentsBelowTheImage) {
  // A count that runs the reading below byte 0: one marker stands for every
  // argument left, and the result is false.
  Session s;
  // One real push lies below @W against a count of a million, so the reader soon leaves the
  // pushes, takes words that are no arguments and runs on towards the start of the image. The text
  // is kept in a variable because the image and the label index below must come from the same
  // listing; otherwise w could point at another word.
  const std::string listing = ScriptListing("push_local 1\n@W:\nSTART_SCRIPT 0 1000000");
  s.Load(BuildCob(listing, TablePieces(), kTableStatics));
  const int32_t w = LabelIndex(listing);
  SessionWalk walk(s);
  PrepareWalk(walk, w, {});
  // PassOver is the step that the tables write as .result = false. It is returned even though a
  // line has been printed, so a caller cannot take it to mean that nothing was translated.
  EXPECT_EQ(TranslateStatement(walk), Step::PassOver);
  // This has to be an ASSERT: the next line reads element 0, which would be undefined behaviour on
  // an empty list.
  ASSERT_EQ(s.Lines().size(), 1u);
  const std::string line = s.Lines()[0];
  // Calling rfind with position 0 tests for a prefix without searching the rest of the line. The
  // lowest argument is printed first, so the marker that stands for everything left opens the
  // list.
  EXPECT_EQ(line.rfind("\t\tSTART-SCRIPT Main(ERR => 00 00 00 00,", 0), 0u) << line;
  // The push next to the statement is read first but printed last, so var01 must close the list.
  // The tail is 8 characters long, which is the 8 in substr.
  EXPECT_EQ(line.substr(line.size() - 8), ",var01);") << line;
  // A million arguments would need 999999 commas alone, so a line this short proves that the
  // reading stopped at the image start and did not run through the whole count.
  EXPECT_LT(line.size(), 2000u);
  // The cursor holds its place twice, as a byte offset and as a word index, and the code area
  // starts at byte 44. Both must keep describing the same place below that area too: offset 0, for
  // example, goes with word -11.
  EXPECT_EQ(walk.cursor.word, (walk.cursor.offset - 44) / 4);
}

// A head is recognised as WHILE by one word: the one two below the jump target. A loop ends in
// JUMP and its operand, two words, so its JUMP sits exactly there. Where that jump leads is not
// examined, which is why a data word with the same value also gives WHILE. Targets outside the
// image must fall back to IF; 0x40000000 words would be 2^32 bytes, and two below -0x80000000 does
// not fit in 32 bits.
TEST(IfWhileHeads, HeadsConditionsAndIndent) {
  // Heads are met from below, when the walk is still at the indent of the block's body. Three tabs
  // here let the cases show the step outwards: the head is printed with two, the brace keeps
  // three, and the walk goes on with two.
  const WalkSetup inBlock{.indent = "\t\t\t"};
  // The cursor ends one below a compound condition but on the push word of a single one. For the
  // equality, @W is word 6 and -6 lands on the filler word 0; for a lone push_const, -2 lands on
  // the push. A NOT adds one word to either. Conditions from the rebuilder end in a blank before
  // the parenthesis, a unit-value read does not. With an empty indent there is no tab to take
  // away, and it must stay empty.
  RunStatementTable({
      {.name = "IF with an equality",
       .listing = "word 0x7F7F7F7F\npush_local 0\npush_const 1\nEQUAL\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\n@end:",
       .lines = {"\t\tIF (var00 == 1 )", "\t\t\t{"}, .after = -6, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "IF with a NOT just below: the NOT word is consumed too",
       .listing = "push_local 0\nNOT\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\n@end:",
       .lines = {"\t\tIF (!var00 )", "\t\t\t{"}, .after = -3, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "a NOT over a conjunction",
       .listing = "word 0x7F7F7F7F\npush_local 0\npush_local 1\nAND\nNOT\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\n@end:",
       .lines = {"\t\tIF (!var00 && var01 )", "\t\t\t{"}, .after = -7, .setup = inBlock,
       .indentAfter = "\t\t"},
      {.name = "WHILE: an OP_JUMP two words below the target",
       .listing = "@top:\npush_const 1\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\nJUMP @top\n@end:",
       .lines = {"\t\tWHILE (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "WHILE with a NOT",
       .listing = "@top:\npush_local 0\nNOT\n@W:\nJUMP_IF_FALSE @end\nJUMP @top\n@end:",
       .lines = {"\t\tWHILE (!var00 )", "\t\t\t{"}, .after = -3, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "an OP_JUMP one word below the target makes no WHILE",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\nword 0x10064000\n@end:",
       .lines = {"\t\tIF (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "the OP_JUMP value as a data word still makes a WHILE",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE @end\nword 0x10064000\nword 5\n@end:",
       .lines = {"\t\tWHILE (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "a unit-value read as the condition",
       .listing = "word 0x7F7F7F7F\npush_const 4\nGET_UNIT_VALUE\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\n@end:",
       .lines = {"\t\tIF (GET HEALTH)", "\t\t\t{"}, .after = -4, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "an empty indent stays empty",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE @end\nSHOW 0\n@end:",
       .lines = {"IF (1 )", "{"}, .after = -2, .setup = {.indent = ""}, .indentAfter = ""},
      {.name = "the fixed OR-of-equalities shape",
       .listing = R"(
word 0x7F7F7F7F
push_local 5
push_local 0
push_const 1
EQUAL
push_local 1
push_const 2
EQUAL
OR
AND
@W:
JUMP_IF_FALSE @end
SHOW 0
@end:)",
       .lines = {"\t\tIF ((var05)  && (var00 == 1 || var01 == 2 ))", "\t\t\t{"}, .after = -15, .setup = inBlock,
       .indentAfter = "\t\t"},
      {.name = "a target far above the image is an IF",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE 0x40000000",
       .lines = {"\t\tIF (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "the largest target is an IF",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE 0x7FFFFFFF",
       .lines = {"\t\tIF (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "a negative target is an IF",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE -100",
       .lines = {"\t\tIF (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
      {.name = "the smallest target is an IF",
       .listing = "push_const 1\n@W:\nJUMP_IF_FALSE -0x80000000",
       .lines = {"\t\tIF (1 )", "\t\t\t{"}, .after = -2, .setup = inBlock, .indentAfter = "\t\t"},
  });
}

// Numbers below a table's first slot name nothing, like numbers above its last.
TEST(UnitCommands, NegativeNumbersNameNothing) {
  // Lookups have to check both ends of a table, since these operands are signed words taken
  // straight from the code. Piece is tested with -2 because -1 still reaches the empty slot 0. The
  // largest script number is included because adding even one to 0x7FFFFFFF overflows 32 bits. A
  // missing name changes nothing else: the cursor moves as far as for a valid number and the
  // result stays true.
  RunStatementTable({
      {.name = "static -1", .listing = "push_const 5\n@W:\nPOP_STATIC -1", .lines = {"\t\t = 5;"}, .after = -3},
      {.name = "static -1 pushed", .listing = "push_static -1\n@W:\nSLEEP", .lines = {"\t\tSLEEP ;"}, .after = -3},
      {.name = "piece -2", .listing = "@W:\nSHOW -2", .lines = {"\t\tSHOW ;"}, .after = -1},
      {.name = "axis -1", .listing = "@W:\nWAIT_FOR_TURN 0 -1", .lines = {"\t\tWAIT-FOR-TURN base around ;"}, .after = -1},
      {.name = "explode type -1", .listing = "push_const -1\n@W:\nEXPLODE 0",
       .lines = {"\t\tEXPLODE  base type  \t;"}, .after = -3},
      {.name = "effect type -1", .listing = "push_const -1\n@W:\nEMIT_SFX 0", .lines = {"\t\tEMIT-SFX  FROM base;"},
       .after = -3},
      {.name = "unit value -1", .listing = "push_const -1\npush_const 1\n@W:\nSET", .lines = {"\t\tSET  TO TRUE ;"},
       .after = -5},
      {.name = "script -5", .listing = "@W:\nCALL_SCRIPT -5 0", .lines = {"\t\tCALL-SCRIPT ();"}, .after = -1},
      {.name = "script 0x7FFFFFFF", .listing = "@W:\nSTART_SCRIPT 0x7FFFFFFF 0", .lines = {"\t\tSTART-SCRIPT ();"},
       .after = -1},
  });
}

// Other forms rely on this behaviour. A single push assigned to a local leaves the cursor on the
// push word, and the driver gets past it because such a word yields false here with the cursor
// unmoved. If one of these words printed or consumed something, leftovers of an earlier statement
// would show up as extra lines.
TEST(Dispatch, WordsThatBeginNoStatementArePassedOver) {
  // Push, operator, jump and function words, and words of no known meaning:
  // false, nothing printed, nothing moved.
  for (const char* word : {"push_const 7", "ADD", "NOT", "JUMP 0", "RAND", "GET", "GET_UNIT_VALUE",
                           "word 0x10000000", "word 0x10021003", "word 0", "word -1"}) {
    // The two pushes below @W give an operator or a GET something it could take, so .after = 0
    // shows that they are left alone and not merely absent. The word under test doubles as the
    // case name, which tells failures apart.
    RunStatementCase({.name = word,
                      .listing = std::string("push_const 1\npush_const 2\n@W:\n") + word,
                      .lines = {},
                      .after = 0,
                      .result = false});
  }
}

}  // namespace
}  // namespace quorvel::test

// The code the compiler lays out, one table per family: each source against
// the assembler listing of the words the shipped files hold for it. Every
// source is preceded by the declarations below: pieces base (0), turret (1)
// and arm (2), static variables s0 (0) and s1 (1).
#include <gtest/gtest.h>

#include "compile_support.h"
#include "support/cob_assembler.h"

namespace quorvel::test {
namespace {

// The order of the names fixes the numbers in the listings: HIDE 2 is arm and push_static 1 is s1,
// so reordering them breaks the tables below. The final line break matters too, because one source
// opens with a #define, which then stands on a line of its own.
constexpr const char* kDeclarations = "piece base, turret, arm;\nstatic-var s0, s1;\n";

// One source with the code expected of it. The cases name their fields, which C++ accepts only in
// the order of declaration, so moving a field here means reordering the cases. A field left out
// takes its default: the truncating dialect and no sounds.
struct ShapeCase {
  const char* name;
  std::string source;   // after kDeclarations
  std::string listing;  // the code area, with its scripts
  compiler::Dialect dialect = compiler::kTruncatingDialect;
  // The sound name table; a file with one is of ident 6, any other of 4.
  std::vector<std::string> sounds = {};
};

// Compiles each source and compares the resulting parts with the assembled listing. The comparison
// is made on words, not on text, so the label names in a listing are free, and two labels on the
// same word are equivalent.
void RunShapeTable(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    compiler::CompileOptions options;
    options.dialect = c.dialect;
    const compiler::CompileResult r = CompileText(kDeclarations + c.source, options);
    // A source that does not compile ends the whole table, since there are no parts to compare;
    // the cases after it do not run. The differences checked further down are only recorded, and
    // the loop goes on.
    ASSERT_TRUE(r.ok) << testing::PrintToString(Messages(r));
    // The assembler turns each @label into the position it marks, so a listing stays readable
    // while jump operands are still checked as exact numbers.
    const AssembledCode want = Assemble(c.listing);
    EXPECT_EQ(r.parts.code, want.words);
    std::vector<std::string> names;
    std::vector<int32_t> starts;
    for (const CobParts::Script& s : r.parts.scripts) {
      // The compiler keeps a name and a start together per script, while the assembler keeps two
      // lists, so they are split here to be compared in order.
      names.push_back(s.name);
      starts.push_back(s.codeIndex);
    }
    EXPECT_EQ(names, want.scriptNames);
    // Starts count in words, not bytes. A first script of HIDE 0, push_const 0 and RETURN takes 2
    // + 2 + 1 words, so the next one starts at 5.
    EXPECT_EQ(starts, want.scriptStarts);
    // Cases that give no sounds are checked as well: their table must come out empty.
    EXPECT_EQ(r.parts.sounds, c.sounds);
    EXPECT_EQ(r.parts.ident, c.sounds.empty() ? 4 : 6);
  }
}

// Locals are numbered in the order they are made, arguments first. In Go(a) with a later var b, c
// the numbers are a 0, b 1 and c 2, so c = a becomes push_local 0, POP_LOCAL 2. The CREATE_LOCAL
// words of a var stand after the HIDE before it because nothing is moved to the head of the
// script.
TEST(CodeShapes, ScriptFrames) {
  // Whether a closing return of 0 is added depends, in this dialect, on the last word laid out so
  // far, even if it belongs to the script before. A() {} yields three words ending in RETURN, so
  // the empty B adds none and shares start 3 with C. C has an argument, its CREATE_LOCAL becomes
  // the last word, and the return is added again. Call operands are the script's number and the
  // argument count; the number follows the order of definition, also for a script defined further
  // down.
  RunShapeTable({
      {.name = "a script ends with a return of 0",
       .source = "Go() { hide base; }",
       .listing = "script Go\n HIDE 0\n push_const 0\n RETURN"},
      {.name = "arguments are the first locals, each made by a word",
       .source = "Aim(heading, pitch) { s0 = pitch; }",
       .listing = "script Aim\n CREATE_LOCAL\n CREATE_LOCAL\n push_local 1\n POP_STATIC 0\n push_const 0\n RETURN"},
      {.name = "var makes its locals where it stands, after the arguments",
       .source = "Go(a) { hide base; var b, c; c = a; }",
       .listing = "script Go\n CREATE_LOCAL\n HIDE 0\n CREATE_LOCAL\n CREATE_LOCAL\n push_local 0\n POP_LOCAL 2\n"
                  " push_const 0\n RETURN"},
      {.name = "an explicit return last needs no other",
       .source = "Aim() { return (1); }",
       .listing = "script Aim\n push_const 1\n RETURN"},
      {.name = "return without a value returns 0",
       .source = "Go() { if (s0) return; hide base; }",
       .listing = "script Go\n push_static 0\n JUMP_IF_FALSE @after\n push_const 0\n RETURN\n@after:\n HIDE 0\n"
                  " push_const 0\n RETURN"},
      {.name = "a block ending in a return leaves the code ending in RETURN: no return of 0 is added",
       .source = "Go() { if (s0) { return (2); } }",
       .listing = "script Go\n push_static 0\n JUMP_IF_FALSE @end\n push_const 2\n RETURN\n@end:"},
      {.name = "an empty first script returns 0; an empty script after a RETURN word has no code",
       .source = "A() {}\nB() {}\nC(x) {}",
       .listing = "script A\n push_const 0\n RETURN\nscript B\nscript C\n CREATE_LOCAL\n push_const 0\n RETURN"},
      {.name = "scripts in the order they are defined, called before or after",
       .source = "A() { start-script B(); }\nB() { call-script A(); }",
       .listing = "script A\n START_SCRIPT 1 0\n push_const 0\n RETURN\nscript B\n CALL_SCRIPT 0 0\n push_const 0\n"
                  " RETURN"},
      {.name = "script names keep their case and are found in any case",
       .source = "Create() { start-script smokeUNIT(1, s0); }\nSmokeUnit(a, b) {}",
       .listing = "script Create\n push_const 1\n push_static 0\n START_SCRIPT 1 2\n push_const 0\n RETURN\n"
                  "script SmokeUnit\n CREATE_LOCAL\n CREATE_LOCAL\n push_const 0\n RETURN"},
  });
}

// Conditions leave a value that JUMP_IF_FALSE takes, and its operand is the position just past the
// block. For if (s0 == 1) the words are push_static 0 at 0, push_const 1 at 2, EQUAL at 4, the
// jump at 5 and SHOW 0 at 7, so the label stands for 9, where HIDE 2 begins.
TEST(CodeShapes, Blocks) {
  // Positions run on across scripts. When A fills words 0 to 4, B has its test at 5, its jump at 7
  // and HIDE 2 at 9, so the jump goes to 11 and not to 6, which would be the distance from B's
  // start. A loop jumps back to before its condition, which is thus evaluated again on each round.
  // In an else-if chain the inner if lies inside the outer else, so both end labels fall on one
  // word, yet each taken branch keeps its own JUMP.
  RunShapeTable({
      {.name = "if: the condition, a jump past the block if false",
       .source = "Go() { if (s0 == 1) { show base; } hide arm; }",
       .listing = "script Go\n push_static 0\n push_const 1\n EQUAL\n JUMP_IF_FALSE @end\n SHOW 0\n@end:\n HIDE 2\n"
                  " push_const 0\n RETURN"},
      {.name = "if-else: a jump over the else block ends the first",
       .source = "Go() { if (s0) show base; else hide base; }",
       .listing = "script Go\n push_static 0\n JUMP_IF_FALSE @else\n SHOW 0\n JUMP @end\n@else:\n HIDE 0\n@end:\n"
                  " push_const 0\n RETURN"},
      {.name = "else if chains nest",
       .source = "Go() { if (s0) show base; else if (s1) show arm; else hide arm; }",
       .listing = "script Go\n push_static 0\n JUMP_IF_FALSE @e1\n SHOW 0\n JUMP @end\n@e1:\n push_static 1\n"
                  " JUMP_IF_FALSE @e2\n SHOW 2\n JUMP @end2\n@e2:\n HIDE 2\n@end2:\n@end:\n push_const 0\n RETURN"},
      {.name = "while: the condition, the block, a jump back",
       .source = "Go() { while (get 17) { sleep 400; } }",
       .listing = "script Go\n@top:\n push_const 17\n GET_UNIT_VALUE\n JUMP_IF_FALSE @end\n push_const 400\n SLEEP\n"
                  " JUMP @top\n@end:\n push_const 0\n RETURN"},
      {.name = "nested loops jump to their own heads",
       .source = "Go() { while (1) { while (s0) { sleep 1; } sleep 2; } }",
       .listing = "script Go\n@outer:\n push_const 1\n JUMP_IF_FALSE @outerEnd\n@inner:\n push_static 0\n"
                  " JUMP_IF_FALSE @innerEnd\n push_const 1\n SLEEP\n JUMP @inner\n@innerEnd:\n push_const 2\n SLEEP\n"
                  " JUMP @outer\n@outerEnd:\n push_const 0\n RETURN"},
      {.name = "jump targets count from the start of the code area",
       .source = "A() { hide base; }\nB() { if (s0) hide arm; }",
       .listing = "script A\n HIDE 0\n push_const 0\n RETURN\nscript B\n push_static 0\n JUMP_IF_FALSE @end\n"
                  " HIDE 2\n@end:\n push_const 0\n RETURN"},
      {.name = "empty statements and blocks lay out nothing",
       .source = "Go() { ; {} { ; } hide base; }",
       .listing = "script Go\n HIDE 0\n push_const 0\n RETURN"},
  });
}

// Values are pushed first, and the opcode then carries the piece and the axis as inline words,
// with x, y and z as 0, 1 and 2. The order of pushes differs from the order in the source: move
// base to y-axis [1] speed [5] pushes 819200 for the speed, then 163840 for the target, then MOVE
// 0 1. With now there is no speed, only the target and the other opcode.
TEST(CodeShapes, Statements) {
  // Constant sums are not folded: 1024 + 0 stays two pushes and an ADD, and <0> - h keeps its push
  // of 0. Optional parts still fill their slot, so a spin without accelerate pushes 0 first. A get
  // with arguments has room for four, so get 9(a) pushes 9, then a, then three zeros before GET.
  // In attach-unit the piece is a pushed value, not an inline word, which is why 0 - 1 can stand
  // in its place.
  RunShapeTable({
      {.name = "assignments pop into locals and statics",
       .source = "Go(a) { a = 5; s1 = a; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 5\n POP_LOCAL 0\n push_local 0\n POP_STATIC 1\n push_const 0\n"
                  " RETURN"},
      {.name = "++ and -- add and take 1, before or after the name",
       .source = "Go(a) { ++s0; --a; s1++; }",
       .listing = "script Go\n CREATE_LOCAL\n push_static 0\n push_const 1\n ADD\n POP_STATIC 0\n push_local 0\n"
                  " push_const 1\n SUB\n POP_LOCAL 0\n push_static 1\n push_const 1\n ADD\n POP_STATIC 1\n"
                  " push_const 0\n RETURN"},
      {.name = "move: the speed, then the target",
       .source = "Go() { move base to y-axis [1] speed [5]; move arm to x-axis s0 now; }",
       .listing = "script Go\n push_const 819200\n push_const 163840\n MOVE 0 1\n push_static 0\n MOVE_NOW 2 0\n"
                  " push_const 0\n RETURN"},
      {.name = "turn: the speed, then the target; both may be expressions",
       .source = "Go(h) { turn turret to y-axis h speed <90> * s0 / 100; turn arm to z-axis <0> - h now; }",
       .listing =
           "script Go\n CREATE_LOCAL\n push_const 16380\n push_static 0\n MUL\n push_const 100\n DIV\n"
           " push_local 0\n TURN 1 1\n push_const 0\n push_local 0\n SUB\n TURN_NOW 2 2\n push_const 0\n RETURN"},
      {.name = "spin: the acceleration (0 without one), then the speed",
       .source = "Go() { spin base around y-axis speed <100>; spin arm around x-axis speed s0 accelerate s1; }",
       .listing = "script Go\n push_const 0\n push_const 18200\n SPIN 0 1\n push_static 1\n push_static 0\n SPIN 2 0\n"
                  " push_const 0\n RETURN"},
      {.name = "stop-spin: the deceleration, 0 without one",
       .source = "Go() { stop-spin base around y-axis; stop-spin arm around z-axis decelerate <10>; }",
       .listing = "script Go\n push_const 0\n STOP_SPIN 0 1\n push_const 1820\n STOP_SPIN 2 2\n push_const 0\n RETURN"},
      {.name = "waits name the piece and the axis",
       .source = "Go() { wait-for-turn turret around y-axis; wait-for-move arm along z-axis; }",
       .listing = "script Go\n WAIT_FOR_TURN 1 1\n WAIT_FOR_MOVE 2 2\n push_const 0\n RETURN"},
      {.name = "single-piece commands",
       .source = "Go() { show base; hide turret; cache arm; dont-cache base; shade turret; dont-shade arm; }",
       .listing = "script Go\n SHOW 0\n HIDE 1\n CACHE 2\n DONT_CACHE 0\n SHADE 1\n DONT_SHADE 2\n push_const 0\n"
                  " RETURN"},
      {.name = "sleep, signal and set-signal-mask take a value",
       .source = "Go() { signal 4; set-signal-mask 4; sleep 6800 / s0; }",
       .listing =
           "script Go\n push_const 4\n SIGNAL\n push_const 4\n SET_SIGNAL_MASK\n push_const 6800\n push_static 0\n"
           " DIV\n SLEEP\n push_const 0\n RETURN"},
      {.name = "emit-sfx and explode: the value, then the piece",
       .source = "Go() { emit-sfx 1024 + 0 from turret; explode arm type 4 | 8 | 256; }",
       .listing = "script Go\n push_const 1024\n push_const 0\n ADD\n EMIT_SFX 1\n push_const 4\n push_const 8\n"
                  " BITWISE_OR\n push_const 256\n BITWISE_OR\n EXPLODE 2\n push_const 0\n RETURN"},
      {.name = "set: what, then the value",
       .source = "Go() { set 6 to 1; set 75 to s0 * 2; }",
       .listing = "script Go\n push_const 6\n push_const 1\n SET\n push_const 75\n push_static 0\n push_const 2\n MUL\n"
                  " SET\n push_const 0\n RETURN"},
      {.name = "attach-unit pushes a 0 after the piece; drop-unit the unit",
       .source = "Go(u) { attach-unit u to arm; attach-unit u to 0 - 1; drop-unit u; }",
       .listing = "script Go\n CREATE_LOCAL\n push_local 0\n push_const 2\n push_const 0\n ATTACH_UNIT\n push_local 0\n"
                  " push_const 0\n push_const 1\n SUB\n push_const 0\n ATTACH_UNIT\n push_local 0\n DROP_UNIT\n"
                  " push_const 0\n RETURN"},
      {.name = "play-sound: the value, then the sound's place in the table, which holds each name once, as first "
               "written, in the order of first use; names are found in any case",
       .source = "Go() { play-sound(\"Boom\", 2); play-sound(\"click\", s0 + 1); PLAY-SOUND(\"BOOM\", 0); }",
       .listing = "script Go\n push_const 2\n PLAY_SOUND 0\n push_static 0\n push_const 1\n ADD\n PLAY_SOUND 1\n"
                  " push_const 0\n PLAY_SOUND 0\n push_const 0\n RETURN",
       .sounds = {"Boom", "click"}},
      {.name = "... numbered across the scripts in the order of the source, whichever runs first",
       .source = "A() { play-sound(\"reload\", 1); }\nB() { play-sound(\"fire\", 1); play-sound(\"reload\", 1); }",
       .listing = "script A\n push_const 1\n PLAY_SOUND 0\n push_const 0\n RETURN\nscript B\n push_const 1\n"
                  " PLAY_SOUND 1\n push_const 1\n PLAY_SOUND 0\n push_const 0\n RETURN",
       .sounds = {"reload", "fire"}},
      {.name = "calls push their arguments in order",
       .source = "Go(a) { call-script Go(a + 1); start-script Go(get 9(a), -7); }",
       .listing =
           "script Go\n CREATE_LOCAL\n push_local 0\n push_const 1\n ADD\n CALL_SCRIPT 0 1\n push_const 9\n"
           " push_local 0\n push_const 0\n push_const 0\n push_const 0\n GET\n push_const -7\n START_SCRIPT 0 2\n"
           " push_const 0\n RETURN"},
  });
}

// Operands are pushed from left to right and each operator follows its two operands, so the order
// of the opcodes shows the grouping. 1 + 2 * 3 < 4 - a gives MUL, ADD, SUB, LESS, that is (1 + (2
// * 3)) < (4 - a). For 8 - 4 - 2 the first SUB stands before the push of 2, giving (8 - 4) - 2 =
// 2; grouping from the right would give 6.
TEST(CodeShapes, Expressions) {
  // The logical operators lay out no jumps here: both sides are pushed and then combined, so
  // neither side is skipped. A run of AND pushes its operands first and ends in AND, AND, which is
  // the grouping from the right. Inside an expression 3--a is 3 minus the negated a, not the
  // decrement that --a is as a statement. -2147483648 must be accepted although the number without
  // its sign does not fit 32 bits, and 0xFFFFFFFF wraps to -1.
  RunShapeTable({
      {.name = "C precedence: products before sums, sums before comparisons",
       .source = "Go(a) { a = 1 + 2 * 3 < 4 - a; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 1\n push_const 2\n push_const 3\n MUL\n ADD\n push_const 4\n"
                  " push_local 0\n SUB\n LESS\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "arithmetic groups from the left",
       .source = "Go(a) { a = 8 - 4 - 2; a = 8 / 4 * 2; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 8\n push_const 4\n SUB\n push_const 2\n SUB\n POP_LOCAL 0\n"
                  " push_const 8\n push_const 4\n DIV\n push_const 2\n MUL\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "parentheses group",
       .source = "Go(a) { a = (1 + 2) * (a - 1); }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 1\n push_const 2\n ADD\n push_local 0\n push_const 1\n SUB\n"
                  " MUL\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "AND before OR; OR groups from the left, AND from the right",
       .source = "Go(a) { a = a < 1 OR a > 2 || a > 3 && a < 4 AND a; }",
       .listing = "script Go\n CREATE_LOCAL\n push_local 0\n push_const 1\n LESS\n push_local 0\n push_const 2\n"
                  " GREATER\n OR\n push_local 0\n push_const 3\n GREATER\n push_local 0\n push_const 4\n LESS\n"
                  " push_local 0\n AND\n AND\n OR\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "bitwise operators and equalities in C's order",
       .source = "Go(a) { a = a | 1 ^ 2 & 3 == 4 != 5; }",
       .listing =
           "script Go\n CREATE_LOCAL\n push_local 0\n push_const 1\n push_const 2\n push_const 3\n push_const 4\n"
           " EQUAL\n push_const 5\n NOT_EQUAL\n BITWISE_AND\n BITWISE_XOR\n BITWISE_OR\n POP_LOCAL 0\n"
           " push_const 0\n RETURN"},
      {.name = "comparisons and the logical exclusive or",
       .source = "Go(a) { a = a <= 1 ^^ a >= 2; }",
       .listing = "script Go\n CREATE_LOCAL\n push_local 0\n push_const 1\n LESS_EQUAL\n push_local 0\n push_const 2\n"
                  " GREATER_EQUAL\n XOR\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "! and NOT",
       .source = "Go(a) { a = !a; a = NOT (a == 1); a = !!a; }",
       .listing = "script Go\n CREATE_LOCAL\n push_local 0\n NOT\n POP_LOCAL 0\n push_local 0\n push_const 1\n EQUAL\n"
                  " NOT\n POP_LOCAL 0\n push_local 0\n NOT\n NOT\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "a minus before a number is a negative constant; before anything else 0 minus it",
       .source = "Go(a) { a = -5; a = - -5; a = -a; a = 3--a; a = -2147483648; a = 0 - -2147483648; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const -5\n POP_LOCAL 0\n push_const 5\n POP_LOCAL 0\n push_const 0\n"
                  " push_local 0\n SUB\n POP_LOCAL 0\n push_const 3\n push_const 0\n push_local 0\n SUB\n SUB\n"
                  " POP_LOCAL 0\n push_const -2147483648\n POP_LOCAL 0\n push_const 0\n push_const -2147483648\n SUB\n"
                  " POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "a piece's name is its number; TRUE and FALSE are 1 and 0; hexadecimal numbers",
       .source = "Go(a) { a = arm + TRUE + false + 0x10 + 0xFFFFFFFF; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 2\n push_const 1\n ADD\n push_const 0\n ADD\n push_const 16\n"
                  " ADD\n push_const -1\n ADD\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "rand pushes its bounds",
       .source = "Go(a) { a = rand(1, a) < Rand(1, 66); }",
       .listing =
           "script Go\n CREATE_LOCAL\n push_const 1\n push_local 0\n RAND\n push_const 1\n push_const 66\n RAND\n"
           " LESS\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "get with arguments fills four slots; get without reads a unit value",
       .source = "Go(a) { a = get 133(a - 1) + get 4 + get UNKNOWN_UNIT_VALUE(74)(get 71, base, 2, 3); }",
       .listing =
           "script Go\n CREATE_LOCAL\n push_const 133\n push_local 0\n push_const 1\n SUB\n push_const 0\n"
           " push_const 0\n push_const 0\n GET\n push_const 4\n GET_UNIT_VALUE\n ADD\n push_const 74\n"
           " push_const 71\n GET_UNIT_VALUE\n push_const 0\n push_const 2\n push_const 3\n GET\n ADD\n POP_LOCAL 0\n"
           " push_const 0\n RETURN"},
  });
}

// The decimals are chosen so that the product falls close to a whole number, where the kinds of
// rounding part. 4.809619 * 163840 is about 788007.98, which is cut to 788007 but rounds to
// 788008. -21.153846 * 182 is just short of -3850, cut to -3849 and rounded to -3850. The negative
// cases also tell cutting toward zero from rounding down.
TEST(CodeShapes, ScaledConstants) {
  // A dialect settles more than the scale. The rounding one also lays out a return without a value
  // as CREATE_LOCAL, RETURN where the truncating one has push_const 0, RETURN. With the small
  // unit, 13.99998 * 65536 is about 917502.69, hence 917502 or 917503, and 1.45 * 182 = 263.9
  // gives 263 or 264. In the own-return-test dialect the RETURN that ends A does not count for B,
  // so the empty B gets its own three words.
  RunShapeTable({
      {.name = "[x] is x * 163840 and <x> is x * 182, truncated toward zero",
       .source = "Go(a) { a = [-0.539978]; a = [4.809619]; a = <-21.153846>; a = <90.016484>; a = [.5]; a = <-0.1>; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const -88469\n POP_LOCAL 0\n push_const 788007\n POP_LOCAL 0\n"
                  " push_const -3849\n POP_LOCAL 0\n push_const 16383\n POP_LOCAL 0\n push_const 81920\n POP_LOCAL 0\n"
                  " push_const -18\n POP_LOCAL 0\n push_const 0\n RETURN"},
      {.name = "a minus before the brackets negates the word",
       .source = "Go(a) { a = -[1]; a = -< 2 >; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const -163840\n POP_LOCAL 0\n push_const -364\n POP_LOCAL 0\n"
                  " push_const 0\n RETURN"},
      {.name = "the rounding dialect rounds to the nearest word and returns a new local",
       .source = "Go(a) { a = [4.809619]; a = <-21.153846>; a = [0.5]; if (a) return; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 788008\n POP_LOCAL 0\n push_const -3850\n POP_LOCAL 0\n"
                  " push_const 81920\n POP_LOCAL 0\n push_local 0\n JUMP_IF_FALSE @end\n CREATE_LOCAL\n RETURN\n@end:",
       .dialect = compiler::kRoundingDialect},
      {.name = "the small-unit dialects take [1] as 65536",
       .source = "Go(a) { a = [13.99998]; a = <1.45>; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 917502\n POP_LOCAL 0\n push_const 263\n POP_LOCAL 0\n"
                  " push_const 0\n RETURN",
       .dialect = compiler::kTruncatingSmallUnitDialect},
      {.name = "... and with rounding",
       .source = "Go(a) { a = [13.99998]; a = <1.45>; }",
       .listing = "script Go\n CREATE_LOCAL\n push_const 917503\n POP_LOCAL 0\n push_const 264\n POP_LOCAL 0\n"
                  " push_const 0\n RETURN",
       .dialect = compiler::kRoundingSmallUnitDialect},
      {.name = "the own-return-test dialect gives an empty script its return of 0",
       .source = "A() {}\nB() {}",
       .listing = "script A\n push_const 0\n RETURN\nscript B\n push_const 0\n RETURN",
       .dialect = compiler::kOwnReturnTestDialect},
  });
}

// The conventions of the compilers of the shipped files, one shipped shape
// each, in the settings that give it.
TEST(CodeShapes, HistoricalConventions) {
  // Turns a settings text into a dialect. The result is dereferenced unchecked, so the text must
  // be one that ParseDialect accepts. Settings that are not named keep their usual values:
  // return=local still cuts [4.809619] to 788007.
  const auto in = [](const char* settings) { return *compiler::ParseDialect(settings); };
  // A decimal without brackets loses its fraction before the multiplication, so 1.5 * [5.0] with
  // the unit 81920 pushes 1 and 409600 and multiplies them when the script runs, instead of
  // holding 614400. For the angles, 90 * 182.044 is 16383.96 and gives 16383, while 90 * 65536 /
  // 360 is exactly 16384. Under logic=right, s0 && s1 == 1 || s1 == 4 becomes s0 && (s1 == 1 || s1
  // == 4), so OR comes before AND. A call to a script defined twice takes the first, number 0.
  RunShapeTable({
      {.name = "a decimal outside brackets is its integer part, a constant of its own",
       .source = "Go() { s0 = (11000) / (2.2 * s1); s0 = -1.75 * s1; }",
       .listing = "script Go\n push_const 11000\n push_const 2\n push_static 1\n MUL\n DIV\n POP_STATIC 0\n"
                  " push_const -1\n push_static 1\n MUL\n POP_STATIC 0\n push_const 0\n RETURN"},
      {.name = "... from a definition too, never folded with a bracketed constant",
       .source = "#define SCALE 1.15\nGo() { s0 = [-0.5] * SCALE; }",
       .listing = "script Go\n push_const -81920\n push_const 1\n MUL\n POP_STATIC 0\n push_const 0\n RETURN"},
      {.name = "the linear unit 81920",
       .source = "Go() { turn turret to y-axis <0> speed 1.5 * [5.0]; s0 = [11.927712]; }",
       .listing = "script Go\n push_const 1\n push_const 409600\n MUL\n push_const 0\n TURN 1 1\n"
                  " push_const 977118\n POP_STATIC 0\n push_const 0\n RETURN",
       .dialect = in("linear=81920")},
      {.name = "the linear unit 40960",
       .source = "Go() { s0 = [1]; }",
       .listing = "script Go\n push_const 40960\n POP_STATIC 0\n push_const 0\n RETURN",
       .dialect = in("linear=40960")},
      {.name = "the angular unit 182.044: <90> is 16383",
       .source = "Go() { s0 = <90>; }",
       .listing = "script Go\n push_const 16383\n POP_STATIC 0\n push_const 0\n RETURN",
       .dialect = in("angular=182.044")},
      {.name = "the angular unit 65536/360: <400> is 72817",
       .source = "Go() { s0 = <400>; s0 = <90>; }",
       .listing = "script Go\n push_const 72817\n POP_STATIC 0\n push_const 16384\n POP_STATIC 0\n"
                  " push_const 0\n RETURN",
       .dialect = in("angular=65536/360")},
      {.name = "return; as a new local while constants are truncated",
       .source = "Go() { s0 = [4.809619]; if (s0) return; }",
       .listing = "script Go\n push_const 788007\n POP_STATIC 0\n push_static 0\n JUMP_IF_FALSE @end\n"
                  " CREATE_LOCAL\n RETURN\n@end:",
       .dialect = in("return=local")},
      {.name = "&& and || on one level, grouped from the right",
       .source = "Go() { s0 = s0 && s1 == 1 || s1 == 4; s0 = s1 < -1 || s1 > 1 || s1 > -2 && s1 < 2; }",
       .listing = "script Go\n push_static 0\n push_static 1\n push_const 1\n EQUAL\n push_static 1\n push_const 4\n"
                  " EQUAL\n OR\n AND\n POP_STATIC 0\n"
                  " push_static 1\n push_const -1\n LESS\n push_static 1\n push_const 1\n GREATER\n"
                  " push_static 1\n push_const -2\n GREATER\n push_static 1\n push_const 2\n LESS\n AND\n OR\n OR\n"
                  " POP_STATIC 0\n push_const 0\n RETURN",
       .dialect = in("logic=right")},
      {.name = "... grouped from the left",
       .source = "Go() { if (s0 OR s1 AND s0) hide base; }",
       .listing = "script Go\n push_static 0\n push_static 1\n OR\n push_static 0\n AND\n JUMP_IF_FALSE @end\n"
                  " HIDE 0\n@end:\n push_const 0\n RETURN",
       .dialect = in("logic=left")},
      {.name = "% is the engine's remainder, as tight as * and /",
       .source = "Go() { s0 = s1 + s1 % 3 * 2; }",
       .listing = "script Go\n push_static 1\n push_static 1\n push_const 3\n word 0x10034001\n push_const 2\n MUL\n"
                  " ADD\n POP_STATIC 0\n push_const 0\n RETURN"},
      {.name = "the end of the input closes the blocks left open",
       .source = "Go() { if (s0) { hide base;",
       .listing = "script Go\n push_static 0\n JUMP_IF_FALSE @end\n HIDE 0\n@end:\n push_const 0\n RETURN"},
      {.name = "a script defined twice: both, in order",
       .source = "A() { hide base; }\nB() { start-script A(); }\nA() { show base; }",
       .listing = "script A\n HIDE 0\n push_const 0\n RETURN\nscript B\n START_SCRIPT 0 0\n push_const 0\n RETURN\n"
                  "script A\n SHOW 0\n push_const 0\n RETURN"},
  });
}

// Looks at the parts beside the code. The source brings its own declarations and is compiled
// directly, without kDeclarations in front, because the declared names and their number are what
// is tested.
TEST(CodeShapes, DeclarationsAndTables) {
  const compiler::CompileResult r =
      CompileText("piece Base, turret;\nstatic-var a, b, c;\nCreate() { a = BASE; }\nKilled(severity) {}");
  ASSERT_TRUE(r.ok) << testing::PrintToString(Messages(r));
  // The table keeps the spelling of the declaration, Base, although the script writes BASE; the
  // spelling of a use does not reach the file.
  EXPECT_EQ(r.parts.pieces, (std::vector<std::string>{"Base", "turret"}));
  // Static variables leave only their count, here 3 for a, b and c.
  EXPECT_EQ(r.parts.staticVarCount, 3);
  // Must stop the test on a mismatch, because the next line reads the second entry.
  ASSERT_EQ(r.parts.scripts.size(), 2u);
  EXPECT_EQ(r.parts.scripts[1].name, "Killed");
  EXPECT_EQ(r.parts.ident, 4);
  EXPECT_EQ(r.parts.word5, 0);
  // The compiled bytes are exactly what LayOut makes of the parts. This is what lets the tables
  // above check only the parts and still speak for the file.
  EXPECT_EQ(r.bytes, CobFile::LayOut(r.parts));
}

// Sounds take the thirteen-word header: the code at byte 52, the sound name
// table after the piece names, read back by index from 0.
TEST(CodeShapes, SoundsTakeTheIdent6Layout) {
  // The third call repeats the first name in another case, so three calls should give two table
  // entries. The file is then read back through CobFile instead of being compared with the
  // compiler's own parts.
  const compiler::CompileResult r = CompileText(
      "piece base;\nGo() { play-sound(\"Weapon Fire\", 1); play-sound(\"Boom\", 2); play-sound(\"weapon fire\", 3); }");
  ASSERT_TRUE(r.ok) << testing::PrintToString(Messages(r));
  const CobRead read = CobFile::FromBytes(r.bytes);
  // A refused file leaves nothing to dereference below, so the test stops here and prints the
  // reader's reason.
  ASSERT_TRUE(read.file) << read.refusal.reason;
  const CobFile& file = *read.file;
  EXPECT_EQ(file.Header().Ident, 6);
  EXPECT_TRUE(file.Header().HasSoundWords());
  EXPECT_EQ(file.CodeStart(), 52);
  // One piece means one name offset of four bytes, so the sound name table starts right behind it.
  // With more pieces in the source this distance would grow by four for each.
  EXPECT_EQ(file.Header().SoundNameTableOffset, file.Header().PieceNameTableOffset + 4);
  EXPECT_EQ(file.SoundCount(), 2);
  EXPECT_EQ(file.SoundName(0), "Weapon Fire");
  // The index follows first use, so Boom is 1 even though a repeat of the first name comes after
  // it.
  EXPECT_EQ(file.SoundName(1), "Boom");
  // One past the last index, and then one below the first: both give an empty name instead of
  // failing.
  EXPECT_EQ(file.SoundName(2), "");
  EXPECT_EQ(file.SoundName(-1), "");
  // push_const 1, PLAY_SOUND 0, push_const 2, PLAY_SOUND 1, push_const 3, PLAY_SOUND 0
  EXPECT_EQ(file.CodeWord(2), OP_PLAY_SOUND);
  // Each call takes four words, two for push_const and two for PLAY_SOUND, so the opcodes stand at
  // 2, 6 and 10 and their sound indexes at 3, 7 and 11.
  EXPECT_EQ(file.CodeWord(3), 0);
  EXPECT_EQ(file.CodeWord(7), 1);
  EXPECT_EQ(file.CodeWord(10), OP_PLAY_SOUND);
  // The third call, written in lower case, comes back to entry 0, the one made by the first.
  EXPECT_EQ(file.CodeWord(11), 0);
}

}  // namespace
}  // namespace quorvel::test

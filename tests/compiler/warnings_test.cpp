// The compiler's warnings: code that compiles to the shipped shapes but runs
// on past its script's code when the game runs it. Only a jump that control
// can really take warns; a warning never stops a file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compile_support.h"

namespace quorvel::test {
namespace {

// Line 1 of every source; the scripts begin on line 2.
constexpr const char* kDeclarations = "piece base;static-var s0, s1;\n";

// One source that must compile, with the messages it must give. RunWarningTable puts kDeclarations
// in front and compiles it in the row's dialect; an empty list of warnings says that the code has
// to stay silent.
struct WarningCase {
  const char* name;
  std::string source;  // after kDeclarations
  std::vector<std::string> warnings;
  // The dialect decides which returns are added to a script, and with them whether a jump leaves
  // it. Rows that name none use the truncating one.
  compiler::Dialect dialect = compiler::kTruncatingDialect;
};

// The counterpart of the error table: here each row has to give a file, whatever it warns about.
void RunWarningTable(const std::vector<WarningCase>& cases) {
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    compiler::CompileOptions options;
    options.dialect = c.dialect;
    const compiler::CompileResult r = CompileText(kDeclarations + c.source, options);
    EXPECT_TRUE(r.ok);
    // Laying the parts out again must give the same bytes, so a warning leaves no trace in the
    // file.
    EXPECT_EQ(r.bytes, CobFile::LayOut(r.parts));
    EXPECT_EQ(Messages(r), c.warnings);
    // As many warnings as messages means that none of the messages is an error.
    EXPECT_EQ(r.Count(compiler::Severity::Warning), c.warnings.size());
  }
}

// A script that ends in a return of its own gets no closing return of 0. In "Go() { if (s0) {
// return (1); } }" the jump for a false s0 lands behind that return, which is behind the script:
// in the next script's code, or past the end when none follows. With an else, it is the jump
// behind the first branch that leaves, so the message says "true". The place is that of the `if`.
// A script without code is passed over when the target is named: A runs into C, not into the empty
// B, but where the dialect gives B a return, B is named.
TEST(CompileWarnings, JumpsPastTheEnd) {
  RunWarningTable({
      {"the last script: past the end of the code",
       "Go() {\n  hide base;\n  if (s0) { return (1); }\n}",
       {"unit.bos:4:3: warning: when this condition is false, script 'Go' runs past the end of the code"}},
      {"into the next script's code",
       "Go() { if (s0) { return (1); } }\nNext() { hide base; }",
       {"unit.bos:2:8: warning: when this condition is false, script 'Go' runs past its end into the code of "
        "'Next'"}},
      {"nested blocks: each condition that leaves",
       "Go() {\n  if (s0) {\n    if (s1) return (1);\n  }\n}",
       {"unit.bos:3:3: warning: when this condition is false, script 'Go' runs past the end of the code",
        "unit.bos:4:5: warning: when this condition is false, script 'Go' runs past the end of the code"}},
      {"if/else: the first branch ends and jumps past the second",
       "Go() { if (s0) { hide base; } else { return (1); } }",
       {"unit.bos:2:8: warning: when this condition is true, script 'Go' runs past the end of the code"}},
      {"if/else: a loop that can end in the first branch",
       "Go() { if (s0) { while (s1) sleep 1; } else return (1); }",
       {"unit.bos:2:8: warning: when this condition is true, script 'Go' runs past the end of the code"}},
      {"else if: only the inner condition leaves, the first branch returns",
       "Go() { if (s0) return (1); else if (s1) return (2); }",
       {"unit.bos:2:33: warning: when this condition is false, script 'Go' runs past the end of the code"}},
      {"across an empty script to the code after it",
       "Go() { return (0); }\nA() { if (s0) { return (1); } }\nB() {}\nC() { hide base; }",
       {"unit.bos:3:7: warning: when this condition is false, script 'A' runs past its end into the code of 'C'",
        "unit.bos:4:1: warning: script 'B' has no code of its own: starting it runs the code of 'C'"}},
      {"the own-return-test dialect: the jump still leaves, the empty script has its return",
       "Go() { if (s0) { return (1); } }\nB() {}",
       {"unit.bos:2:8: warning: when this condition is false, script 'Go' runs past its end into the code of 'B'"},
       compiler::kOwnReturnTestDialect},
      {"the rounding dialect's return without a value",
       "Go() { if (s0) return; }",
       {"unit.bos:2:8: warning: when this condition is false, script 'Go' runs past the end of the code"},
       compiler::kRoundingDialect},
  });
}

// In the default dialect an empty script that follows another gets no code, not even a return, so
// its start is the start of whatever comes next. ';' and '{}' count as nothing, so B and C in the
// second row both start at D's code. The first script is different: an empty A gets its return of
// 0, and for that reason only B is warned about in the last row.
TEST(CompileWarnings, ScriptsWithoutCode) {
  RunWarningTable({
      {"after a script ending in a return of its own",
       "A() { return (1); }\nEmpty() {}\nNext() { hide base; }",
       {"unit.bos:3:1: warning: script 'Empty' has no code of its own: starting it runs the code of 'Next'"}},
      {"after a script's closing return of 0; two in a row run the same code",
       "A() { hide base; }\nB() {}\nC() { ; {} }\nD() { sleep 1; }",
       {"unit.bos:3:1: warning: script 'B' has no code of its own: starting it runs the code of 'D'",
        "unit.bos:4:1: warning: script 'C' has no code of its own: starting it runs the code of 'D'"}},
      {"the last script",
       "A() {}\nB() {}",
       {"unit.bos:3:1: warning: script 'B' has no code of its own: starting it runs past the end of the code"}},
  });
}

// Near neighbours of the shapes that warn. One statement behind the block, as in "if (s0) { return
// (1); } hide base;", is enough: the script then gets its closing return of 0 and the jump lands
// on it. Other rows keep a jump that would leave but that control cannot reach, because the
// condition is constant, both branches return, or a loop never ends. A warning in any of them
// would be a false alarm.
TEST(CompileWarnings, ShapesThatStayInside) {
  RunWarningTable({
      {"a plain return after the block", "Go() { if (s0) { return (1); } return (0); }", {}},
      {"the closing return of 0 is where the jump lands", "Go() { if (s0) { return (1); } hide base; }", {}},
      {"a loop last: its jump back ends the code", "Go() { while (s0) { return (1); } }", {}},
      {"both branches return: the jump after the first is never taken",
       "Go() { if (s0) { return (1); } else { return (2); } }",
       {}},
      {"a condition that is always true never jumps", "Go() { if (TRUE) { hide base; return (0); } }", {}},
      {"a condition that is never true: the first branch is never run",
       "Go() { if (0) { hide base; } else { return (1); } }",
       {}},
      {"a loop that never ends cannot leave its branch",
       "Go() { if (s0) { while (TRUE) sleep 1; } else { return (1); } }",
       {}},
      {"code after a return is never run", "Go() { return (1); if (s0) { return (2); } }", {}},
      {"the first script, empty, gets its return of 0", "A() {}\nB() { hide base; }", {}},
      {"an empty script with arguments makes its locals", "A() { return (1); }\nB(x) {}", {}},
      {"the own-return-test dialect", "A() { return (1); }\nB() {}\nC() {}", {}, compiler::kOwnReturnTestDialect},
  });
}

// What real sources hold that compiled: said, with the shipped shape kept.
TEST(CompileWarnings, SourcesThatCompiledAsTheyAre) {
  RunWarningTable({
      {"a fraction dropped outside brackets; none to drop in 5.0",
       "Go() { s0 = 2.2 * s1 + 5.0; }",
       {"unit.bos:2:13: warning: the fraction of '2.2' is dropped: outside [ ] and < > it is 2"}},
      {"a piece declared again",
       "piece base;\nGo() { hide base; }",
       {"unit.bos:2:7: warning: piece 'base' is declared again: it is the same piece"}},
      {"a block never closed",
       "Go() {\n  if (s0) {\n    hide base;",
       {"unit.bos:3:11: warning: this '{' is never closed: the end of the input closes it",
        "unit.bos:2:6: warning: this '{' is never closed: the end of the input closes it"}},
      {"a script defined twice",
       "Go() { hide base; }\nGo() { show base; }",
       {"unit.bos:3:1: warning: script 'Go' is defined again: both are laid out, and calls start the first"}},
  });
  // A piece declared again adds no second entry: `other` is the second piece, not the third, so
  // the order of pieces is that of their first declarations.
  const compiler::CompileResult r = CompileText(std::string(kDeclarations) + "piece base, other;\nGo() {}");
  EXPECT_EQ(r.parts.pieces, (std::vector<std::string>{"base", "other"}));
}

// Files that COB readers refuse are written, as asked, with a warning.
TEST(CompileWarnings, FilesPastTheReadersLimits) {
  // 11000 scripts pass 131072 bytes as soon as each adds 12 bytes on average, for its name and its
  // place in the file's tables.
  std::string many;
  for (int i = 0; i < 11000; ++i) many += "S" + std::to_string(i) + "(){}\n";
  const compiler::CompileResult r = CompileText(many);
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.bytes.size(), 131072u);
  const std::vector<std::string> messages = Messages(r);
  // Only the last message is compared, because the empty scripts after the first bring warnings of
  // their own. This one is about the whole file, so it has no line and comes after them.
  EXPECT_EQ(messages.back(),
            "unit.bos: warning: the file is " + std::to_string(r.bytes.size()) +
                " bytes, more than the 131072 that COB readers take: the game and translators refuse it");
}

// The structured text marks the words it could not give back with a line
// the compiler reads: the compiled file lacks them, and says so.
TEST(CompileWarnings, TextsThatLeaveWordsOut) {
  RunWarningTable({
      {"words of a script",
       "Go() {\n  hide base;\n#pragma quorvel incomplete Go words 6 to 11\n  // Words 6 to 11 ...\n}",
       {"unit.bos:4:2: warning: script 'Go' is incomplete: the text leaves words 6 to 11 of the file's code out, "
        "and the compiled file lacks them"}},
      {"one word, the line indented as the comment it stands above",
       "Go() {\n\t#pragma quorvel incomplete Go word 3\n}",
       {"unit.bos:3:3: warning: script 'Go' is incomplete: the text leaves word 3 of the file's code out, and the "
        "compiled file lacks them"}},
      {"no code at all",
       "Go() {\n#pragma quorvel incomplete Go no code\n}",
       {"unit.bos:3:2: warning: script 'Go' is incomplete: the text gives none of its code back, and the compiled "
        "file lacks it"}},
      {"other pragmas are other compilers' business", "#pragma once\n#pragma quorvel\nGo() {}", {}},
  });
}

// maxErrors counts errors alone. Warnings neither use it up nor are cut off by it, and they do not
// turn the result into a failure.
TEST(CompileWarnings, NoErrorLimitAndNoEffectOnErrors) {
  // A hundred warnings with a limit of one error: still a file.
  std::string many = "Go() { return (0); }\n";
  // Go ends in its own return and these scripts are empty, so each of them gives one warning about
  // having no code: a hundred in all.
  for (int i = 0; i < 100; ++i) many += "E" + std::to_string(i) + "() {}\n";
  compiler::CompileOptions oneError;
  oneError.maxErrors = 1;
  const compiler::CompileResult quiet = CompileText(many, oneError);
  EXPECT_TRUE(quiet.ok);
  EXPECT_FALSE(quiet.bytes.empty());
  EXPECT_EQ(quiet.Count(compiler::Severity::Warning), 100u);
  EXPECT_EQ(quiet.Count(compiler::Severity::Error), 0u);

  // With an error the file fails; the warnings are still told, after it.
  const compiler::CompileResult failed =
      CompileText("Go() { return (0); }\nEmpty() {}\nLast() { start-script Nowhere(); }", oneError);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.bytes.empty());
  EXPECT_EQ(Messages(failed),
            (std::vector<std::string>{
                "unit.bos:3:23: error: call of undefined script 'Nowhere'",
                "unit.bos:2:1: warning: script 'Empty' has no code of its own: starting it runs the code of 'Last'"}));
}

// A name the headers leave undefined and the engine defines takes the
// engine's value, told once per name; whatever the source or its headers
// define wins, silently; a name nobody defines is an error. `same` is the
// source with the value written out: the file must be the same.
TEST(CompileWarnings, EngineNamesNoHeaderDefines) {
  // Both headers are offered to each case but count only where the source includes them. exptype.h
  // leaves NOHEATCLOUD out, so the engine's 128 is used beside it. other.h sets NOHEATCLOUD to 64
  // and HEALTH to 9, unlike the engine's 128 and 4, so the bytes show whose value was taken.
  const std::map<std::string, std::string> headers = {{"exptype.h", "#define SHATTER 1\n#define NOCEGTRAIL 64\n"},
                                                      {"other.h", "#define NOHEATCLOUD 64\n#define HEALTH 9\n"}};
  const struct {
    const char* name;
    // Left empty in the rows that fail, where there is no file to compare with.
    std::string source, same;
    std::vector<std::string> messages;
    // False for names that neither the source, its headers nor the engine define. Case counts:
    // noheatcloud is not NOHEATCLOUD, and a local named `health` is used as the local.
    bool ok = true;
  } cases[] = {
      {"an explosion flag beside a header's",
       "#include \"exptype.h\"\nGo() { explode base type NOHEATCLOUD | SHATTER; }",
       "#include \"exptype.h\"\nGo() { explode base type 128 | SHATTER; }",
       {"unit.bos:3:26: warning: NOHEATCLOUD is not defined in the included headers; using the engine's value 128"}},
      {"a value of get and set, an effect type",
       "Go() { s0 = get HEALTH; emit-sfx SFXTYPE_WHITESMOKE from base; set ACTIVATION to 1; }",
       "Go() { s0 = get 4; emit-sfx 257 from base; set 1 to 1; }",
       {"unit.bos:2:17: warning: HEALTH is not defined in the included headers; using the engine's value 4",
        "unit.bos:2:34: warning: SFXTYPE_WHITESMOKE is not defined in the included headers; using the engine's "
        "value 257",
        "unit.bos:2:68: warning: ACTIVATION is not defined in the included headers; using the engine's value 1"}},
      {"told at the first use only, in any script",
       "A() { explode base type NOHEATCLOUD; }\nB() { explode base type NOHEATCLOUD | FIRE; }",
       "A() { explode base type 128; }\nB() { explode base type 128 | 16; }",
       {"unit.bos:2:25: warning: NOHEATCLOUD is not defined in the included headers; using the engine's value 128",
        "unit.bos:3:39: warning: FIRE is not defined in the included headers; using the engine's value 16"}},
      {"a header's value wins, even another one",
       "#include \"other.h\"\nGo() { explode base type NOHEATCLOUD; s0 = get HEALTH; }",
       "#include \"other.h\"\nGo() { explode base type 64; s0 = get 9; }",
       {}},
      {"the source's own define and names win",
       "#define NOHEATCLOUD 2\nGo(health) { explode base type NOHEATCLOUD; s0 = health; }",
       "Go(health) { explode base type 2; s0 = health; }",
       {}},
      {"a name in another case is not the engine's",
       "Go() { explode base type noheatcloud; }",
       "",
       {"unit.bos:2:26: error: use of undeclared identifier 'noheatcloud'"},
       false},
      {"a name nobody defines",
       "Go() { explode base type NOHEATCLUD; }",
       "",
       {"unit.bos:2:26: error: use of undeclared identifier 'NOHEATCLUD'"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const compiler::CompileResult r = CompileText(kDeclarations + c.source, {}, headers);
    EXPECT_EQ(Messages(r), c.messages);
    EXPECT_EQ(r.ok, c.ok);
    // A failed row ends here, since its `same` is empty and would not compile.
    if (!c.ok) continue;
    const compiler::CompileResult same = CompileText(kDeclarations + c.same, {}, headers);
    ASSERT_TRUE(same.ok);
    // No warning means that `same` took no value from the engine. Otherwise the comparison below
    // would set one replaced name against another and prove nothing.
    EXPECT_EQ(same.Count(compiler::Severity::Warning), 0u);
    // Equal bytes show that the replaced name had the value written in `same`, such as 128 | 1 for
    // NOHEATCLOUD | SHATTER, and that it compiled to the same code as a plain number.
    EXPECT_EQ(r.bytes, same.bytes);
  }
}

}  // namespace
}  // namespace quorvel::test

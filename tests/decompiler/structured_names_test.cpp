// The names the structured text uses: the file's, ours beside them, the
// game's names of constants with the lines that define them; and what the
// text reports of each script.
#include <gtest/gtest.h>

#include <string>

#include "structured_support.h"

namespace quorvel::test {
namespace {

TEST(StructuredNames, TheFileNamesStandAndOursStepAside) {
  // Names of the file that look like ours: our prefixes take a "_".
  const decompiler::StructuredText text = Structured(
      "script arg1\nCREATE_LOCAL\nCREATE_LOCAL\nSHOW 0\nCREATE_LOCAL\npush_local 2\nPOP_STATIC 0\n"
      "push_const 0\nRETURN",
      {"static0", "local9"}, 2);
  EXPECT_TRUE(text.readable);
  std::string all;
  for (const std::string& line : text.lines) all += line + "\n";
  EXPECT_EQ(all,
            "piece static0, local9;\nstatic-var static_0, static_1;\n\n"
            "arg1(arg_0, arg_1)\n{\n\tshow static0;\n\tvar local_2;\n\tstatic_0 = local_2;\n}\n");
}

TEST(StructuredNames, ConstantsByTheGameNamesWithTheirDefinitions) {
  // A piece takes the name FALL: that flag stays a number.
  const decompiler::StructuredText text = Structured(
      "push_const 4\npush_const 8\nBITWISE_OR\npush_const 1024\nBITWISE_OR\nEXPLODE 0\npush_const 4\nGET_UNIT_VALUE\n"
      "push_const 3\nBITWISE_OR\nEMIT_SFX 1\npush_const 20\npush_const 0\nSET\npush_const 0\nRETURN",
      {"base", "Fall"}, 0);
  std::string all;
  for (const std::string& line : text.lines) all += line + "\n";
  EXPECT_EQ(all,
            "#define SMOKE 8\n#define BITMAP3 1024\n#define HEALTH 4\n#define ARMORED 20\npiece base, Fall;\n\n"
            "Main()\n{\n\texplode base type 4 | SMOKE | BITMAP3;\n\temit-sfx (get HEALTH) | 3 from Fall;\n"
            "\tset ARMORED to 0;\n}\n");
}

TEST(StructuredNames, NamesThatCannotStandInBOSAreNamedAndTheFileDoesNotRoundTrip) {
  const decompiler::StructuredText text =
      Structured("SHOW 0\npush_const 0\nRETURN", {"base", "my-arm", "if", "Base"}, 0);
  EXPECT_FALSE(text.readable);
  ASSERT_FALSE(text.lines.empty());
  EXPECT_EQ(text.lines[0], "// These names of the file cannot stand in BOS as they are: \"my-arm\" \"if\" \"Base\"");
  EXPECT_EQ(text.lines[1], "piece base, my-arm, if, Base;");
}

TEST(StructuredReports, ScriptExtentsAndTheWordsBetweenScripts) {
  // Two words of text after the first script's RETURN belong to no script.
  const decompiler::StructuredText text = Structured(
      "script A\nSHOW 0\npush_const 0\nRETURN\nword 0x20202020\nword 0x00202920\n"
      "script B\npush_static 0\nJUMP_IF_FALSE @end\nHIDE 0\n@end:\npush_const 0\nRETURN");
  EXPECT_TRUE(text.readable);
  ASSERT_EQ(text.scripts.size(), 2u);
  const decompiler::ScriptReport& a = text.scripts[0];
  const decompiler::ScriptReport& b = text.scripts[1];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 4);
  EXPECT_EQ(a.gap, 2);
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.first, 7);
  EXPECT_EQ(b.last, 15);
  EXPECT_EQ(b.gap, 0);
  EXPECT_TRUE(a.readable && b.readable);
}

TEST(StructuredReports, AFileWithSoundWordsReadsAsItsIdent4Twin) {
  // In the ident-6 layout the code starts at byte 52: its indices and jump
  // targets count from there.
  CobPlan plan = PlanOf(
      "script A\npush_static 0\nJUMP_IF_FALSE @end\nSHOW 0\n@end:\npush_const 0\nRETURN\n"
      "script B\n@top:\npush_const 1\nJUMP_IF_FALSE @out\nJUMP @top\n@out:\npush_const 0\nRETURN",
      StructuredPieces(), 2);
  const decompiler::StructuredText ident4 = Structured(BuildCob(plan));
  plan.layout = Layout::Ident6;
  plan.sounds = {"beep"};
  const decompiler::StructuredText ident6 = Structured(BuildCob(plan));
  EXPECT_EQ(ident6.lines, ident4.lines);
  EXPECT_TRUE(ident6.readable);
  ASSERT_EQ(ident6.scripts.size(), 2u);
  EXPECT_EQ(ident6.scripts[1].first, ident4.scripts[1].first);
  EXPECT_NE(ScriptsText(ident6).find("while (TRUE)"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::test

/*
 * Loads one small two-script file and checks a sample of the results: two header labels, the three
 * lists and a static-variable name.
 */
#include <gtest/gtest.h>

#include "support/cob_assembler.h"
#include "support/harness.h"

namespace quorvel::test {
namespace {

TEST(Foundation, LoadsHeaderAndTables) {
  Session s;
  s.Load(BuildCob(R"(
script Create
  SHOW 0
  push_const 0
  RETURN
script Killed
  push_const 1
  RETURN
)", {"base", "turret"}, 2));
  EXPECT_EQ(s.recorder.infoLabels[1], "0x00000004");
  EXPECT_EQ(s.recorder.infoLabels[2], "2");
  EXPECT_EQ(s.recorder.lscript, (std::vector<std::string>{"Create", "Killed"}));
  EXPECT_EQ(s.recorder.lpieces, (std::vector<std::string>{"base", "turret"}));
  // Create's RETURN is its fifth word, at 44 + 4 * 4 = 60, or 3C.
  EXPECT_EQ(s.recorder.pscript, (std::vector<std::string>{"0000002C => 0000003C", "00000040 => 00000048"}));
  EXPECT_EQ(s.state().StaticVarNames[1], "Var_Static01");
}

}  // namespace
}  // namespace quorvel::test

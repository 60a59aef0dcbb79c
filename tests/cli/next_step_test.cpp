// The messages a modder meets in a first hour, each naming what to do next:
// the folders an include was searched in, the undefined name in < >, the
// option meant, the compiled file given to --compile, -o into a new folder,
// and the dialect that --like chose.
#include <gtest/gtest.h>

#include "cli/cli_files.h"
#include "compiler/compile_support.h"

namespace quorvel::test {
namespace {

constexpr const char* kAddI = "; add -I DIR for the folder that holds it";

TEST(CliNextStep, CompileMessagesTable) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/units");
  fs::create_directories(dir.path() + "/inc");
  fs::create_directories(dir.path() + "/other");
  dir.Write("inc/constants.h", std::string("#define SPEED 3\n#define DELAY 90\n"));
  // Two names the missing header would define, used three times.
  dir.Write("units/tank.bos", std::string("#include \"constants.h\"\npiece base;\nstatic-var s;\n"
                                          "Go() { s = SPEED; s = DELAY; turn base to y-axis <DELAY> speed <1>; }\n"));
  dir.Write("units/one.bos", std::string("#include \"constants.h\"\nstatic-var s;\nGo() { s = SPEED; }\n"));
  dir.Write("units/angle.bos", std::string("piece base;\nGo() { turn base to y-axis <HEADING> now; }\n"));
  InFolder here(dir.path());
  const std::string folded = " (likely defined in the include file 'constants.h', which was not found)";
  const struct {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"the folders searched, the first undeclared name tied to it, the rest folded",
       {"--compile", "units/tank.bos"},
       1,
       std::string("units/tank.bos:1:10: error: cannot find include file 'constants.h' in 'units'") + kAddI + "\n" +
           "units/tank.bos:4:12: error: use of undeclared identifier 'SPEED'" + folded + "\n" +
           "units/tank.bos: error: 2 more undefined names, likely from 'constants.h'\n"
           "units/tank.bos: not compiled: 3 errors\n"},
      {"every -I folder named",
       {"--compile", "-I", "other", "-I", "nowhere", "units/one.bos"},
       1,
       std::string("units/one.bos:1:10: error: cannot find include file 'constants.h' in 'units', 'other' and "
                   "'nowhere'") +
           kAddI + "\n" + "units/one.bos:3:12: error: use of undeclared identifier 'SPEED'" + folded + "\n" +
           "units/one.bos: not compiled: 2 errors\n"},
      {"found with the -I it asked for", {"--compile", "-I", "inc", "units/tank.bos"}, 0, "units/tank.bos: compiled\n"},
      {"an undefined name in < >",
       {"--compile", "units/angle.bos"},
       1,
       "units/angle.bos:2:29: error: expected a number in < >, not the undefined name 'HEADING': #define it, or give "
       "-D HEADING=VALUE\n"
       "units/angle.bos: not compiled: 1 error\n"},
      {"defined with -D as it said",
       {"--compile", "-D", "HEADING=90", "units/angle.bos"},
       0,
       "units/angle.bos: compiled\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A COB file given to --compile gets the same message whatever says where
// the output goes, even when that would be the file itself, which stays.
TEST(CliNextStep, CompiledFileGivenToCompile) {
  ScratchDir dir;
  Make(dir, "real.cob", Kind::Clean);
  Make(dir, "REAL.COB", Kind::Clean);
  dir.Write("text.cob", std::string("Go() { sleep 1; }\n"));
  InFolder here(dir.path());
  const std::vector<uint8_t> before = SampleUnitCob();
  const std::string compiled =
      "error: this looks like a compiled COB file, not a BOS source: --compile takes the source, and a COB file is "
      "translated without it\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--compile", "real.cob"}, "real.cob: " + compiled + "real.cob: not compiled: 1 error\n"},
      {{"--compile", "-o", "x.cob", "real.cob"}, "real.cob: " + compiled + "real.cob: not compiled: 1 error\n"},
      {{"--compile", "-o", "REAL.COB", "REAL.COB"}, "REAL.COB: " + compiled + "REAL.COB: not compiled: 1 error\n"},
      {{"--compile", "-o", "real.cob", "real.cob"}, "real.cob: " + compiled + "real.cob: not compiled: 1 error\n"},
      // A source that happens to end in .cob still may not be replaced.
      {{"--compile", "text.cob"}, "text.cob: not compiled: text.cob is an input file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(ReadFile("real.cob"), std::string(before.begin(), before.end()));
  EXPECT_EQ(ReadFile("text.cob"), "Go() { sleep 1; }\n");
  EXPECT_FALSE(fs::exists("x.cob"));
}

// -o makes the folders it names, as --out-dir does; only once the output is
// written, so that a file that fails leaves none.
TEST(CliNextStep, OutputMakesItsFolder) {
  ScratchDir dir;
  Make(dir, "unit.cob", Kind::Clean);
  dir.Write("unit.bos", std::string("Go() { sleep 1; }\n"));
  dir.Write("bad.bos", std::string("Go() { sleep }\n"));
  InFolder here(dir.path());
  EXPECT_EQ(RunQuorvelCli({"-o", "new/deeper/unit.bos", "unit.cob"}).status, 0);
  EXPECT_EQ(ReadFile("new/deeper/unit.bos"), Alone("unit.cob").out);
  const CliRun compiled = RunQuorvelCli({"--compile", "-o", "cob/unit.cob", "unit.bos"});
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_TRUE(fs::is_regular_file("cob/unit.cob"));
  EXPECT_EQ(RunQuorvelCli({"--compile", "-o", "none/bad.cob", "bad.bos"}).status, 1);
  EXPECT_FALSE(fs::exists("none"));
  // A file in the folder's way is reported when the output is written.
  dir.Write("file", std::string("x"));
  const CliRun blocked = RunQuorvelCli({"-o", "file/unit.bos", "unit.cob"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("unit.cob: "), std::string::npos) << blocked.err;
}

// A source's dialect line that --like overrides: the warning says --like
// chose the dialect, not that anyone asked for it.
TEST(CliNextStep, LikeSaysItChoseTheDialect) {
  ScratchDir dir;
  const std::string source = "piece base;\nWalk() { move base to y-axis [1] speed [2]; }\n";
  compiler::CompileOptions old;
  old.dialect = compiler::ParseDialect("linear=81920").Optional();
  const compiler::CompileResult shipped = CompileText(source, old);
  ASSERT_TRUE(shipped.ok);
  dir.Write("shipped.cob", std::string(shipped.bytes.begin(), shipped.bytes.end()));
  dir.Write("unit.bos", "#pragma quorvel dialect rounding\n" + source);
  InFolder here(dir.path());
  const CliRun r = RunQuorvelCli({"--compile", "--like", "shipped.cob", "unit.bos"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "unit.bos:1:2: warning: this source is written for the dialect 'rounding'; compiling in 'linear=81920' "
            "as --like chose: it gives the most scripts of the shipped file\n"
            "unit.bos: 1 of 1 scripts as in shipped.cob with --dialect linear=81920\n");
}

}  // namespace
}  // namespace quorvel::test

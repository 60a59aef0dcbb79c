// quorvel-cli --compile: where COB files go, how errors are printed, the
// compiler's options, and usage errors.
#include <gtest/gtest.h>

#include "cli/cli_files.h"
#include "compiler/compile_support.h"

namespace quorvel::test {
namespace {

// Each test but the usage one compares the command line's work on BOS sources with known results:
// exit status, exact message text and, in most tests, the bytes of the COB files. The expected
// bytes come from Compiled, which calls the compiler directly, so a mismatch points at the command
// line or the options it passed on. Tests with small sources write them to a ScratchDir and then
// enter it with InFolder, which makes the paths in messages short and fixed. InFolder has to be
// declared after ScratchDir: it is then destroyed first, and the process has left the folder
// before the ScratchDir goes. Status 0 means compiled, 1 that an input failed, 2 a usage error.
constexpr const char* kUnit =
    "#include \"defs.h\"\npiece base, turret;\nstatic-var s;\nCreate() { hide turret; s = [0.539978] + LEVEL; }\n";

// What the compiler gives for a source, as the command line should write it.
std::string Compiled(const std::string& source, const compiler::CompileOptions& options = {}) {
  // The defs.h given here in memory must hold the same text as the one the tests write to disk, or
  // the expected bytes of kUnit, which adds LEVEL, would differ for no fault of the command line.
  const compiler::CompileResult r = CompileText(source, options, {{"defs.h", "#define LEVEL 2\n"}});
  // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning a
  // string cannot do. After a failure the caller goes on and compares with whatever bytes came
  // back.
  EXPECT_TRUE(r.ok);
  // Built from the iterator pair, so zero bytes inside the COB data are kept and the length is
  // exact.
  return std::string(r.bytes.begin(), r.bytes.end());
}

TEST(CliCompile, WhereTheFileGoes) {
  ScratchDir dir;
  dir.Write("unit.bos", std::string(kUnit));
  dir.Write("defs.h", std::string("#define LEVEL 2\n"));
  const std::string want = Compiled(kUnit);
  // From here on relative names resolve in the scratch folder. The folder "out" is not made
  // beforehand, so the last case also needs the command line to create it.
  InFolder here(dir.path());
  const struct {
    std::vector<std::string> args;
    std::string output;  // "" standard output
  } cases[] = {
      {{"--compile", "unit.bos"}, "unit.cob"},
      {{"--compile", "-o", "named.cob", "unit.bos"}, "named.cob"},
      {{"--compile", "--output=sub.cob", "unit.bos"}, "sub.cob"},
      {{"--compile", "-o", "-", "unit.bos"}, ""},
      {{"unit.bos", "--compile", "--out-dir", "out"}, "out/unit.cob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 0);
    // The status line names the source, not the COB file, and goes to standard error. With "-o -"
    // it therefore cannot mix with the COB bytes on standard output.
    EXPECT_EQ(r.err, "unit.bos: compiled\n");
    if (c.output.empty()) {
      EXPECT_EQ(r.out, want);
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(ReadFile(c.output), want);
      // Removing the result keeps a later case from passing on a file that an earlier one wrote.
      fs::remove(c.output);
    }
  }
}

TEST(CliCompile, CompilerOptions) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/src");
  fs::create_directories(dir.path() + "/include");
  dir.Write("src/unit.bos", std::string(kUnit));
  // The header is deliberately not beside the source: unit.bos in src finds it through -I alone,
  // so a case whose include folder were ignored would fail to compile.
  dir.Write("include/defs.h", std::string("#define LEVEL 2\n"));
  InFolder here(dir.path());
  compiler::CompileOptions rounding;
  // The literal in kUnit tells truncating from rounding: at the scale of 163840 named in the
  // fourth case, [0.539978] comes to about 88469.996, which truncates to 88469 and rounds to
  // 88470.
  rounding.dialect = compiler::kRoundingDialect;
  // The cases cover joined and separate option values, a preset against the same dialect spelled
  // out setting by setting, and a first include folder that does not exist, after which the search
  // must go on to the next.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"-I", "include"}, Compiled(kUnit)},
      {{"-Iinclude", "--dialect", "rounding"}, Compiled(kUnit, rounding)},
      {{"-I", "nothing", "-I", "include", "--dialect=truncating"}, Compiled(kUnit)},
      {{"-Iinclude", "--dialect", "linear=163840,round,return=local"}, Compiled(kUnit, rounding)},
      // A -D comes before the source: the header's #define replaces it.
      {{"-I", "include", "-D", "LEVEL=7", "-DOTHER"}, Compiled(kUnit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The source comes before the options under test, so these are also read after a file name.
    // All cases write the same out.cob; the status check is what tells a fresh result from the
    // previous case's file.
    std::vector<std::string> args = {"--compile", "-o", "out.cob", "src/unit.bos"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("out.cob"), c.want);
  }
  // A -D that the source needs.
  dir.Write("d.bos", std::string("static-var s; Go() { s = LEVEL; }"));
  // d.bos includes no header, so LEVEL can come from -D alone. The bytes must equal those of a
  // source with 7 written in its place.
  const CliRun r = RunQuorvelCli({"--compile", "-D", "LEVEL=7", "-o", "d.cob", "d.bos"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile("d.cob"), Compiled("static-var s; Go() { s = 7; }"));
}

// --like: the settings that give the most scripts of a shipped file, said so
// that the same compile runs without it; a line per script that differs.
TEST(CliCompile, LikeAShippedFile) {
  ScratchDir dir;
  // The scripts give the settings something to show in: [1] in Walk becomes 81920 with
  // linear=81920, <90> in Aim comes to 16383.96 with angular=182.044, and the && and || without
  // parentheses depend on logic. Stop holds no number or condition, so it can be edited without
  // disturbing the search.
  const std::string shippedSource =
      "piece base;\nstatic-var s;\nWalk() { move base to y-axis [1] speed [2]; }\n"
      "Aim(h) { if (s && h == 1 || h == 4) return (1); turn base to y-axis <90> now; }\nStop() { hide base; }\n";
  compiler::CompileOptions old;
  old.dialect = compiler::ParseDialect("linear=81920,angular=182.044,logic=right").Optional();
  const compiler::CompileResult shipped = CompileText(shippedSource, old);
  ASSERT_TRUE(shipped.ok);
  dir.Write("shipped.cob", std::string(shipped.bytes.begin(), shipped.bytes.end()));
  // The source as it stands now: Stop shows the piece where the shipped file hides it.
  std::string source = shippedSource;
  source.replace(source.find("hide base"), 4, "show");
  dir.Write("unit.bos", source);
  InFolder here(dir.path());

  const CliRun like = RunQuorvelCli({"--compile", "--like", "shipped.cob", "unit.bos"});
  // A script that differs from the shipped file is reported but is no failure: the status stays 0
  // and unit.cob is written. The report also takes the place of the usual "compiled" line.
  EXPECT_EQ(like.status, 0);
  EXPECT_EQ(like.err,
            "unit.bos: 2 of 3 scripts as in shipped.cob with --dialect linear=81920,angular=182.044,logic=right\n"
            "unit.bos: the script that differs holds other statements than the shipped file: the source was changed "
            "after the file was built, or the compiler lays them out otherwise\n"
            "unit.bos:5: script 'Stop' differs at word 0: SHOW here, HIDE in the shipped file\n");
  const std::string liked = ReadFile("unit.cob");
  const CliRun plain = RunQuorvelCli(
      {"--compile", "--dialect", "linear=81920,angular=182.044,logic=right", "-o", "plain.cob", "unit.bos"});
  EXPECT_EQ(plain.status, 0);
  // Equal bytes show that --like merely picks the dialect: the output, the changed Stop included,
  // comes from the source and not from the shipped file.
  EXPECT_EQ(ReadFile("plain.cob"), liked);

  // The source carries its dialect: a plain compile gives the same bytes.
  dir.Write("carried.bos", "#pragma quorvel dialect linear=81920,angular=182.044,logic=right\n" + source);
  EXPECT_EQ(RunQuorvelCli({"--compile", "carried.bos"}).status, 0);
  EXPECT_EQ(ReadFile("carried.cob"), liked);

  // A BOS source stands in for the COB file of --like. The message names unit.bos twice, first as
  // the source that was not compiled, then as the file that could not be used.
  const CliRun notCob = RunQuorvelCli({"--compile", "--like", "unit.bos", "unit.bos"});
  EXPECT_EQ(notCob.status, 1);
  // rfind with position 0 tests for a prefix, so the wording of the reason after it stays free.
  EXPECT_EQ(notCob.err.rfind("unit.bos: not compiled: unit.bos: ", 0), 0u) << notCob.err;
}

// --like says in one line why the scripts that differ do: the same
// statements with other operands, as a source edited after its file was
// built has them, or other statements.
TEST(CliCompile, LikeSaysWhyScriptsDiffer) {
  const std::string shippedSource =
      "piece base, arm;\nWalk() { move base to y-axis [1] speed [2]; }\nStop() { hide base; }\n"
      "Aim() { turn arm to x-axis <10> now; }\n";
  const struct {
    const char* name;
    std::string from, to;  // the edit made to the source after the file was built
    const char* why;
  } cases[] = {
      {"a number", "speed [2]", "speed [3]",
       "the script that differs holds the shipped file's statements with other numbers: the source was likely "
       "changed after the file was built"},
      {"a piece and a number", "turn arm to x-axis <10>", "turn base to x-axis <20>",
       "the script that differs holds the shipped file's statements with other numbers and pieces: the source was "
       "likely changed after the file was built"},
      {"another statement", "hide base", "show base",
       "the script that differs holds other statements than the shipped file: the source was changed after the file "
       "was built, or the compiler lays them out otherwise"},
  };
  // Each round has its own scratch folder and builds the shipped file from the unedited source, so
  // the edit in the case is the sole difference between the two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const compiler::CompileResult shipped = CompileText(shippedSource);
    ASSERT_TRUE(shipped.ok);
    dir.Write("shipped.cob", std::string(shipped.bytes.begin(), shipped.bytes.end()));
    std::string source = shippedSource;
    // The lengths of `from` and `to` may differ, as with "arm" and "base", so the length replaced
    // is that of `from`. Its text must occur in the source: find would otherwise give npos and
    // replace would throw.
    source.replace(source.find(c.from), c.from.size(), c.to);
    dir.Write("unit.bos", source);
    InFolder here(dir.path());
    const CliRun like = RunQuorvelCli({"--compile", "--like", "shipped.cob", "-o", "unit.cob", "unit.bos"});
    EXPECT_EQ(like.status, 0);
    // The newlines on both sides demand a whole line that is not the first, since the count of
    // matching scripts precedes it. The other lines of the report are not checked here.
    EXPECT_NE(like.err.find("\nunit.bos: " + std::string(c.why) + "\n"), std::string::npos) << like.err;
  }
}
TEST(CliCompile, ErrorsAndExitStatus) {
  ScratchDir dir;
  dir.Write("good.bos", std::string("Go() { sleep 1; }"));
  // Two independent mistakes show that the compiler goes on after the first. Columns count from 1:
  // in the third line the second "sleep", where the ';' was expected, begins at column 11.
  dir.Write("bad.bos", std::string("Go() {\n  x = 1;\n  sleep 1 sleep 2;\n}\n"));
  dir.Write("inc.bos", std::string("#include \"missing.h\"\nGo() {}\n"));
  InFolder here(dir.path());
  const CliRun bad = RunQuorvelCli({"--compile", "bad.bos"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.bos:2:3: error: use of undeclared variable 'x'\n"
            "bad.bos:3:11: error: expected ';' after statement\n"
            "bad.bos: not compiled: 2 errors\n");
  EXPECT_FALSE(fs::exists("bad.cob"));
  // In a batch the good files are still written, and -q leaves out only their lines.
  const CliRun batch =
      RunQuorvelCli({"--compile", "-q", "-j", "1", "--out-dir", "out", "good.bos", "inc.bos", "nothing.bos"});
  // One failed input is enough for status 1, though good.bos was compiled. A source that cannot be
  // read gets a single line with the system's reason, without the "not compiled" line that follows
  // compiler errors.
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(
      batch.err,
      "inc.bos:1:10: error: cannot find include file 'missing.h' in '.'; add -I DIR for the folder that holds it\n"
      "inc.bos: not compiled: 1 error\n"
      "nothing.bos: cannot read: No such file or directory\n");
  EXPECT_TRUE(fs::exists("out/good.cob"));
  EXPECT_FALSE(fs::exists("out/inc.cob"));
}

TEST(CliCompile, Warnings) {
  ScratchDir dir;
  // Both warnings depend on the order of scripts: Empty comes last and has no code, so neither it
  // nor the false branch of Go has anything to run into. In bad.bos below, the empty B is followed
  // by C, and the warning names C instead.
  const std::string leaves = "static-var s;\nGo() {\n  if (s) { return (1); }\n}\nEmpty() {}\n";
  dir.Write("leaves.bos", leaves);
  dir.Write("engine.bos", std::string("piece base;\nGo() { explode base type NOHEATCLOUD; }\n"));
  dir.Write("clean.bos", std::string("Go() { sleep 1; }"));
  dir.Write("bad.bos", std::string("A() { return (0); }\nB() {}\nC() { start-script Nowhere(); }\n"));
  InFolder here(dir.path());
  const std::string told =
      "leaves.bos:3:3: warning: when this condition is false, script 'Go' runs past the end of the code\n"
      "leaves.bos:5:1: warning: script 'Empty' has no code of its own: starting it runs past the end of the code\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--compile", "leaves.bos"}, told + "leaves.bos: compiled with 2 warnings\n"},
      // A file with warnings keeps its status line under -q.
      {{"--compile", "-q", "-j", "1", "--out-dir", "out", "clean.bos", "leaves.bos"},
       told + "leaves.bos: compiled with 2 warnings\n"},
      {{"--compile", "-w", "leaves.bos"}, "leaves.bos: compiled\n"},
      {{"--compile", "-w", "-q", "leaves.bos"}, ""},
      {{"--compile", "engine.bos"},
       "engine.bos:2:26: warning: NOHEATCLOUD is not defined in the included headers; using the engine's value 128\n"
       "engine.bos: compiled with 1 warning\n"},
      {{"--compile", "-w", "engine.bos"}, "engine.bos: compiled\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
  }
  // Warnings change no byte of the file.
  EXPECT_EQ(ReadFile("leaves.cob"), Compiled(leaves));
  EXPECT_EQ(ReadFile("out/leaves.cob"), Compiled(leaves));
  // Errors are counted apart from the warnings printed among them.
  const CliRun bad = RunQuorvelCli({"--compile", "bad.bos"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.bos:3:20: error: call of undefined script 'Nowhere'\n"
            "bad.bos:2:1: warning: script 'B' has no code of its own: starting it runs the code of 'C'\n"
            "bad.bos: not compiled: 1 error\n");
}

TEST(CliCompile, FoldersAreMirrored) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/mod/units");
  dir.Write("mod/a.bos", std::string("A() {}"));
  dir.Write("mod/units/B.BOS", std::string("B() {}"));
  dir.Write("mod/units/notes.txt", std::string("not a source"));
  InFolder here(dir.path());
  const CliRun r = RunQuorvelCli({"--compile", "-j", "1", "--out-dir", "out", "mod"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The exact text also shows that notes.txt is passed over in silence, and that a file whose sole
  // script is empty is expected to compile without the warning that Empty gets in the test above.
  EXPECT_EQ(r.err, "mod/a.bos: compiled\nmod/units/B.BOS: compiled\n");
  // The folder given on the command line is not repeated in the output: mod/a.bos becomes
  // out/a.cob. Below it the subfolders are kept, and .BOS in capitals is accepted and replaced by
  // .cob while the name keeps its case.
  EXPECT_EQ(ReadFile("out/a.cob"), Compiled("A() {}"));
  EXPECT_EQ(ReadFile("out/units/B.cob"), Compiled("B() {}"));
}

TEST(CliCompile, UsageErrors) {
  // None of the BOS and COB files named here is made, so the options must be rejected before an
  // input is read; otherwise the status would be 1. The last case needs a real folder, and "/"
  // exists wherever the test runs.
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--compile"}, "no BOS file given"},
      {{"--compile", "--info", "a.bos"}, "--compile takes no --info or --literal"},
      {{"--compile", "--literal", "a.bos"}, "--compile takes no --info or --literal"},
      {{"-I", "inc", "a.cob"}, "-I is for --compile, --structured and --verify"},
      {{"-D", "X", "a.cob"}, "-w, -D and --like are for --compile"},
      {{"--dialect", "rounding", "a.cob"}, "--dialect is for --compile, --structured and --verify"},
      {{"--like", "a.cob", "b.cob"}, "-w, -D and --like are for --compile"},
      {{"-w", "a.cob"}, "-w, -D and --like are for --compile"},
      {{"--verify", "-D", "X", "a.cob"}, "-w, -D and --like are for --compile"},
      {{"--compile", "--dialect", "exact", "a.bos"},
       "invalid dialect 'exact': unknown dialect setting 'exact'; the presets are truncating, rounding, "
       "truncating-65536, rounding-65536, own-return-test, the settings linear=N, angular=N, truncate, round, "
       "return=zero|local, logic=c|right|left, own-return-test"},
      {{"--compile", "--like", "a.cob", "--dialect", "round", "a.bos"},
       "--like finds the dialect itself; it takes no --dialect"},
      {{"--compile", "--like", "a.cob", "--out-dir", "o", "a.bos"}, "--like compares one BOS file with one COB file"},
      {{"--compile", "--dialect", "rounding", "--dialect", "rounding", "a.bos"}, "option '--dialect' is given twice"},
      {{"--compile", "-D", "9X=1", "a.bos"}, "option '-D' needs NAME or NAME=VALUE, not '9X=1'"},
      {{"--compile", "-D", "=1", "a.bos"}, "option '-D' needs NAME or NAME=VALUE, not '=1'"},
      {{"--compile", "-I"}, "option '-I' needs a value"},
      {{"--compile", "a.bos", "b.bos"}, "several BOS files need --out-dir DIR for their COB files"},
      {{"--compile", "/"}, "'/' is a folder: give --out-dir DIR for the COB files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvel-cli: " + c.reason + "\ntry quorvel-cli --help\n");
  }
}

TEST(CliCompile, CorpusInOneRun) {
  const std::string corpus = QUORVEL_CORPUS_DIR;
  // The corpus is optional: without its sources the test is skipped, not failed.
  if (!fs::is_directory(corpus + "/ba-src")) GTEST_SKIP() << "no corpus at " << corpus;
  ScratchDir dir;
  const CliRun r = RunQuorvelCli({"--compile", "-q", "--out-dir", dir.path(), corpus + "/ba-src"});
  EXPECT_EQ(r.status, 0);
  // Under -q only the warnings and the status lines of their files: 13
  // jumps past a script's end in 12 scripts, 22 scripts without code; and
  // the 12 sources that use NOHEATCLOUD, which no header of the corpus
  // defines, each told once that the engine's 128 stands in.
  size_t warnings = 0, engine = 0, warned = 0, other = 0;
  // Lines are sorted into kinds and counted, so the order in which files finish does not matter.
  for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = r.err.substr(at, end - at);
    // This test must come before the general one: these lines also contain ": warning: " and would
    // otherwise be counted there. A line of no known kind fails the test with its text.
    if (line.ends_with(": warning: NOHEATCLOUD is not defined in the included headers; using the engine's value 128"))
      ++engine;
    else if (line.find(": warning: ") != std::string::npos)
      ++warnings;
    else if (line.find(": compiled with ") != std::string::npos)
      ++warned;
    else
      ADD_FAILURE() << line, ++other;
  }
  // 13 jumps and 22 scripts without code make 35.
  EXPECT_EQ(warnings, 35u);
  EXPECT_EQ(engine, 12u);
  // 20 files have warnings of the first kind, two of them with the NOHEATCLOUD warning as well;
  // the 10 that have that one alone bring the total to 30.
  EXPECT_EQ(warned, 30u);  // 10 of the 12 had no other warning
  EXPECT_EQ(other, 0u);
  size_t files = 0, same = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    ++files;
    const std::string shipped = corpus + "/ba/" + entry.path().filename().string();
    // An output without a shipped counterpart counts as a file but not as the same. The comparison
    // is of whole files, byte for byte.
    if (fs::exists(shipped) && ReadFile(entry.path().string()) == ReadFile(shipped)) ++same;
  }
  // The counts are exact, so a compiler change that gains or loses matches shows here and the
  // number has to be updated with it.
  EXPECT_EQ(files, 324u);
  // In the default dialect; docs/compiler.md gives the others.
  EXPECT_EQ(same, 211u);
}

}  // namespace
}  // namespace quorvel::test

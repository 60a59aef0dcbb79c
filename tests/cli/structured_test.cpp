// quorvel-cli --structured: the structured text of each file, to standard
// output, a file or a mirrored folder, with CR LF line ends, and a status line
// that counts the scripts written as statements and those that round-trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_files.h"
#include "decompiler/decompiler.h"

namespace quorvel::test {
namespace {

// A script whose JUMP leads nowhere: the text leaves those words out.
std::vector<uint8_t> UnreadableCob() {
  // SHOW 0 is words 0 and 1, and JUMP 0 is words 2 and 3, the range that the text's comment must
  // name. With a single script, the status line counts 0 of 1.
  return BuildCob("script Create\n  SHOW 0\n  JUMP 0\n  push_const 0\n  RETURN\n", {"base"});
}

std::string StructuredBytesOf(const std::vector<uint8_t>& bytes) {
  CobRead read = CobFile::FromBytes(bytes);
  EXPECT_TRUE(read.file);
  return decompiler::StructuredFileBytes(decompiler::Decompile(*read.file));
}

TEST(CliStructured, OneFileAStatusLineAndTheTextWithCRLF) {
  ScratchDir dir;
  const std::string path = Make(dir, "unit.cob", Kind::Clean, 2);
  const std::string expected = StructuredBytesOf(BytesOf(Kind::Clean, 2));
  ASSERT_NE(expected.find("Walk2()\r\n{\r\n\treturn (0);\r\n}\r\n"), std::string::npos);

  const CliRun out = RunQuorvelCli({"--structured", path});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, expected);
  EXPECT_EQ(out.err, path + ": 2 of 2 scripts written as statements; 2 of 2 scripts round-trip\n");

  const CliRun file = RunQuorvelCli({"--structured", "-o", dir.path() + "/unit.bos", path});
  EXPECT_EQ(file.status, 0);
  // With -o the text goes to the file alone; standard output stays empty.
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(ReadFile(dir.path() + "/unit.bos"), expected);

  // -q leaves out the lines of files given back whole.
  EXPECT_EQ(RunQuorvelCli({"--structured", "-q", path}).err, "");
}

// Leaving words out is not a failure: the text is still written and the status is 0, yet -q keeps
// the line because the file was not given back whole. A refused file gives status 1 and no text.
TEST(CliStructured, StatusLinesOfWhatIsLeftOutAndOfRefusals) {
  ScratchDir dir;
  const std::string partial = dir.Write("partial.cob", UnreadableCob());
  const CliRun r = RunQuorvelCli({"--structured", "-q", partial});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, partial +
                       ": 0 of 1 scripts written as statements; 0 of 1 scripts round-trip; the text says in comments "
                       "what it leaves out\n");
  EXPECT_NE(r.out.find("// Words 2 to 3 of the code are not given back"), std::string::npos);

  const std::string refused = Make(dir, "refused.cob", Kind::Refused);
  const CliRun no = RunQuorvelCli({"--structured", refused});
  EXPECT_EQ(no.status, 1);
  EXPECT_EQ(no.out, "");
  EXPECT_EQ(no.err, refused + ": refused: the header counts 0 scripts; a COB file has at least one\n");
}

// The input folder's own name is not repeated below --out-dir: in/tanks/b.COB becomes
// out/tanks/b.bos. The upper-case extension is accepted and replaced, and the file with words left
// out does not turn the status of the batch into a failure.
TEST(CliStructured, FoldersAreMirroredAsInTheTranslation) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/in/tanks");
  const std::vector<uint8_t> a = SampleUnitCob(), b = UnreadableCob();
  dir.Write("in/a.cob", a);
  dir.Write("in/tanks/b.COB", b);
  const CliRun r = RunQuorvelCli({"--structured", "-j", "2", "--out-dir", dir.path() + "/out", dir.path() + "/in"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.path() + "/out/a.bos"), StructuredBytesOf(a));
  EXPECT_EQ(ReadFile(dir.path() + "/out/tanks/b.bos"), StructuredBytesOf(b));
}

TEST(CliStructured, UsageErrors) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--structured", "--literal", a}, "--structured and --literal cannot be given together"},
      {{"--info", "--structured", a}, "--info prints the panel only; it takes no --structured"},
      {{"--structured=yes", a}, "option '--structured' takes no value"},
      {{"--compile", "--structured", a}, "--compile takes no --structured"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 2);
    // Standard error is compared whole, so one reason and the hint are all that may be printed.
    EXPECT_EQ(r.err, "quorvel-cli: " + c.reason + "\ntry quorvel-cli --help\n");
  }
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(CliStructured, TheHeadersBesideTheFileAndInIncludeFoldersGiveTheirNames) {
  ScratchDir dir;
  // The EXPLODE operand is 1 | 128, two flags that can be named separately. The two CREATE_LOCAL
  // words come back as the parameters severity and corpsetype in the text of Killed.
  const std::string cob = dir.Write(
      "unit.cob", BuildCob("script Killed\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 1\npush_const 128\nBITWISE_OR\n"
                           "EXPLODE 0\npush_const 0\nRETURN\n",
                           {"base"}));
  // Has to run before any header is written to the folder. Without one, the text defines SHATTER
  // itself and leaves 128 as a number.
  const std::string bare = RunQuorvelCli({"--structured", cob}).out;
  EXPECT_NE(bare.find("#define SHATTER 1\r\n"), std::string::npos);
  EXPECT_NE(bare.find("Killed(severity, corpsetype)\r\n{\r\n\texplode base type SHATTER | 128;\r\n"),
            std::string::npos);

  // A header in another folder, named with -I; then one beside the file,
  // which comes first.
  std::filesystem::create_directory(dir.path() + "/inc");
  dir.Write("inc/flags.h", std::string("#define SHATTER 1\n#define NOHEATCLOUD 128\n"));
  const CliRun named = RunQuorvelCli({"--structured", "-I", dir.path() + "/inc", cob});
  EXPECT_EQ(named.status, 0);
  // The include stands directly before the piece line, so the text takes the names from the header
  // and has no define of its own between the two.
  EXPECT_NE(named.out.find("#include \"flags.h\"\r\npiece base;\r\n"), std::string::npos);
  EXPECT_NE(named.out.find("explode base type SHATTER | NOHEATCLOUD;"), std::string::npos);
  // The check is given the same -I, so the round trip is tested with the header's names in use.
  const CliRun checked = RunQuorvelCli({"--verify", "-I", dir.path() + "/inc", cob});
  EXPECT_EQ(checked.status, 0);
  EXPECT_NE(checked.err.find("1 of 1 scripts round-trip"), std::string::npos);

  // Both headers now give 128 a name, NOCHAR here and NOHEATCLOUD in inc, so the name in the text
  // shows which header won.
  dir.Write("exptype.h", std::string("#define SHATTER 1\n#define NOCHAR 128\n"));
  const CliRun both = RunQuorvelCli({"--structured", "-I", dir.path() + "/inc", cob});
  EXPECT_NE(both.out.find("#include \"exptype.h\"\r\npiece base;\r\n"), std::string::npos);
  EXPECT_NE(both.out.find("explode base type SHATTER | NOCHAR;"), std::string::npos);
}

// A batch reads each folder's headers once for all its files: every file
// still gets the headers of its own folder, and a folder without any gets
// none of another's.
TEST(CliStructured, EachFolderOfABatchGivesItsOwnHeaders) {
  ScratchDir dir;
  // The same bytes go into every folder, so any difference between the texts can only come from
  // the headers.
  const std::vector<uint8_t> cob = BuildCob(
      "script Killed\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 1\npush_const 128\nBITWISE_OR\n"
      "EXPLODE 0\npush_const 0\nRETURN\n",
      {"base"});
  // The parent comes first in the list, because create_directory makes one level only.
  for (const char* folder : {"mod", "mod/a", "mod/b", "mod/c"})
    std::filesystem::create_directory(dir.path() + "/" + folder);
  // Folder a holds two files, so its headers have to serve more than the first file read there;
  // folder c gets no header at all.
  for (const char* name : {"mod/a/one.cob", "mod/a/two.cob", "mod/b/one.cob", "mod/c/one.cob"}) dir.Write(name, cob);
  dir.Write("mod/a/exptype.h", std::string("#define SHATTER 1\n#define NOCHAR 128\n"));
  dir.Write("mod/b/flags.h", std::string("#define SHATTER 1\n#define NOHEATCLOUD 128\n"));

  // One row is one piece of text that an output file must hold, with the path given below the
  // output folder. A file may have several rows.
  struct Case {
    const char* text;
    const char* holds;
  };
  const Case cases[] = {
      {"a/one.bos", "#include \"exptype.h\"\r\npiece base;"},
      {"a/two.bos", "explode base type SHATTER | NOCHAR;"},
      {"b/one.bos", "#include \"flags.h\"\r\npiece base;"},
      {"b/one.bos", "explode base type SHATTER | NOHEATCLOUD;"},
      {"c/one.bos", "#define SHATTER 1\r\n"},
      {"c/one.bos", "explode base type SHATTER | 128;"},
  };
  // Run with -j 1 and with -j 2, because the headers of a folder must reach its files whatever the
  // number of jobs. Each run has its own output folder, so the second cannot pass on files left by
  // the first.
  for (const char* jobs : {"1", "2"}) {
    const std::string out = dir.path() + "/out" + jobs;
    const CliRun run = RunQuorvelCli({"--structured", "-q", "-j", jobs, "--out-dir", out, dir.path() + "/mod"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Case& c : cases)
      EXPECT_NE(ReadFile(out + "/" + c.text).find(c.holds), std::string::npos)
          << jobs << " " << c.text << ": " << c.holds;
  }
  const CliRun verified = RunQuorvelCli({"--verify", "-j", "2", dir.path() + "/mod"});
  EXPECT_EQ(verified.status, 0);
  // Four files of one script each give 4 of 4, so this total also shows that no folder was passed
  // over.
  EXPECT_NE(verified.err.find("4 of 4 scripts round-trip, in 4 files"), std::string::npos) << verified.err;
}

}  // namespace
}  // namespace quorvel::test

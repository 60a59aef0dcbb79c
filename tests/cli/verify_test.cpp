// quorvel-cli --verify: the structured text of each file compiled and its
// code compared with the file's; a line per file, one more per script that
// does not come back, the totals, and exit 0 only when every script does.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_files.h"

namespace quorvel::test {
namespace {

TEST(CliVerify, ALinePerFileAndTheTotals) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/in/sub");
  const std::string a = Make(dir, "in/a.cob", Kind::Clean, 2);
  // Text between the scripts, as some compilers sign their files: it
  // belongs to no script and counts for nothing.
  const std::string b = dir.Write("in/sub/b.cob", BuildCob("script A\n  push_const 0\n  RETURN\n  word 0x20202020\n"
                                                           "  word 0x00202920\nscript B\n  SHOW 0\n  push_const 0\n"
                                                           "  RETURN\n",
                                                           {"base"}));
  const CliRun r = RunQuorvelCli({"--verify", "-j", "2", dir.path() + "/in"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, a + ": 2 of 2 scripts round-trip\n" + b +
                       ": 2 of 2 scripts round-trip; 2 words between scripts belong to no script\n"
                       "quorvel-cli: 4 of 4 scripts round-trip, in 2 files; 2 words between scripts belong to no "
                       "script\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"in/", "in/a.cob", "in/sub/", "in/sub/b.cob"}))
      << "nothing is written";
}

TEST(CliVerify, ScriptsThatDoNotComeBackAndFilesThatAreRefused) {
  ScratchDir dir;
  // Two values before a SHOW: no statement lays that out, and the text
  // says so in a comment, which --verify names rather than the words that
  // differ after it.
  const std::string partial = dir.Write(
      "partial.cob", BuildCob("script Create\n  push_const 1\n  push_const 2\n  SHOW 0\n  push_const 0\n  RETURN\n"
                              "script Good\n  push_const 0\n  RETURN\n",
                              {"base"}));
  const std::string refused = Make(dir, "refused.cob", Kind::Refused);
  const CliRun r = RunQuorvelCli({"--verify", "-q", partial, refused});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            partial +
                ": 1 of 2 scripts round-trip\n  Create: the text leaves words of the script out, as a comment in "
                "it says\n" +
                refused + ": refused: the header counts 0 scripts; a COB file has at least one\n" +
                "quorvel-cli: 1 of 2 scripts round-trip, in 1 file\n");
}

// Whatever the compiler writes can be read back: a file beyond the
// translation's limit is read by the structured text, --verify and --info,
// and refused by the translation alone.
TEST(CliVerify, FilesBeyondTheTranslationsLimit) {
  ScratchDir dir;
  const std::vector<uint8_t> bytes = BuildCob(ScriptsListing(11000));
  ASSERT_GT(bytes.size(), static_cast<size_t>(kCobImageSize));
  const std::string path = dir.Write("long.cob", bytes);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // its first line
  } cases[] = {
      {{"--verify", path}, 0, path + ": 11000 of 11000 scripts round-trip"},
      {{"--structured", "-o", dir.path() + "/long.bos", path},
       0,
       path + ": 11000 of 11000 scripts written as statements; 11000 of 11000 scripts round-trip"},
      {{"--info", path}, 0, ""},
      {{"-o", dir.path() + "/long-translated.bos", path},
       1,
       path + ": refused: too long for a COB file: more than 131072 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
  }
  EXPECT_NE(RunQuorvelCli({"--info", path}).out.find("Script11000\n"), std::string::npos);
}

// Messages a new user meets: a BOS source given where a COB file belongs,
// and the compiler's error in the text named by its line.
TEST(CliVerify, MessagesANewUserMeets) {
  ScratchDir dir;
  const std::string source = dir.Write("unit.cob", std::string("piece base;\r\n\r\nCreate()\r\n{\r\n}\r\n"));
  for (const char* mode : {"--verify", "--structured"}) {
    SCOPED_TRACE(mode);
    const CliRun r = RunQuorvelCli({mode, source});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              source + ": refused: it looks like BOS source, not a COB file; quorvel-cli --compile compiles it");
  }
  // A piece name BOS cannot read: the line is the COB file's, the place the text's.
  const std::string dashed =
      dir.Write("dashed.cob", BuildCob("script Main\n  SHOW 0\n  push_const 0\n  RETURN\n", {"my-arm"}));
  const CliRun r = RunQuorvelCli({"--verify", dashed});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(dashed + ": the structured text does not compile: line ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("structured.bos"), std::string::npos) << r.err;
}

TEST(CliVerify, UsageErrors) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  const std::string reason =
      "--verify writes nothing; it takes no -o, --out-dir, --literal, --structured, --info or --compile";
  const std::vector<std::vector<std::string>> cases = {
      {"--verify", "-o", dir.path() + "/x.bos", a},
      {"--verify", "--out-dir", dir.path() + "/out", a},
      {"--verify", "--structured", a},
      {"--verify", "--literal", a},
      {"--verify", "--info", a},
      {"--verify", "--compile", a},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-cli: " + reason + "\ntry quorvel-cli --help\n");
  }
  const CliRun none = RunQuorvelCli({"--verify"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "quorvel-cli: no COB file given\ntry quorvel-cli --help\n");
}

}  // namespace
}  // namespace quorvel::test

// quorvel-cli: --info, --help, usage errors and files it cannot translate.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/cli_run.h"
#include "support/cob_assembler.h"
#include "support/harness.h"

namespace quorvel::test {
namespace {

// Assembled at four bytes a word after a 0x2C byte header, Create takes nine words (0x2C to 0x4F)
// and Killed three (0x50 to 0x5B), which makes 12 words in all. @end stands before word 6, since
// push_const, JUMP_IF_FALSE and SHOW take two words each. The panel test spells these numbers out,
// so a change to the listing changes them too.
constexpr const char* kListing = R"(
script Create
  push_const 1
  JUMP_IF_FALSE @end
  SHOW 0
@end:
  push_const 0
  RETURN
script Killed
  push_const 1
  RETURN
)";

TEST(CliInfo, PrintsThePanelNamesExtentsAndTargets) {
  const CobPlan plan = PlanOf(kListing, {"base", "turret"}, 3);
  const CobLayout l = LayoutOf(plan);
  // The expected panel below holds fixed offsets, so the layout is pinned first. Code ends at
  // 0x5C; two scripts and two pieces then fill three tables of 8 bytes at 0x5C, 0x64 and 0x6C,
  // which puts the first name at 0x74. A mismatch here means the assembler moved, not that the
  // panel is wrong.
  ASSERT_EQ(l.scriptCodeTable, 0x5C);
  ASSERT_EQ(l.names, 0x74);
  ScratchDir dir;
  const std::string path = dir.Write("unit.cob", BuildCob(plan));
  const CliRun r = RunQuorvelCli({"--info", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The whole output is compared, so order and spacing count. An extent ends at the offset of the
  // script's last word, not past it: Create ends at 0x2C + 8 * 4 = 0x4C. Branch targets are word
  // indexes into the code, hence 6 and not a byte offset.
  EXPECT_EQ(r.out, "File : " + path + "\n" +
                       "Ident of Cob : 0x00000004\n"
                       "Nb. of script : 2\n"
                       "Nb. of piece : 2\n"
                       "Length of all script : 12\n"
                       "Nb. of static-var : 3\n"
                       "Ptr. to table of script code : 0x0000005C\n"
                       "Ptr. to table of script name : 0x00000064\n"
                       "Ptr. to table of piece name : 0x0000006C\n"
                       "Ptr. of script code : 0x0000002C\n"
                       "Ptr. of script name : 0x00000074\n"
                       "Script names :\n"
                       "Create\n"
                       "Killed\n"
                       "Piece names :\n"
                       "base\n"
                       "turret\n"
                       "Script extents :\n"
                       "0000002C => 0000004C\n"
                       "00000050 => 00000058\n"
                       "Branch targets :\n"
                       "6\n");
}

// Offsets and the ident print as eight hex digits of the raw 32 bits, so -1 shows as 0xFFFFFFFF,
// while the length prints as signed decimal. The panel shows such values as they stand and still
// exits with 0.
TEST(CliInfo, SignedAndAllOnesHeaderValues) {
  CobPlan plan = PlanOf(kListing, {}, 0);
  plan.ident = -1;
  plan.codeLength = -12;
  plan.scriptCodeOffset = static_cast<int32_t>(0xDEADBEEFu);
  ScratchDir dir;
  const CliRun r = RunQuorvelCli({"--info", dir.Write("unit.cob", BuildCob(plan))});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nIdent of Cob : 0xFFFFFFFF\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nLength of all script : -12\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nPtr. of script code : 0xDEADBEEF\n"), std::string::npos) << r.out;
  // With no pieces the caption stays and the next caption follows at once, so an empty list takes
  // no line of its own.
  EXPECT_NE(r.out.find("\nPiece names :\nScript extents :\n"), std::string::npos) << r.out;
}

TEST(CliInfo, RelativeNameIsShownAsTheFullPath) {
  ScratchDir dir;
  dir.Write("unit.cob", BuildCob(kListing));
  // The folder has to exist for ./sub/../unit.cob to open, because the system looks up sub before
  // it goes back up.
  std::filesystem::create_directory(dir.path() + "/sub");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Read back after the change of folder instead of built from dir.path(), because the system
  // reports the working folder with symbolic links resolved and the two spellings may differ.
  const std::string full = (std::filesystem::current_path() / "unit.cob").string();
  const CliRun plain = RunQuorvelCli({"--info", "unit.cob"});
  const CliRun dotted = RunQuorvelCli({"--info", "./sub/../unit.cob"});
  // The working folder belongs to the whole process, so it is put back before any check and later
  // tests start from where they expect.
  std::filesystem::current_path(previous);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.rfind("File : " + full + "\nIdent of Cob : ", 0), 0u) << plain.out;
  EXPECT_EQ(dotted.out.rfind("File : " + full + "\n", 0), 0u) << dotted.out;
}

TEST(CliInfo, Help) {
  for (const char* flag : {"--help", "-h"}) {
    const CliRun r = RunQuorvelCli({flag});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with". The tests here use this form for every prefix check.
    EXPECT_EQ(r.out.rfind("Usage: quorvel-cli [--literal | --structured] [-q] [-o FILE.bos] FILE.cob\n"
                          "       quorvel-cli [--literal | --structured] [-q] [-j N] --out-dir DIR INPUT...\n"
                          "       quorvel-cli --info FILE.cob\n",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// The help is made from the tables of options and dialects: whatever rows
// they gain, its text below the usage lines stays within a terminal's width.
TEST(CliInfo, HelpFitsATerminal) {
  const CliRun r = RunQuorvelCli({"--help"});
  const size_t text = r.out.find("\n\n");
  // Fatal, because substr throws when given npos. The first blank line ends the usage lines, which
  // are left out of the width check.
  ASSERT_NE(text, std::string::npos) << r.out;
  std::istringstream lines(r.out.substr(text));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// Status 2 is kept for a wrong command line; a file that cannot be processed gives 1. None of the
// files named here is created, so the arguments have to be turned down before any file is opened
// for the status to be 2.
TEST(CliInfo, BadUsageExitsWithTwo) {
  const std::vector<std::string> cases[] = {
      {},
      {"--info"},
      {"--bogus", "a.cob"},
      {"a.cob", "b.cob"},
      {"--info", "-o", "x.bos", "a.cob"},
      {"--info", "--literal", "a.cob"},
      {"a.cob", "-o"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("quorvel-cli: ", 0), 0u) << r.err;
  }
}

// One row is one bad file, run both with --info and as a translation unless a flag rules one of
// them out. The make function gets a new folder for each run and may create its file under a fixed
// name.
struct BadFile {
  const char* what;
  std::function<std::string(const ScratchDir&)> make;  // returns the path
  const char* cause;
  bool infoOnly = false;         // a folder to translate is a batch and needs --out-dir
  bool translationOnly = false;  // --info reads it: the limit is the translation's
};

TEST(CliInfo, FilesThatCannotBeTranslatedExitWithOne) {
  const BadFile cases[] = {
      {"missing", [](const ScratchDir& d) { return d.path() + "/missing.cob"; }, "No such file or directory"},
      {"directory",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d.path() + "/dir.cob");
         return d.path() + "/dir.cob";
       },
       "refused: not a regular file but a folder", true},
      {"FIFO, which no one writes to",
       [](const ScratchDir& d) {
         const std::string path = d.path() + "/fifo.cob";
         // Opening a FIFO for reading blocks until a writer comes, so a tool that simply opened
         // the path would hang this test instead of failing it.
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return path;
       },
       "refused: not a regular file but a FIFO"},
      {"device that never ends",
       [](const ScratchDir& d) {
         // The link gives the device a .cob name. The expected cause speaks of a character device,
         // so the type is taken from what the link leads to; reading /dev/zero would never reach
         // an end.
         std::filesystem::create_symlink("/dev/zero", d.path() + "/zero.cob");
         return d.path() + "/zero.cob";
       },
       "refused: not a regular file but a character device"},
      {"empty", [](const ScratchDir& d) { return d.Write("empty.cob", std::string()); },
       "empty: there is nothing to translate"},
      {"too long",
       [](const ScratchDir& d) {
         std::vector<uint8_t> bytes = BuildCob(kListing);
         // One byte past kCobImageSize is the smallest file over that size. The padding is zeros
         // after a whole COB file, so the length is the only thing wrong with it.
         bytes.resize(kCobImageSize + 1, 0);
         return d.Write("long.cob", bytes);
       },
       "more than 131072 bytes", false, true},
      {"BOS source",
       [](const ScratchDir& d) {
         return d.Write("source.cob", std::string("piece base;\r\n\r\nCreate()\r\n{\r\n}\r\n"));
       },
       "looks like BOS source, not a COB file; quorvel-cli --compile compiles it"},
      {"no script",
       [](const ScratchDir& d) {
         CobPlan plan = PlanOf(kListing);
         // Changed after PlanOf has filled the plan, so the header disagrees with the scripts that
         // the listing gave.
         plan.scriptCount = 0;
         return d.Write("none.cob", BuildCob(plan));
       },
       "refused: the header counts 0 scripts"},
      {"more pieces than words",
       [](const ScratchDir& d) {
         CobPlan plan = PlanOf(kListing);
         plan.pieceCount = 100000;
         return d.Write("pieces.cob", BuildCob(plan));
       },
       "refused: the header counts 100000 pieces"},
      {"no RETURN",
       [](const ScratchDir& d) { return d.Write("noreturn.cob", BuildCob("script A\n  push_const 0\n  SLEEP\n")); },
       "refused: script 1 has no RETURN word"},
  };
  for (const BadFile& c : cases) {
    for (bool info : {true, false}) {
      // A folder is skipped as a translation and the overlong file is skipped with --info; each
      // other row runs both ways.
      if ((c.infoOnly && !info) || (c.translationOnly && info)) continue;
      SCOPED_TRACE(testing::Message() << c.what << (info ? " with --info" : " translated"));
      // Made anew for each run, since mkfifo, create_directory and create_symlink would meet the
      // entry left by the run before.
      ScratchDir dir;
      const std::string path = c.make(dir);
      const CliRun r = info ? RunQuorvelCli({"--info", path}) : RunQuorvelCli({path});
      EXPECT_EQ(r.status, 1);
      // --info names the tool; a translation names the file on its status line.
      EXPECT_EQ(r.err.rfind(info ? "quorvel-cli: " : path + ": ", 0), 0u) << r.err;
      // This matters for --info, whose prefix is the tool's name; for a translation the prefix
      // check already covers the path.
      EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
      if (!info) {
        EXPECT_EQ(r.out, "") << "no text for a file that was not translated";
      }
    }
  }
}

TEST(CliInfo, CorpusFilesPrintThePanel) {
  const std::filesystem::path corpus = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  // The corpus is optional, so a missing folder skips the test, while a folder without regular
  // files fails it at the count below.
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "no corpus of real COB files at " << corpus.string() << "; nothing to run on";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // The panel prints a full, normalized path, so the path is normalized here to compare equal
    // with the File line.
    const std::string path = entry.path().lexically_normal().string();
    SCOPED_TRACE(path);
    const CliRun r = RunQuorvelCli({"--info", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The eleven label lines in panel order, then the four lists.
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Eleven label lines and four captions make 15 even when every list is empty. Fatal, because
    // the checks below index into lines.
    ASSERT_GE(lines.size(), 15u) << r.out;
    EXPECT_EQ(lines[0], "File : " + path);
    for (int i = 1; i < kInfoLabelCount; ++i) EXPECT_EQ(lines[i].rfind(kInfoCaptions[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[1].rfind("Ident of Cob : 0x", 0), 0u) << lines[1];
    EXPECT_EQ(lines[kInfoLabelCount], "Script names :");
    size_t at = 0;
    for (const char* list : {"\nPiece names :\n", "\nScript extents :\n", "\nBranch targets :\n"}) {
      // Each search starts where the one before matched, which proves the order of the lists. It
      // starts at the match and not after it because an empty list shares its closing newline with
      // the next caption's leading one.
      at = r.out.find(list, at);
      ASSERT_NE(at, std::string::npos) << list;
    }
  }
  EXPECT_GT(files, 0) << "the corpus directory holds no file";
}

}  // namespace
}  // namespace quorvel::test

// quorvel-cli in batch use: folders mirrored under --out-dir, workers,
// status lines, -q, exit statuses, outputs that clash, usage errors, the
// progress and summary lines, file names as bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace quorvel::test {
namespace {

// The line names the file once, as given, then its status; the same line
// whether the text goes to standard output or into a folder.
TEST(CliBatch, StatusLineOfEachKind) {
  // The status text holds for both destinations. The kind alone decides the exit status, the
  // panel's second line and whether a text comes out at all, so the table needs no more columns.
  const struct {
    Kind kind;
    const char* status;
  } cases[] = {
      {Kind::Clean, "UNSCRIPT COMPLETED"},
      {Kind::Err, "ERREUR ERR"},
      {Kind::Var, "ERREUR VAR"},
      {Kind::Panel, "UNSCRIPT COMPLETED; ERROR IN .COB FILE WARNING THIS FILE CAN CRASH TOTAL ANNIHILATION"},
      {Kind::Refused, "refused: the header counts 0 scripts; a COB file has at least one"},
      {Kind::Empty, "refused: empty: there is nothing to translate"},
      {Kind::Missing, "cannot read: No such file or directory"},
      {Kind::Dangling, "cannot read: No such file or directory"},
      {Kind::Fifo, "refused: not a regular file but a FIFO"},
      {Kind::Device, "refused: not a regular file but a character device"},
      {Kind::Socket, "refused: not a regular file but a socket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ScratchDir dir;
    const std::string path = Make(dir, "unit.cob", c.kind, 2);
    // The run to standard output comes first because both runs share the scratch folder: its check
    // that out/unit.bos does not exist would fail if the folder run had already written it.
    for (bool toFolder : {false, true}) {
      const CliRun r = toFolder ? RunQuorvelCli({"--out-dir", dir.path() + "/out", path}) : Alone(path);
      EXPECT_EQ(r.status, Translates(c.kind) ? 0 : 1) << r.err;
      // The panel's kind gives two lines, the status line and then a note under the same path; the
      // other kinds give one.
      const std::string note = c.kind == Kind::Panel ? path + ": " + kPanelNote + "\n" : "";
      EXPECT_EQ(r.err, path + ": " + c.status + "\n" + note);
      // Standard output stays empty for two reasons: the text went to the folder, or there was no
      // text. It is filled for a translated file in the plain run alone.
      EXPECT_EQ(r.out.empty(), toFolder || !Translates(c.kind));
      EXPECT_EQ(fs::exists(dir.path() + "/out/unit.bos"), toFolder && Translates(c.kind));
    }
  }
}

// A tree with names ending in .cob in several cases, other files, a folder
// named like a COB file, a linked folder, a linked file and one name in
// several subfolders: every COB file under it gives its text at the same
// place under the output folder, holding the text it gives alone.
TEST(CliBatch, FolderTreeIsMirrored) {
  ScratchDir dir;
  const std::string tree = dir.path() + "/tree";
  fs::create_directories(tree + "/sub/deeper");
  fs::create_directories(tree + "/sub.cob");
  fs::create_directories(dir.path() + "/elsewhere");
  // A capital letter sorts before the small ones in byte order, so B.COB comes ahead of a.cob in
  // the expected lines.
  Make(dir, "tree/B.COB", Kind::Err);
  Make(dir, "tree/a.cob", Kind::Clean, 1);
  Make(dir, "tree/c.Cob", Kind::Panel);
  // This file and the next two hold bytes that would translate, so the name is what must keep them
  // out. If xcob were taken, for example, it would add a status line and an output that the lists
  // below do not have.
  Make(dir, "tree/notes.txt", Kind::Clean, 2);
  Make(dir, "tree/d.cob.txt", Kind::Clean, 2);
  Make(dir, "tree/xcob", Kind::Clean, 2);
  // The folder sub.cob must be entered like any other folder, not opened as a COB file because of
  // its name.
  Make(dir, "tree/sub.cob/e.cOB", Kind::Clean, 3);
  Make(dir, "tree/sub/f.cob", Kind::Var);
  Make(dir, "tree/sub/a.cob", Kind::Clean, 5);
  Make(dir, "tree/sub/deeper/a.cob", Kind::Clean, 6);
  Make(dir, "tree/sub/deeper/g.COB", Kind::Clean, 0);
  // This file can be reached from the tree through the link alone. It has no line among the
  // expected ones, which shows that a linked folder met during the walk is not entered.
  Make(dir, "elsewhere/h.cob", Kind::Clean, 4);
  // A relative link target is resolved from the folder that holds the link, so "../elsewhere" seen
  // from tree/ is the elsewhere folder beside it.
  fs::create_directory_symlink("../elsewhere", tree + "/link");
  fs::create_symlink("a.cob", tree + "/alias.cob");  // a file of its own name, whose banner names the link

  // In sorted path order; a.cob given twice more is done once.
  const std::vector<std::string> expected = {
      tree + "/B.COB: ERREUR ERR",
      tree + "/a.cob: UNSCRIPT COMPLETED",
      tree + "/alias.cob: UNSCRIPT COMPLETED",
      tree + "/c.Cob: UNSCRIPT COMPLETED" + kPanelWarning,
      tree + "/c.Cob: " + kPanelNote,
      tree + "/sub.cob/e.cOB: UNSCRIPT COMPLETED",
      tree + "/sub/a.cob: UNSCRIPT COMPLETED",
      tree + "/sub/deeper/a.cob: UNSCRIPT COMPLETED",
      tree + "/sub/deeper/g.COB: UNSCRIPT COMPLETED",
      tree + "/sub/f.cob: ERREUR VAR",
      tree + "/a.cob: skipped: given more than once",
      tree + "/sub/../a.cob: skipped: the same file as " + tree + "/a.cob",
  };
  const std::string out = dir.path() + "/made/out";  // made with its parent
  // After the tree, a.cob comes once under the very path the walk gives it and once by way of
  // sub/.. . The two repeats get different messages: "given more than once" for the same spelling,
  // "the same file as" for another one.
  const CliRun r = RunQuorvelCli({"-j", "2", "--out-dir", out, tree, tree + "/a.cob", tree + "/sub/../a.cob"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The order is that of whole paths compared as bytes: "sub.cob/" comes before "sub/" because '.'
  // is 0x2E and '/' is 0x2F, and "sub/deeper/" comes before "sub/f.cob" because 'd' is less than
  // 'f'.
  EXPECT_EQ(LinesOf(r.err), expected) << r.err;
  const struct {
    const char* input;
    const char* output;
  } pairs[] = {{"B.COB", "B.bos"},
               {"a.cob", "a.bos"},
               {"alias.cob", "alias.bos"},
               {"c.Cob", "c.bos"},
               {"sub.cob/e.cOB", "sub.cob/e.bos"},
               {"sub/a.cob", "sub/a.bos"},
               {"sub/deeper/a.cob", "sub/deeper/a.bos"},
               {"sub/deeper/g.COB", "sub/deeper/g.bos"},
               {"sub/f.cob", "sub/f.bos"}};
  // Entries lists folders too, with a slash at the end. These three are the ones that must appear
  // in the output; a "link/" among them would mean that the linked folder had been followed.
  std::vector<std::string> entries = {"sub.cob/", "sub/", "sub/deeper/"};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.input);
    // The single run uses the same path as the walk, because the text begins with a banner that
    // names the input. alias.cob and a.cob hold the same bytes, yet their texts differ there.
    const std::string alone = Alone(tree + "/" + p.input).out;
    // Without this, two empty strings would compare equal below and a translation that gave
    // nothing would pass.
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(ReadFile(out + "/" + p.output), alone);
    entries.push_back(p.output);
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(Entries(out), entries);

  // A linked folder given by name is entered.
  const CliRun linked = RunQuorvelCli({"--out-dir", dir.path() + "/out2", tree + "/link"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  // The folder given is the root of the mirrored tree, so the text lands in out2/h.bos and not in
  // out2/link/h.bos, while the status line keeps the path through the link.
  EXPECT_EQ(linked.err, tree + "/link/h.cob: UNSCRIPT COMPLETED\n");
  EXPECT_EQ(ReadFile(dir.path() + "/out2/h.bos"), Alone(tree + "/link/h.cob").out);
}

// Inputs that still meet at one output: one file given again for the same
// output is done once; two files for one output, the later is reported and
// not done; one file for two outputs gives both. Nothing written is ever
// written over in the same run.
TEST(CliBatch, InputsMeetingAtOneOutput) {
  // One output name can be reached from different roots. m1/a/x.cob gives out/a/x.bos when m1 is
  // the argument, but out/x.bos when the file itself is, which is why the fourth case writes the
  // same input twice with no clash.
  const struct {
    const char* what;
    std::vector<std::string> args;  // after --out-dir out, in a folder holding m1/, m2/, m3/
    int status;
    std::string err;
    std::vector<std::string> written;  // output under out/ -> input whose text it holds, in pairs
  } cases[] = {
      {"two folders with the same inner names",
       {"m1", "m2"},
       1,
       "m1/a/x.cob: UNSCRIPT COMPLETED\nm1/y.cob: UNSCRIPT COMPLETED\n"
       "m2/a/x.cob: not translated: out/a/x.bos is already the output of m1/a/x.cob\n",
       {"a/x.bos", "m1/a/x.cob", "y.bos", "m1/y.cob"}},
      {"a file given twice",
       {"m1/y.cob", "m1/y.cob"},
       0,
       "m1/y.cob: UNSCRIPT COMPLETED\nm1/y.cob: skipped: given more than once\n",
       {"y.bos", "m1/y.cob"}},
      {"a folder and a file right in it",
       {"m1", "./m1/y.cob"},
       0,
       "m1/a/x.cob: UNSCRIPT COMPLETED\nm1/y.cob: UNSCRIPT COMPLETED\n./m1/y.cob: skipped: the same file as m1/y.cob\n",
       {"a/x.bos", "m1/a/x.cob", "y.bos", "m1/y.cob"}},
      {"a folder and a file deeper in it",
       {"m1/a/x.cob", "m1"},
       0,
       "m1/a/x.cob: UNSCRIPT COMPLETED\nm1/a/x.cob: UNSCRIPT COMPLETED\nm1/y.cob: UNSCRIPT COMPLETED\n",
       {"x.bos", "m1/a/x.cob", "a/x.bos", "m1/a/x.cob", "y.bos", "m1/y.cob"}},
      {"two files given directly with one name",
       {"m1/a/x.cob", "m2/a/x.cob"},
       1,
       "m1/a/x.cob: UNSCRIPT COMPLETED\nm2/a/x.cob: not translated: out/x.bos is already the output of m1/a/x.cob\n",
       {"x.bos", "m1/a/x.cob"}},
      {"what is no regular file in a folder is reported, not passed over",
       {"m3"},
       1,
       "m3/p.cob: refused: not a regular file but a FIFO\nm3/q.cob: UNSCRIPT COMPLETED\n",
       {"q.bos", "m3/q.cob"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // A new tree is made for each case, so what one case writes cannot decide the result of the
    // next.
    for (const char* folder : {"m1/a", "m2/a", "m3"}) fs::create_directories(dir.path() + "/" + folder);
    Make(dir, "m1/a/x.cob", Kind::Clean, 1);
    Make(dir, "m1/y.cob", Kind::Clean, 2);
    Make(dir, "m2/a/x.cob", Kind::Clean, 3);
    // The FIFO comes before q.cob in name order; the run has to report it and still go on to
    // translate q.cob.
    Make(dir, "m3/p.cob", Kind::Fifo);
    Make(dir, "m3/q.cob", Kind::Clean, 4);
    // The table's arguments and messages are relative, such as "m1/y.cob", and so are the paths
    // under "out" that are checked below; all of them depend on this being the current folder.
    InFolder here(dir.path());
    std::vector<std::string> args = {"--out-dir", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // With three workers the files may finish in another order, but the lines, the status and the
    // choice of which input gets a contested output must be the same as with one.
    for (const char* jobs : {"1", "3"}) {
      args.insert(args.begin(), {"-j", jobs});
      const CliRun r = RunQuorvelCli(args);
      // The two words put in front are taken out again, so that the next round starts from the
      // same list instead of passing -j twice.
      args.erase(args.begin(), args.begin() + 2);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err);
      std::vector<std::string> files;
      // The list is read two at a time: element i is the output's name under out/ and element i +
      // 1 the input whose text it must hold.
      for (size_t i = 0; i + 1 < c.written.size(); i += 2) {
        EXPECT_EQ(ReadFile("out/" + c.written[i]), Alone(c.written[i + 1]).out) << c.written[i];
        files.push_back(c.written[i]);
      }
      std::vector<std::string> entries = Entries("out");
      // The table names files only, so folder entries such as "a/" are dropped before the
      // comparison. An unexpected file would still show up here.
      entries.erase(
          std::remove_if(entries.begin(), entries.end(), [](const std::string& e) { return e.back() == '/'; }),
          entries.end());
      std::sort(files.begin(), files.end());
      EXPECT_EQ(entries, files);
      // The second round must start without an output folder; otherwise a file left by the first
      // could hide one that the second failed to write.
      fs::remove_all("out");
    }
  }
}

// Finding nothing to translate is a failure of the run, with status 1, and not a usage error,
// which would be 2. One line names the folders, joined by commas in the order given, so two empty
// folders do not give two messages.
TEST(CliBatch, FoldersWithoutCobFiles) {
  ScratchDir dir;
  fs::create_directories(dir.path() + "/none/sub");
  fs::create_directories(dir.path() + "/bare");
  // The three files hold the bytes of a good COB file, so nothing but their names can exclude
  // them: another extension, ".co" cut short, and "cob" without its dot.
  dir.Write("none/unit.bos", BytesOf(Kind::Clean, 1));
  dir.Write("none/sub/unit.co", BytesOf(Kind::Clean, 1));
  dir.Write("none/sub/unitcob", BytesOf(Kind::Clean, 1));
  const std::string none = dir.path() + "/none", bare = dir.path() + "/bare";
  const struct {
    std::vector<std::string> inputs;
    std::string err;
  } cases[] = {
      {{none}, "quorvel-cli: no file ending in .cob in " + none + "\n"},
      {{none, bare}, "quorvel-cli: no file ending in .cob in " + none + ", " + bare + "\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--out-dir", dir.path() + "/out"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Big files first, so that with several workers later files finish earlier;
// given out of name order, so that the lines follow the inputs, not a sort.
TEST(CliBatch, StatusLinesFollowTheInputsWhateverTheWorkers) {
  ScratchDir dir;
  const struct {
    const char* name;
    Kind kind;
  } files[] = {
      {"z_big.cob", Kind::Big},     {"y_big.cob", Kind::Big},         {"x_clean.cob", Kind::Clean},
      {"w_err.cob", Kind::Err},     {"v_refused.cob", Kind::Refused}, {"u_big.cob", Kind::Big},
      {"t_empty.cob", Kind::Empty}, {"s_var.cob", Kind::Var},         {"r_missing.cob", Kind::Missing},
      {"q_panel.cob", Kind::Panel}, {"p_clean.cob", Kind::Clean},     {"o_clean.cob", Kind::Clean},
      {"n_err.cob", Kind::Err},     {"m_clean.cob", Kind::Clean},     {"l_refused.cob", Kind::Refused},
      {"k_clean.cob", Kind::Clean}, {"j_panel.cob", Kind::Panel},     {"i_clean.cob", Kind::Clean},
  };
  std::vector<std::string> inputs;
  std::string expectedErr;
  std::vector<std::string> expectedOutputs;
  // The counter gives each file its own variant number, so that the files of one kind are not all
  // made alike and a text written under the wrong name can be noticed.
  int variant = 0;
  for (const auto& f : files) {
    inputs.push_back(Make(dir, f.name, f.kind, variant++));
    // The expected error text is built by joining what single runs print, in the order of the
    // inputs. This works because a status line does not depend on where the text goes or on the
    // other files in the batch.
    expectedErr += Alone(inputs.back()).err;  // the line it gives alone
    if (Translates(f.kind)) expectedOutputs.push_back(fs::path(f.name).stem().string() + ".bos");
  }
  std::sort(expectedOutputs.begin(), expectedOutputs.end());

  // One worker gives the plain order to compare with, 18 is one for each input, and 1024 is the
  // highest number that -j takes, far more than there are files to share out.
  for (const char* jobs : {"1", "2", "4", "18", "1024"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    // Each number of workers gets an output folder of its own, such as out4 for -j 4; in a shared
    // one, texts from an earlier round would satisfy the checks of a later one.
    const std::string out = dir.path() + "/out" + jobs;
    std::vector<std::string> args = {"-j", jobs, "--out-dir", out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliRun r = RunQuorvelCli(args);
    // The refused, empty and missing files among the inputs make the run fail as a whole, although
    // the other files are translated.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expectedErr);
    EXPECT_EQ(Entries(out), expectedOutputs);
    // inputs and files run in parallel: position i in both is the same file, once as a path and
    // once with its kind.
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (!Translates(files[i].kind)) continue;
      EXPECT_EQ(ReadFile(out + "/" + fs::path(files[i].name).stem().string() + ".bos"), Alone(inputs[i]).out)
          << files[i].name;
    }
  }
}

TEST(CliBatch, QuietDropsTheCleanLines) {
  ScratchDir dir;
  const struct {
    const char* name;
    Kind kind;
  } files[] = {{"clean.cob", Kind::Clean}, {"err.cob", Kind::Err},         {"var.cob", Kind::Var},
               {"panel.cob", Kind::Panel}, {"refused.cob", Kind::Refused}, {"missing.cob", Kind::Missing}};
  // One file of each outcome is enough here, since what matters is which kinds of line -q removes.
  std::vector<std::string> inputs;
  for (const auto& f : files) inputs.push_back(Make(dir, f.name, f.kind, 3));

  const struct {
    bool literal;
    std::vector<std::string> kept;  // inputs whose line stays under -q
  } cases[] = {
      {false, {"err.cob", "var.cob", "panel.cob", "refused.cob", "missing.cob"}},
      // Without the post-processing no status is final: only the panel and failures count.
      {true, {"panel.cob", "refused.cob", "missing.cob"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal ? "--literal" : "post-processed");
    for (const char* jobs : {"1", "3"}) {
      std::vector<std::string> args = {"-j", jobs, "--out-dir", dir.path() + "/out"};
      if (c.literal) args.push_back("--literal");
      args.insert(args.end(), inputs.begin(), inputs.end());
      // The loud run comes first and serves as the model: the quiet one must print a subset of its
      // lines, unchanged and in the same order.
      const CliRun loud = RunQuorvelCli(args);
      // Apart from -q the arguments are the same, the output folder included, so the quiet run
      // writes over the texts of the loud one. That is allowed between runs; the rule against
      // writing over an output holds within a single run.
      args.insert(args.begin(), "-q");
      const CliRun quiet = RunQuorvelCli(args);
      std::string expected;
      for (const std::string& line : LinesOf(loud.err)) {
        // The part before the first ": " is the path as given, and its last component is looked up
        // in the table: a line ending in "/err.cob: ERREUR ERR" gives "err.cob". The panel's
        // second line starts with the same path, so it is kept or dropped with the first.
        const std::string name = fs::path(line.substr(0, line.find(": "))).filename().string();
        if (std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end()) expected += line + "\n";
      }
      // The panel's file has a second line, which -q keeps too.
      EXPECT_EQ(LinesOf(loud.err).size(), inputs.size() + 1) << loud.err;
      // This counts the filtered lines, so that a filter that matched nothing cannot agree with a
      // quiet run that printed nothing. It must leave 5 + 1 = 6 lines after the post-processing
      // and 3 + 1 = 4 with --literal.
      EXPECT_EQ(LinesOf(expected).size(), c.kept.size() + 1) << loud.err;
      EXPECT_EQ(quiet.err, expected);
      // Hiding lines does not change the result: the refused and the missing file fail the run
      // with or without -q.
      EXPECT_EQ(quiet.status, 1);
      EXPECT_EQ(loud.status, 1);
    }
  }

  // One clean file, alone and quiet: the text and nothing else.
  const CliRun single = RunQuorvelCli({"-q", inputs[0]});
  EXPECT_EQ(single.status, 0);
  EXPECT_EQ(single.err, "");
  // -q concerns the status lines alone; the text that a single run sends to standard output is
  // left whole.
  EXPECT_EQ(single.out, Alone(inputs[0]).out);
}

// A single failed file is enough for status 1, whether it comes first, in the middle or last, and
// it must not stop the files around it from being written.
TEST(CliBatch, ExitStatusOfMixesAndTheGoodFilesStillWritten) {
  const struct {
    std::vector<Kind> kinds;
    int status;
  } cases[] = {
      {{Kind::Clean, Kind::Clean}, 0},
      {{Kind::Err, Kind::Var, Kind::Panel}, 0},  // warnings, not failures
      {{Kind::Clean, Kind::Refused}, 1},
      {{Kind::Empty, Kind::Clean}, 1},
      {{Kind::Clean, Kind::Missing, Kind::Err}, 1},
      {{Kind::Refused}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case of " << c.kinds.size() << " files, status " << c.status << ", first kind "
                                    << static_cast<int>(c.kinds[0]));
    ScratchDir dir;
    std::vector<std::string> args = {"--out-dir", dir.path() + "/out"};
    // Names are numbered by position, f0.cob, f1.cob and so on, so that a kind that occurs twice
    // in one case still gives separate files and outputs.
    for (size_t i = 0; i < c.kinds.size(); ++i)
      args.push_back(Make(dir, "f" + std::to_string(i) + ".cob", c.kinds[i], static_cast<int>(i) + 1));
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // One line a file, and one more after the panel's.
    const auto panels = static_cast<size_t>(std::count(c.kinds.begin(), c.kinds.end(), Kind::Panel));
    EXPECT_EQ(LinesOf(r.err).size(), c.kinds.size() + panels) << r.err;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      const std::string output = dir.path() + "/out/f" + std::to_string(i) + ".bos";
      if (Translates(c.kinds[i])) {
        // args starts with --out-dir and its value, so input i stands at position i + 2.
        EXPECT_EQ(ReadFile(output), Alone(args[i + 2]).out) << output;
      } else {
        // A failed input must not leave even an empty file under its output name.
        EXPECT_FALSE(fs::exists(output)) << output;
      }
    }
  }
}

// Output names: the base name with its last extension replaced.
TEST(CliBatch, OutputNames) {
  ScratchDir dir;
  // Just the last extension goes: "tank.v2.cob" keeps ".v2" and becomes "tank.v2.bos". A name
  // without an extension has ".bos" added, and the extension need not be .cob for a file that is
  // given by name.
  const struct {
    const char* input;
    const char* output;
  } cases[] = {{"unit.cob", "unit.bos"}, {"UNIT2.COB", "UNIT2.bos"},   {"tank.v2.cob", "tank.v2.bos"},
               {"plain", "plain.bos"},   {"script.txt", "script.bos"}, {".hidden.cob", ".hidden.bos"}};
  std::vector<std::string> args = {"--out-dir", dir.path() + "/out"};
  std::vector<std::string> expected;
  int variant = 1;
  for (const auto& c : cases) {
    args.push_back(Make(dir, c.input, Kind::Clean, variant++));
    expected.push_back(c.output);
  }
  const CliRun r = RunQuorvelCli(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The table is in argument order, while the folder's listing is compared in sorted order;
  // ".hidden.bos" moves from last to first.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.path() + "/out"), expected);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ReadFile(dir.path() + "/out/" + cases[i].output), Alone(args[i + 2]).out) << cases[i].input;
}

// Names as long as a name may be: the temporary file beside the target must
// not need a longer one.
TEST(CliBatch, LongestTargetNames) {
  ScratchDir dir;
  const std::string stem(251, 'u');  // NAME.cob and NAME.bos are 255 bytes
  const std::string a = Make(dir, stem + ".cob", Kind::Clean, 1);
  const std::string text = Alone(a).out;
  const CliRun toFolder = RunQuorvelCli({"--out-dir", dir.path() + "/out", a});
  EXPECT_EQ(toFolder.status, 0) << toFolder.err;
  EXPECT_EQ(ReadFile(dir.path() + "/out/" + stem + ".bos"), text);
  // The target is the one entry left, so the temporary file is gone after a write that succeeded.
  EXPECT_EQ(Entries(dir.path() + "/out"), (std::vector<std::string>{stem + ".bos"}));
  // With -o the name is used exactly as given: nothing is added to these 255 bytes, and even one
  // byte more would be too long for a file name on the usual Linux file systems.
  const std::string named = dir.path() + "/" + std::string(255, 'n');
  const CliRun toFile = RunQuorvelCli({"-o", named, a});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(ReadFile(named), text);
}

// Never over an input; of two inputs with one output name the later is left out.
TEST(CliBatch, OutputsThatWouldReplaceAnInputOrAnotherOutput) {
  // Inputs are protected wherever they stand in the list. In the fifth case two/unit.bos is given
  // last, yet it already blocks the output of the first argument, so the full set of inputs has to
  // be known before anything is written.
  const struct {
    const char* what;
    std::vector<std::string> args;  // run in the scratch folder, which holds a.cob, a.txt, u.bos, one/, two/
    std::string err;
    std::vector<std::string> written;  // output -> input whose text it holds, in pairs
  } cases[] = {
      {"-o names the input", {"-o", "a.cob", "a.cob"}, "a.cob: not translated: a.cob is an input file\n", {}},
      {"-o names the input another way",
       {"-o", "one/../a.cob", "a.cob"},
       "a.cob: not translated: one/../a.cob is an input file\n",
       {}},
      {"-o names a link to the input",
       {"-o", "link.bos", "a.cob"},
       "a.cob: not translated: link.bos is an input file\n",
       {}},
      {"the output name of an input in the output folder",
       {"--out-dir", ".", "u.bos"},
       "u.bos: not translated: ./u.bos is an input file\n",
       {}},
      {"an output that is a later input",
       {"--out-dir", "two", "two/unit.cob", "one/unit.cob", "two/unit.bos"},
       "two/unit.cob: not translated: two/unit.bos is an input file\n"
       "one/unit.cob: not translated: two/unit.bos is an input file\n"
       "two/unit.bos: not translated: two/unit.bos is an input file\n",
       {}},
      {"two inputs, one output name",
       {"--out-dir", "out", "one/unit.cob", "two/unit.cob", "one/UNIT.cob"},
       "one/unit.cob: UNSCRIPT COMPLETED\n"
       "two/unit.cob: not translated: out/unit.bos is already the output of one/unit.cob\n"
       "one/UNIT.cob: UNSCRIPT COMPLETED\n",
       {"out/unit.bos", "one/unit.cob", "out/UNIT.bos", "one/UNIT.cob"}},
      {"the same base name with another extension",
       {"--out-dir", "out", "a.cob", "a.txt"},
       "a.cob: UNSCRIPT COMPLETED\na.txt: not translated: out/a.bos is already the output of a.cob\n",
       {"out/a.bos", "a.cob"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directories(dir.path() + "/one");
    fs::create_directories(dir.path() + "/two");
    // The bytes are kept beside the names so that the files can be compared with them after the
    // run, the ones the case did not name included.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
        {"a.cob", BytesOf(Kind::Clean, 1)},        {"a.txt", BytesOf(Kind::Clean, 2)},
        {"u.bos", BytesOf(Kind::Clean, 3)},        {"one/unit.cob", BytesOf(Kind::Clean, 4)},
        {"one/UNIT.cob", BytesOf(Kind::Clean, 5)}, {"two/unit.cob", BytesOf(Kind::Clean, 6)},
        {"two/unit.bos", BytesOf(Kind::Clean, 7)}};
    for (const auto& [name, bytes] : inputs) dir.Write(name, bytes);
    // The link's target is relative to the scratch folder, so link.bos and a.cob are one file
    // under two names. Comparing paths as text would not show that -o link.bos reaches the input.
    fs::create_symlink("a.cob", dir.path() + "/link.bos");
    // The messages repeat the paths as they were given, such as "one/../a.cob", so the run has to
    // start from the folder where those relative names exist.
    InFolder here(dir.path());
    const CliRun r = RunQuorvelCli(c.args);
    // Every case leaves at least one input untranslated, so the status is 1 even where other texts
    // were written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    for (const auto& [name, bytes] : inputs)
      EXPECT_EQ(ReadFile(name), std::string(bytes.begin(), bytes.end())) << name << " changed";
    // Moving a new file onto link.bos would leave a.cob intact but turn the link into a plain
    // file; comparing contents alone would miss that.
    EXPECT_TRUE(fs::is_symlink("link.bos"));
    for (size_t i = 0; i + 1 < c.written.size(); i += 2)
      EXPECT_EQ(ReadFile(c.written[i]), Alone(c.written[i + 1]).out) << c.written[i];
    if (fs::exists("out")) {
      // Two list elements describe one output, so four elements mean two files. out/unit.bos and
      // out/UNIT.bos count as two, which needs a file system that tells capitals from small
      // letters.
      EXPECT_EQ(Entries("out").size(), c.written.size() / 2);
    }
  }
}

// A write that fails leaves the target as it was and no temporary file; the
// other files are still written.
TEST(CliBatch, WriteFailures) {
  {
    SCOPED_TRACE("the target is a folder");
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1), b = Make(dir, "b.cob", Kind::Clean, 2);
    const std::string out = dir.path() + "/out";
    // The output name of a.cob is already taken by a folder, and the file put in it shows
    // afterwards whether the folder was touched.
    fs::create_directories(out + "/a.bos");
    dir.Write("out/a.bos/keep", std::string("kept"));
    // The second file goes to another worker, so the failure of the first may come while it is
    // still being translated.
    const CliRun r = RunQuorvelCli({"-j", "2", "--out-dir", out, a, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, a + ": cannot write " + out + "/a.bos: Is a directory\n" + b + ": UNSCRIPT COMPLETED\n");
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"a.bos/", "a.bos/keep", "b.bos"}));
    EXPECT_EQ(ReadFile(out + "/b.bos"), Alone(b).out);
  }
  {
    SCOPED_TRACE("-o into a folder behind a file");
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
    dir.Write("file", std::string("x"));
    // "file" is an ordinary file used as if it were a folder in the path, so the system refuses
    // the path with "Not a directory" before anything can be made there.
    const CliRun r = RunQuorvelCli({"-o", dir.path() + "/file/a.bos", a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, a + ": cannot write " + dir.path() + "/file/a.bos: Not a directory\n");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.cob", "file"}));
  }
  {
    SCOPED_TRACE("a file where the output folder should be");
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
    const std::string out = dir.Write("out", std::string("a file"));
    const CliRun r = RunQuorvelCli({"--out-dir", out, a});
    EXPECT_EQ(r.status, 1);
    // Searching backwards from position 0 can match at the start only, so this asks whether the
    // message begins this way. The system's own reason, which follows, is left open.
    EXPECT_EQ(r.err.rfind("quorvel-cli: cannot make the folder " + out + ": ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFile(out), "a file");
  }
  {
    SCOPED_TRACE("the file size limit stops the text part way");
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 0);
    const std::string target = dir.Write("a.bos", std::string("the old text\r\n"));
    // The old text is read back before the run, so that the last comparison is between two
    // readings of the same file.
    const std::string before = ReadFile(target);
    // The limit set below is 600 bytes. A text shorter than that would be written whole and the
    // failure would not take place, so the length is made sure of first.
    ASSERT_GT(Alone(a).out.size(), 1000u);
    CliRun r{};
    {
      struct rlimit old {};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      struct rlimit low = old;
      // Just the soft limit is lowered. The hard limit stays where it was, so the process may
      // raise the soft one again afterwards without any privilege.
      low.rlim_cur = 600;
      // Crossing the limit sends SIGXFSZ, whose default action ends the process. With the signal
      // ignored, the write fails with EFBIG instead, which is the "File too large" expected in the
      // message.
      void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
      // The result is stored in a variable outside the block, so that the checks run once the
      // limit and the signal's handler are back as they were.
      r = RunQuorvelCli({"-o", target, a});
      ::setrlimit(RLIMIT_FSIZE, &old);
      ::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, a + ": cannot write " + target + ": File too large\n");
    // The failure comes after some of the new text could have been written, so an unchanged target
    // shows that the text was not being written straight over the old one.
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.bos", "a.cob"}));
  }
  {
    SCOPED_TRACE("standard output that takes nothing");
    // Both ways a stream hands text to its buffer are closed: overflow reports end of file and
    // xsputn takes 0 characters. The first attempt to write therefore puts the stream into a
    // failed state, as a full or closed output would.
    struct Refusing : std::streambuf {
      int_type overflow(int_type) override { return traits_type::eof(); }
      std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } refusing;
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
    std::ostream out(&refusing);
    std::ostringstream err;
    // This form of the call takes the two streams from the test, which lets a stream that refuses
    // text stand in for standard output.
    EXPECT_EQ(RunQuorvelCliOn({a}, out, err), 1);
    // The error replaces the status line: the file was translated, but "UNSCRIPT COMPLETED" must
    // not be printed for a text that did not get out.
    EXPECT_EQ(err.str(), a + ": cannot write the text to standard output\n");
  }
}

// Folders that cannot be written or read, as an ordinary user meets them.
TEST(CliBatch, PermissionsOfFolders) {
  {
    // A file already there is written in place; a new one cannot be made.
    SCOPED_TRACE("an output folder that cannot be written");
    ScratchDir dir;
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1), b = Make(dir, "b.cob", Kind::Clean, 2);
    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    dir.Write("out/a.bos", std::string("old"));
    // Read and execute allow listing the folder and opening what is in it, but without write
    // permission no entry can be added, removed or renamed. That rules out a temporary file beside
    // the target.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    CliRun r{};
    {
      // Root passes over permission bits, so the run is made without that power; otherwise b.bos
      // would be written and the test would fail for root. The object lives in this inner block so
      // that it covers the run alone.
      const WithoutCapabilities ordinary = AsOrdinaryUser();
      r = RunQuorvelCli({"--out-dir", out, a, b});
    }
    // The permissions are given back before the checks, so that a check that fails does not leave
    // a folder behind that cannot be cleared away.
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, a + ": UNSCRIPT COMPLETED\n" + b + ": cannot write " + out + "/b.bos: Permission denied\n");
    EXPECT_EQ(ReadFile(out + "/a.bos"), Alone(a).out);
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"a.bos"}));
  }
  {
    SCOPED_TRACE("a subfolder that cannot be read");
    ScratchDir dir;
    fs::create_directories(dir.path() + "/tree/locked");
    // z.cob translates with a warning, which does not count as a failure, so the status 1 expected
    // below can come from the locked folder alone.
    const std::string a = Make(dir, "tree/a.cob", Kind::Clean, 1), z = Make(dir, "tree/z.cob", Kind::Err);
    // The file has to be made before the folder is locked. Its name must not turn up in the
    // messages, since nobody could have listed it.
    Make(dir, "tree/locked/hidden.cob", Kind::Clean, 2);
    fs::permissions(dir.path() + "/tree/locked", fs::perms::none);
    CliRun r{};
    {
      const WithoutCapabilities ordinary = AsOrdinaryUser();
      r = RunQuorvelCli({"-j", "2", "--out-dir", dir.path() + "/out", dir.path() + "/tree"});
    }
    fs::permissions(dir.path() + "/tree/locked", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = LinesOf(r.err);
    // The lines are sorted before the comparison, which leaves open whether the folder's message
    // comes before, between or after those of the files.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{a + ": UNSCRIPT COMPLETED",
                                               dir.path() + "/tree/locked: cannot read the folder: Permission denied",
                                               z + ": ERREUR ERR"}));
    // There is no "locked/" in the output: a folder that could not be read is not mirrored as an
    // empty one.
    EXPECT_EQ(Entries(dir.path() + "/out"), (std::vector<std::string>{"a.bos", "z.bos"}));
  }
}

// The set-id bits too. Writing into a file drops them unless the writer may
// keep them (root may); so that this shows as root too, the run goes without
// that privilege, as an ordinary owner of the target would.
TEST(CliBatch, AnExistingTargetKeepsItsMode) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  const std::string text = Alone(a).out;
  // 0444 has no write bit, so even the owner cannot open such a file for writing, and still the
  // run must succeed and leave the mode at 0444. The last two carry the set-group-ID and the
  // set-user-ID bit.
  for (const mode_t mode : {0600, 0640, 0755, 0444, 02750, 04755}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    for (bool outDir : {false, true}) {
      // With --out-dir the target's name follows from the input, so it has to be a.bos for a.cob;
      // with -o it can be any name.
      const std::string target = dir.Write(outDir ? "a.bos" : "named.bos", std::string("old"));
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      // The system may drop a set-id bit without reporting an error, for instance set-group-ID for
      // a group the caller is not in. Checking here keeps that from looking like a fault of the
      // program.
      ASSERT_EQ(ModeOf(target), mode);
      CliRun r{};
      {
        const WithoutCapabilities ordinary = AsOrdinaryUser();
        r = outDir ? RunQuorvelCli({"--out-dir", dir.path(), a}) : RunQuorvelCli({"-o", target, a});
      }
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(target), text);
      EXPECT_EQ(ModeOf(target), mode) << "mode " << std::oct << ModeOf(target);
      // The next mode starts from a newly made file; after the 0444 round an ordinary user could
      // not write the old text into the one left behind.
      fs::remove(target);
    }
  }
  // A new target gets the usual mode less the umask.
  const mode_t umask = ::umask(022);
  ::umask(umask);
  const CliRun r = RunQuorvelCli({"-o", dir.path() + "/new.bos", a});
  EXPECT_EQ(r.status, 0) << r.err;
  // With the common umask of 022 this is 0666 less 022, that is 0644. The mask is taken from the
  // process because it differs between machines.
  EXPECT_EQ(ModeOf(dir.path() + "/new.bos"), 0666 & ~umask);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.cob", "new.bos"}));
}

// A usage error is one line saying what is wrong and a pointer to the help;
// nothing is read, made or written.
TEST(CliBatch, UsageErrors) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1), b = Make(dir, "b.cob", Kind::Clean, 2);
  const std::string out = dir.path() + "/out";
  // An argument after an option that needs a value is taken as that value even if it starts with a
  // dash: "-j", "-1" complains about the number -1 and not about an unknown option. Short options
  // are not run together, so "-qv" is unknown as a whole.
  const struct {
    std::vector<std::string> args;
    // The reason quotes the option in the spelling used. -o and --output are one option, so giving
    // both counts as giving it twice, and the message names the second spelling.
    std::string reason;
  } cases[] = {
      {{}, "no COB file given"},
      {{"-q"}, "no COB file given"},
      {{"--out-dir", out}, "no COB file given"},
      {{"-o", out + "/x.bos", "--out-dir", out, a}, "-o and --out-dir cannot be given together"},
      {{"--out-dir", out, "-o", out + "/x.bos", a}, "-o and --out-dir cannot be given together"},
      {{a, b}, "several COB files need --out-dir DIR for their texts"},
      {{"-o", out + "/x.bos", a, b}, "several COB files need --out-dir DIR for their texts"},
      {{dir.path()}, "'" + dir.path() + "' is a folder: give --out-dir DIR for the texts"},
      {{"-o", out + "/x.bos", dir.path()}, "'" + dir.path() + "' is a folder: give --out-dir DIR for the texts"},
      {{"--info", "--out-dir", out, a}, "--info prints the panel only; it takes no -o, --out-dir or --literal"},
      {{"--info", "--literal", a}, "--info prints the panel only; it takes no -o, --out-dir or --literal"},
      {{"--info", a, b}, "--info takes one COB file"},
      {{"-j", "0", "--out-dir", out, a}, "option '-j' needs a number of files from 1 to 1024, not '0'"},
      {{"-j", "1025", "--out-dir", out, a}, "option '-j' needs a number of files from 1 to 1024, not '1025'"},
      {{"-j", "-1", "--out-dir", out, a}, "option '-j' needs a number of files from 1 to 1024, not '-1'"},
      {{"--jobs", "two", "--out-dir", out, a}, "option '--jobs' needs a number of files from 1 to 1024, not 'two'"},
      {{"-j4x", "--out-dir", out, a}, "option '-j' needs a number of files from 1 to 1024, not '4x'"},
      {{"--jobs=", "--out-dir", out, a}, "option '--jobs' needs a value"},
      {{"--out-dir", out, a, "-j"}, "option '-j' needs a value"},
      {{a, "--out-dir"}, "option '--out-dir' needs a value"},
      {{"--out-dir=", a}, "option '--out-dir' needs a value"},
      {{"--output=", a}, "option '--output' needs a value"},
      {{"-o", "", a}, "option '-o' needs a value"},
      {{"-o", out + "/x.bos", "--output", out + "/y.bos", a}, "option '--output' is given twice"},
      {{"--out-dir", out, "--out-dir", out, a}, "option '--out-dir' is given twice"},
      {{"--quiet=yes", a}, "option '--quiet' takes no value"},
      {{"-qv", a}, "unknown option '-qv'"},
      // A slip of a letter or two names the option meant; a long one with
      // one dash counts as that option; what is far from every one names none.
      {{"--outdir", out, a}, "unknown option '--outdir'; did you mean --out-dir?"},
      {{"--jobsx=2", "--out-dir", out, a}, "unknown option '--jobsx=2'; did you mean --jobs?"},
      {{"--strucutred", a}, "unknown option '--strucutred'; did you mean --structured?"},
      {{"-compile", a}, "unknown option '-compile'; did you mean --compile?"},
      {{"--ifno", a}, "unknown option '--ifno'; did you mean --info?"},
      {{"-x", a}, "unknown option '-x'"},
      {{"--outputfolder", a}, "unknown option '--outputfolder'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--version", "-j", "0"}, "option '-j' needs a number of files from 1 to 1024, not '0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The run is made as if on a terminal, where a batch would add its progress and summary lines;
    // a usage error must show none of these.
    const CliRun r = RunQuorvelCli(c.args, true);
    // Status 2 sets bad usage apart from 1, which means that the arguments were understood but
    // some file or folder failed.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvel-cli: " + c.reason + "\ntry quorvel-cli --help\n");
    EXPECT_FALSE(fs::exists(out)) << "nothing is made on bad usage";
  }
}

// The spellings of each option, and a file name after "--" that looks like one.
TEST(CliBatch, OptionSpellings) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  // The path returned starts with the scratch folder, so it does not itself begin with a dash; the
  // relative run at the end is the one that does.
  const std::string dash = Make(dir, "-dash.cob", Kind::Clean, 2);
  const std::string text = Alone(a).out;
  const std::string o = dir.path() + "/o.bos", d = dir.path() + "/d";
  // An option may come after the file, and its value may follow as the next argument, directly
  // after the short letter or after "=" in the long form. -j may be repeated, unlike -o and
  // --out-dir, which are refused the second time.
  const struct {
    std::vector<std::string> args;
    std::string output;  // where the text goes; "" standard output
  } cases[] = {
      {{"-o", o, a}, o},
      {{"-o" + o, a}, o},
      {{"--output", o, a}, o},
      {{"--output=" + o, a}, o},
      {{a, "-o", o}, o},
      {{"--out-dir", d, a}, d + "/a.bos"},
      {{"--out-dir=" + d, a}, d + "/a.bos"},
      {{"-j", "3", "--out-dir", d, a}, d + "/a.bos"},
      {{"-j3", "--out-dir", d, a}, d + "/a.bos"},
      {{"--jobs", "1", "--out-dir", d, a}, d + "/a.bos"},
      {{"--jobs=1024", "--out-dir", d, a}, d + "/a.bos"},
      {{"-j", "2", "-j", "1", a}, ""},
      {{"--quiet", a}, ""},
      {{"--", a}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.output.empty()) {
      EXPECT_EQ(r.out, text);
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(ReadFile(c.output), text);
      // Several cases share one output path, so the text is removed after each; otherwise a
      // spelling that wrote nothing could pass on the text of the one before.
      fs::remove_all(c.output);
    }
  }
  const CliRun r = RunQuorvelCli({"--", dash});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Alone(dash).out);
  // From inside the folder the name is just "-dash.cob", which would be read as an option if "--"
  // did not stand before it.
  InFolder here(dir.path());
  const CliRun relative = RunQuorvelCli({"--out-dir", "d", "--", "-dash.cob"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(relative.err, "-dash.cob: UNSCRIPT COMPLETED\n");
  EXPECT_EQ(ReadFile("d/-dash.bos"), Alone(dash).out);
}

TEST(CliBatch, Version) {
  // The second list would be a usage error without --version, since two files need --out-dir. The
  // version is printed all the same, and with nothing on standard error there is no complaint
  // about either file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "a.cob", "b.cob"}}) {
    const CliRun r = RunQuorvelCli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quorvel-cli 3.1\n");
    EXPECT_EQ(r.err, "");
  }
}

// The progress line is drawn only on a terminal and for more than one file;
// taken out, what remains is what a run without it prints.
TEST(CliBatch, ProgressLine) {
  ScratchDir dir;
  std::vector<std::string> inputs;
  for (int i = 0; i < 5; ++i) inputs.push_back(Make(dir, "f" + std::to_string(i) + ".cob", Kind::Clean, i + 1));
  // The refused file is last, so it belongs to every selection made below, and the single-file
  // cases consist of it alone.
  inputs.push_back(Make(dir, "r.cob", Kind::Refused));
  const struct {
    size_t files;
    bool terminal;
    bool quiet;
    const char* jobs;
  } cases[] = {
      {6, true, false, "1"}, {6, true, false, "3"},  {6, true, true, "1"},  {6, true, true, "4"},
      {2, true, false, "2"}, {6, false, false, "3"}, {1, true, false, "1"}, {1, false, false, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, terminal " << c.terminal << ", quiet " << c.quiet << ", -j "
                                    << c.jobs);
    std::vector<std::string> args = {"-j", c.jobs, "--out-dir", dir.path() + "/out"};
    if (c.quiet) args.push_back("-q");
    // The last c.files inputs are taken: 2 gives f4.cob and r.cob, 1 gives r.cob. The cast makes
    // the number signed for the step back from the end.
    args.insert(args.end(), inputs.end() - static_cast<long>(c.files), inputs.end());
    // The run without a terminal is the measure: the one with it may add drawings and a summary,
    // but has to agree in everything else.
    const CliRun plain = RunQuorvelCli(args, false);
    const CliRun r = RunQuorvelCli(args, c.terminal);
    EXPECT_EQ(r.status, plain.status);
    std::string err = r.err;
    if (c.terminal) {  // the summary line, whose figures are checked by TerminalSummary
      // The summary carries the program's name and the status lines carry the file's, so the last
      // place where that name occurs is the start of the summary. It must run to the very end,
      // with a single newline as its last character.
      const size_t at = err.rfind("quorvel-cli: ");
      ASSERT_NE(at, std::string::npos) << r.err;
      EXPECT_EQ(err.find('\n', at), err.size() - 1) << r.err;
      err.erase(at);
    }
    // The progress line needs more than one file, while the summary does not: one file sent to
    // --out-dir on a terminal still ends with a summary, which was cut off above.
    const bool drawn = c.terminal && c.files > 1;
    if (!drawn) {
      EXPECT_EQ(err, plain.err);
      // Carriage return and escape are what the drawing is made of; neither may get into output
      // that is sent to a file or a pipe.
      EXPECT_EQ(err.find_first_of("\r\x1b"), std::string::npos);
      continue;
    }
    // The carriage return goes back to the first column and the escape sequence erases from there
    // to the end of the line, so a shorter text leaves nothing of a longer one behind.
    const std::string clear = "\r\x1b[K";
    const std::regex progress("\r\x1b\\[K([0-9]+) of " + std::to_string(c.files) + " files translated");
    std::vector<size_t> counts;
    for (std::sregex_iterator it(err.begin(), err.end(), progress), end; it != end; ++it)
      counts.push_back(std::stoul((*it)[1].str()));
    ASSERT_FALSE(counts.empty()) << testing::PrintToString(err);
    // Workers finish in any order, but the number shown must not go down. Equal neighbours are
    // accepted, so the same count may be drawn again after a status line.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(err);
    // The count is of files finished, not of files that succeeded: r.cob is refused, and the last
    // drawing still says "6 of 6" when all six inputs are used.
    EXPECT_EQ(counts.back(), c.files);
    // Without the progress drawings: every status line starts by clearing
    // the progress line, and one more clearing ends the run.
    const std::string lines = std::regex_replace(err, progress, "");
    // The subtraction on the next line is unsigned and would wrap round to a huge position if the
    // text were shorter than the clearing.
    ASSERT_GE(lines.size(), clear.size());
    EXPECT_EQ(lines.substr(lines.size() - clear.size()), clear) << "cleared at the end";
    std::string rest;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      // The final clearing has no newline after it, so getline reaches the end of the text while
      // reading it; it is not a status line and must not be compared as one.
      if (in.eof()) break;  // what follows the last status line
      EXPECT_EQ(line.rfind(clear, 0), 0u) << testing::PrintToString(line);
      // All the clearings in the line are removed, because more than one may stand there once the
      // drawings between them have been taken out.
      for (size_t at; (at = line.find(clear)) != std::string::npos;) line.erase(at, clear.size());
      rest += line + "\n";
    }
    EXPECT_EQ(rest, plain.err);
  }
}

// A batch on a terminal ends with what became of its files; a repeated
// input is no file of its own. Without a terminal, or for the one-file
// forms, there is no summary.
TEST(CliBatch, TerminalSummary) {
  ScratchDir dir;
  const std::string clean1 = Make(dir, "clean1.cob", Kind::Clean, 1), clean2 = Make(dir, "clean2.cob", Kind::Clean, 2);
  const std::string err = Make(dir, "err.cob", Kind::Err), panel = Make(dir, "panel.cob", Kind::Panel);
  const std::string refused = Make(dir, "refused.cob", Kind::Refused),
                    missing = Make(dir, "missing.cob", Kind::Missing);
  const std::string out = dir.path() + "/out";
  // Traced for the first case: clean1, err, panel and clean2 are translated, which makes 4; err
  // and panel count as warnings; refused and missing fail. With --literal the err file brings no
  // warning, so clean1, err and panel give 3 with 1. clean1 given twice counts as one file.
  const struct {
    std::vector<std::string> args;
    bool terminal;
    const char* summary;  // "" none
  } cases[] = {
      {{"--out-dir", out, clean1, err, refused, panel, missing, clean2},
       true,
       "quorvel-cli: 4 files translated (2 with warnings), 2 failed\n"},
      {{"-j", "3", "-q", "--out-dir", out, clean1, err, refused, panel, missing, clean2},
       true,
       "quorvel-cli: 4 files translated (2 with warnings), 2 failed\n"},
      {{"--literal", "--out-dir", out, clean1, err, panel},
       true,
       "quorvel-cli: 3 files translated (1 with warnings), 0 failed\n"},
      {{"--out-dir", out, clean1, clean1}, true, "quorvel-cli: 1 file translated (0 with warnings), 0 failed\n"},
      {{"--out-dir", out, refused}, true, "quorvel-cli: 0 files translated (0 with warnings), 1 failed\n"},
      {{"--out-dir", out, clean1, err}, false, ""},
      {{clean1}, true, ""},
      {{"-o", out + "/x.bos", err}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args, c.terminal);
    // The second run repeats the arguments on the same folder, so it replaces the texts of the
    // first and must come to the same status.
    const CliRun plain = RunQuorvelCli(c.args, false);
    EXPECT_EQ(r.status, plain.status);
    if (*c.summary) {
      // After the last status line and the clearing of the progress line.
      EXPECT_EQ(r.err.substr(r.err.rfind("quorvel-cli: ")), c.summary) << testing::PrintToString(r.err);
      // The optional group lets one pattern remove both the progress drawings and the bare
      // clearings. What is left in front of the summary must be the plain run's lines, byte for
      // byte.
      EXPECT_EQ(std::regex_replace(r.err.substr(0, r.err.rfind("quorvel-cli: ")),
                                   std::regex("\r\x1b\\[K([0-9]+ of [0-9]+ files translated)?"), ""),
                plain.err);
    } else {
      // The program's name starts no status line here, so its absence shows that the summary is
      // missing, even for the one-file forms that did run on a terminal.
      EXPECT_EQ(r.err.find("quorvel-cli: "), std::string::npos) << r.err;
    }
  }
}

// The banner holds the input's absolute, lexically normal path, however the
// input was named and wherever the text goes.
TEST(CliBatch, BannerHoldsTheFullPathOfARelativeInput) {
  ScratchDir dir;
  // The folder stays empty at first, but it has to exist: the system cannot follow "sub/.."
  // through a folder that is not there.
  fs::create_directories(dir.path() + "/sub");
  Make(dir, "unit.cob", Kind::Clean, 0);
  InFolder here(dir.path());
  // The path is asked of the system instead of taken from the scratch folder's name, because the
  // current folder's path can differ from that name, for instance when a link lies on the way.
  const std::string cwd = fs::current_path().string();
  const std::string full = cwd + "/unit.cob";
  const std::string banner = "// " + full + " DECIPHERED BY QUORVEL Ver 3.1 ";
  // The status line repeats the path as it was given, while the banner has the cleaned one:
  // "sub//../unit.cob" stays so in the message and becomes the full path of unit.cob in the text.
  // For a folder, "sub/.." and "sub/../" both give "sub/../unit.cob", without a doubled slash.
  const struct {
    std::vector<std::string> args;
    const char* output;  // "" standard output
    std::string err;
  } cases[] = {
      {{"unit.cob"}, "", "unit.cob: UNSCRIPT COMPLETED\n"},
      {{"./sub/../unit.cob"}, "", "./sub/../unit.cob: UNSCRIPT COMPLETED\n"},
      {{"-o", "sub/out.bos", "sub//../unit.cob"}, "sub/out.bos", "sub//../unit.cob: UNSCRIPT COMPLETED\n"},
      {{"--out-dir", "out", "."}, "out/unit.bos", "./unit.cob: UNSCRIPT COMPLETED\n"},
      {{"--out-dir", "out", "sub/.."}, "out/unit.bos", "sub/../unit.cob: UNSCRIPT COMPLETED\n"},
      {{"--out-dir", "out", "sub/../"}, "out/unit.bos", "sub/../unit.cob: UNSCRIPT COMPLETED\n"},
      {{"--out-dir", "out", cwd + "/sub/.."}, "out/unit.bos", cwd + "/sub/../unit.cob: UNSCRIPT COMPLETED\n"},
  };
  std::string first;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun r = RunQuorvelCli(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    const std::string text = *c.output ? ReadFile(c.output) : r.out;
    EXPECT_EQ(text.rfind(banner, 0), 0u) << text.substr(0, text.find('\n'));
    // The first case's text becomes the pattern for the later ones, so a difference anywhere in
    // the text is found, not just one in the banner.
    if (first.empty()) first = text;
    EXPECT_EQ(text, first) << "the same text whichever way the file is named";
  }
}

// File names are bytes, as Linux keeps them: UTF-8 names and names in
// Latin-1 bytes are found, mirrored and printed as they are, and the banner
// names the file so.
TEST(CliBatch, FileNamesAreBytes) {
  ScratchDir dir;
  // The same accented letter is written as two bytes in UTF-8 (c3 a9) and as one in Latin-1 (e9),
  // so the first two are different files. The third mixes both in one path, and ff cannot occur in
  // UTF-8. A hex escape runs on while hex digits follow, so a new name must not put a letter from
  // a to f right after one.
  const struct {
    const char* input;   // under tree/
    const char* output;  // under out/
  } files[] = {
      {"caf\xc3\xa9.cob", "caf\xc3\xa9.bos"},
      {"caf\xe9.cob", "caf\xe9.bos"},
      {"d\xe9j\xe0/\xe6\x97\xa5\xe6\x9c\xac.cob", "d\xe9j\xe0/\xe6\x97\xa5\xe6\x9c\xac.bos"},
      {"\xc3\xa9t\xc3\xa9/\xff.COB", "\xc3\xa9t\xc3\xa9/\xff.bos"},
  };
  fs::create_directories(dir.path() + "/tree/d\xe9j\xe0");
  fs::create_directories(dir.path() + "/tree/\xc3\xa9t\xc3\xa9");
  std::vector<std::string> expected;
  int variant = 1;
  for (const auto& f : files) {
    const std::string path = Make(dir, std::string("tree/") + f.input, Kind::Clean, variant++);
    expected.push_back(path + ": UNSCRIPT COMPLETED");
  }
  // Strings are compared as unsigned bytes, so names that start with an accented letter come after
  // the plain ones; the program must list them in that same order, whatever the locale.
  std::sort(expected.begin(), expected.end());
  const std::string out = dir.path() + "/out";
  const CliRun r = RunQuorvelCli({"--out-dir", out, dir.path() + "/tree"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LinesOf(r.err), expected);
  for (const auto& f : files) {
    // Names are printed with their odd bytes escaped, so that a failure can be read on a terminal
    // that expects another encoding.
    SCOPED_TRACE(testing::PrintToString(std::string(f.input)));
    const std::string input = dir.path() + "/tree/" + f.input;
    const std::string text = ReadFile(out + "/" + f.output);
    EXPECT_EQ(text.rfind("// " + input + " DECIPHERED BY QUORVEL", 0), 0u) << text.substr(0, text.find('\r'));
    EXPECT_EQ(text, Alone(input).out);
  }
  // The single-file form, into a target named in Latin-1 bytes.
  const std::string latin1 = dir.path() + "/tree/caf\xe9.cob", target = dir.path() + "/\xe0 lire.bos";
  const CliRun single = RunQuorvelCli({"-o", target, latin1});
  EXPECT_EQ(single.err, latin1 + ": UNSCRIPT COMPLETED\n");
  EXPECT_EQ(ReadFile(target), Alone(latin1).out);
}

// Every file of the corpus in one run, against the text each gives alone.
TEST(CliBatch, CorpusInOneRun) {
  // The folder's location is fixed when the tests are built. Without the files there the test is
  // skipped, not failed.
  const fs::path corpus = fs::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!fs::is_directory(corpus))
    GTEST_SKIP() << "no corpus of real COB files at " << corpus.string() << "; nothing to run on";
  ScratchDir dir;
  const std::string out = dir.path() + "/out";
  const CliRun r = RunQuorvelCli({"-j", "2", "--out-dir", out, corpus.string()});
  // With hundreds of files the error text is long, so a failure shows its first 2000 bytes only.
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = LinesOf(r.err);
  // This guards against a corpus folder that is there but nearly empty, with which the checks
  // below would pass without showing much.
  EXPECT_GT(lines.size(), 400u);
  std::vector<std::string> shown;
  bool panel = false;  // the line before ended in the panel's warning
  // The loop reads the output as a small state machine: a status line that ends in the panel's
  // warning sets the flag, and the line after it must then be the note. The note is checked and
  // skipped, so shown gets one path for each file and not for each line.
  for (const std::string& line : lines) {
    const size_t colon = line.find(": ");
    // The status is cut out from two characters after the colon, which would be meaningless if no
    // colon had been found.
    ASSERT_NE(colon, std::string::npos) << line;
    const std::string status = line.substr(colon + 2);
    if (panel) {
      // The script the warning is about, under the same path.
      EXPECT_EQ(line.substr(0, colon), shown.back());
      EXPECT_EQ(status.rfind("the tables start script '", 0), 0u) << line;
      panel = false;
      continue;
    }
    // These three beginnings are the outcomes of a file that was translated; a refused or
    // unreadable file in the corpus would stand out here by its line.
    EXPECT_TRUE(status.rfind("UNSCRIPT COMPLETED", 0) == 0 || status.rfind("ERREUR ERR", 0) == 0 ||
                status.rfind("ERREUR VAR", 0) == 0)
        << line;
    panel = status.ends_with(kPanelWarning);
    shown.push_back(line.substr(0, colon));
  }
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // One output for each file shown also means that no two files met at one name, and that there
  // are no subfolders, which Entries would have counted as well.
  EXPECT_EQ(Entries(out).size(), shown.size());
  for (const std::string& path : shown) {
    SCOPED_TRACE(path);
    const CliRun alone = Alone(path);
    // The single run must succeed before its text is used, so that a failure is reported as such
    // and not as a difference between two texts.
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(ReadFile(out + "/" + fs::path(path).stem().string() + ".bos"), alone.out);
  }
}

}  // namespace
}  // namespace quorvel::test

// Loading a file into the image, the header display, and the files that are
// refused or cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/cob_assembler.h"
#include "support/harness.h"

namespace quorvel::test {
namespace {

// Create takes five code words and Killed three: SHOW and push_const fill two words each, RETURN
// one. That gives the code length of 8 and puts the script code table at 44 + 4 * 8 = 76.
constexpr const char* kTwoScripts = R"(
script Create
  SHOW 0
  push_const 0
  RETURN
script Killed
  push_const 1
  RETURN
)";

// ShowsTheTenHeaderValues works out its expected offsets from its own copy of these arguments, so
// a change here must be made there too.
std::vector<uint8_t> TwoScriptFile() { return BuildCob(kTwoScripts, {"base", "turret"}, 2); }

const std::string& Label(const Session& s, InfoLabel label) {
  return s.recorder.infoLabels[static_cast<size_t>(label)];
}

// Checks both results of one load: the text given to the labels and the header values kept in the
// file.
TEST(Load, ShowsTheTenHeaderValues) {
  Session s;
  const std::vector<uint8_t> bytes = TwoScriptFile();
  const CobLayout l = LayoutOf(PlanOf(kTwoScripts, {"base", "turret"}, 2));
  s.Load(bytes);
  // Hex gives the digits alone; the 0x goes in front of them in the array below.
  const std::string hex[] = {Hex(static_cast<uint32_t>(l.scriptCodeTable), 8),
                             Hex(static_cast<uint32_t>(l.scriptNameTable), 8),
                             Hex(static_cast<uint32_t>(l.pieceNameTable), 8), Hex(static_cast<uint32_t>(l.names), 8)};
  // Eleven slots in label order, the file label first and then the ten header values. The code
  // length counts words, not bytes.
  const std::array<std::string, kInfoLabelCount> want = {
      "????????",  // the file label is the open command's, not the loader's
      "0x00000004", "2", "2", "8", "2", "0x" + hex[0], "0x" + hex[1], "0x" + hex[2], "0x0000002C", "0x" + hex[3]};
  EXPECT_EQ(s.recorder.infoLabels, want);
  const CobHeader& h = s.file().Header();
  EXPECT_EQ(h.Ident, 4);
  EXPECT_EQ(h.ScriptCount, 2);
  EXPECT_EQ(h.PieceCount, 2);
  EXPECT_EQ(h.CodeLength, 8);
  EXPECT_EQ(h.StaticVarCount, 2);
  EXPECT_EQ(h.ScriptCodeTableOffset, l.scriptCodeTable);
  EXPECT_EQ(h.ScriptNameTableOffset, l.scriptNameTable);
  EXPECT_EQ(h.PieceNameTableOffset, l.pieceNameTable);
  EXPECT_EQ(h.ScriptCodeOffset, 44);
  EXPECT_EQ(h.NameDataOffset, l.names);
}

// One header word to overwrite, and the text its label must then have.
struct DisplayCase {
  size_t at;  // header byte offset
  int32_t value;
  InfoLabel label;
  const char* shown;
};

// The ident and the offsets are shown as the word's raw 32 bits, so -2 becomes 0xFFFFFFFE; the
// counts and the code length are shown as signed decimals, so -7 stays -7. Both ends of the 32-bit
// range are tried, since a header word can hold either.
TEST(Load, HeaderDisplayForms) {
  const DisplayCase cases[] = {
      {header::kIdent, 4, InfoLabel::INF01, "0x00000004"},
      {header::kIdent, -1, InfoLabel::INF01, "0xFFFFFFFF"},
      {header::kIdent, static_cast<int32_t>(0xABCDEF12u), InfoLabel::INF01, "0xABCDEF12"},
      {header::kIdent, 0, InfoLabel::INF01, "0x00000000"},
      {header::kScriptCount, -7, InfoLabel::inf02, "-7"},
      {header::kPieceCount, 81, InfoLabel::inf03, "81"},
      {header::kCodeLength, 1024, InfoLabel::inf04, "1024"},
      {header::kCodeLength, INT32_MIN, InfoLabel::inf04, "-2147483648"},
      {header::kStaticVarCount, INT32_MAX, InfoLabel::inf05, "2147483647"},
      {header::kScriptCodeTable, 0xbeef, InfoLabel::inf06, "0x0000BEEF"},
      {header::kScriptNameTable, -2, InfoLabel::inf07, "0xFFFFFFFE"},
      {header::kPieceNameTable, 0x7FFFFFFF, InfoLabel::inf08, "0x7FFFFFFF"},
      {header::kScriptCode, 0x1234, InfoLabel::inf09, "0x00001234"},
      {header::kNameData, static_cast<int32_t>(0x80000000u), InfoLabel::inf10, "0x80000000"},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.shown);
    Session s;
    std::vector<uint8_t> bytes = TwoScriptFile();
    PutWord(bytes, c.at, c.value);
    // The loader shows the header whatever it says; the later checks refuse.
    const OpenResult load = LoadCobFile(s.recorder, s.lines, s.dir.Write("unit.cob", bytes));
    // A refusal is accepted here, as a script count of -7 cannot be translated. Only a file that
    // could not be read would make the label check below meaningless.
    ASSERT_NE(load.outcome, OpenOutcome::IoError) << load.message;
    EXPECT_EQ(Label(s, c.label), c.shown);
  }
}

// Two files that differ in one header word are loaded side by side, and what the recorder saw must
// be equal entry for entry.
TEST(Load, Word5IsShownNowhereAndChangesNothing) {
  CobPlan plain = PlanOf(kTwoScripts, {"base", "turret"}, 2);
  CobPlan patched = plain;
  patched.word5 = static_cast<int32_t>(0x10066000);  // even a JUMP_IF_FALSE value
  Session a, b;
  a.Load(BuildCob(plain));
  b.Load(BuildCob(patched));
  EXPECT_EQ(a.recorder.log, b.recorder.log);
  // The listing holds no jump, so a scan for branch targets that took in the header would show up
  // here as a different count.
  EXPECT_EQ(a.file().BranchTargets().size(), b.file().BranchTargets().size());
  for (const std::string& label : b.recorder.infoLabels) EXPECT_EQ(label.find("10066000"), std::string::npos);
}

// One session loads a file that fills the image and then one of 100 bytes. Reads past byte 100
// must then give zeros, not the 0xEE left from the first file.
TEST(Load, ImageIsTheFileAndZeroPastItsEnd) {
  Session s;
  // A full image of non-zero bytes first, so that nothing of it may stay.
  std::vector<uint8_t> big = TwoScriptFile();
  const size_t codeEnd = big.size();
  // Growing a good file, instead of filling a fresh buffer, keeps its header and tables valid, so
  // the load is not refused.
  big.resize(kCobImageSize, 0xEE);
  ASSERT_EQ(s.Load(big), kCobImageSize);
  ASSERT_GT(codeEnd, 0u);
  for (int64_t o : {int64_t{0}, int64_t{4}, int64_t{kCobImageSize} - 4})
    EXPECT_EQ(s.file().Word(o), GetWord(big, static_cast<size_t>(o))) << o;

  // The built file has 66 bytes: a header of 44, three code words, one entry in each of the two
  // script tables, and "A" with its zero byte. The check below makes sure that the resize pads the
  // file and does not cut it.
  std::vector<uint8_t> small = BuildCob("script A\n push_const 0\n RETURN\n");
  ASSERT_LE(small.size(), 100u);
  small.resize(100, 0x33);
  EXPECT_EQ(s.Load(small), 100);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), s.file().Bytes().begin()));
  // Every word read is the file's bytes followed by zeros, up to the image's
  // end and past it, whatever the alignment.
  for (int64_t o = 0; o <= kCobImageSize + 8; o += (o < 200 || o > kCobImageSize - 16 ? 1 : 997)) {
    // The expected word is put together from the highest byte down, as words are little-endian. At
    // offset 98 only two bytes are left in the file, both 0x33, so the word is 0x00003333.
    uint32_t want = 0;
    for (int k = 3; k >= 0; --k) {
      const int64_t at = o + k;
      want = want << 8 | (at < 100 ? small[static_cast<size_t>(at)] : 0u);
    }
    ASSERT_EQ(static_cast<uint32_t>(s.file().Word(o)), want) << o;
  }
}

// The upper limit is inclusive: 131072 bytes are read and translated, while the test of refused
// lengths shows that one byte more is not.
TEST(Load, FileOfExactlyTheImageSizeIsRead) {
  Session s;
  std::vector<uint8_t> bytes = TwoScriptFile();
  bytes.resize(kCobImageSize, 0);
  // A last byte that is not zero tells a read of the true end from the zeros supplied beyond it.
  // It is the high byte of the word at size - 4 and the low byte of the word at size - 1.
  bytes.back() = 0x7C;
  EXPECT_EQ(s.Open(bytes).outcome, OpenOutcome::Translated);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), s.file().Bytes().begin()));
  EXPECT_EQ(s.file().Word(kCobImageSize - 4), 0x7C000000);
  EXPECT_EQ(s.file().Word(kCobImageSize - 1), 0x7C);
  EXPECT_EQ(s.file().Word(kCobImageSize), 0);
}

// What an open that fails must leave as the previous file left it.
struct Snapshot {
  std::array<std::string, kInfoLabelCount> labels;
  std::vector<std::string> lscript, lpieces, pscript, lines;
  TextTable scriptNames, pieceNames, staticNames;
  std::vector<int32_t> starts, ends, targets;
  int32_t branchCount, branchCursor, scriptCount;
  std::vector<uint8_t> image;

  // What the window shows, and the file and translation the session keeps.
  static Snapshot Of(Session& s) {
    // The names, targets and bytes come from the file, the script extents and the branch cursor
    // from the translation. The fields are values, so a snapshot stays as it was when the session
    // moves on.
    const CobFile& f = s.file();
    const Translation& t = s.translation();
    // The values must stand in the order in which the fields are declared. Neighbours such as
    // starts, ends and targets share a type, so swapping two of them would still compile.
    return {s.recorder.infoLabels,
            s.recorder.lscript,
            s.recorder.lpieces,
            s.recorder.pscript,
            s.Lines(),
            f.ScriptNames(),
            f.PieceNames(),
            f.StaticVarNames(),
            t.scriptStart,
            t.scriptEnd,
            f.BranchTargets(),
            static_cast<int32_t>(f.BranchTargets().size()),
            t.branchCursor,
            f.Header().ScriptCount,
            std::vector<uint8_t>(f.Bytes().begin(), f.Bytes().end())};
  }
  void ExpectSameBesidesTheFileLabel(const Snapshot& o) const {
    // Starts at 1 because slot 0 is the file label, which changes even when the open fails.
    for (int i = 1; i < kInfoLabelCount; ++i) EXPECT_EQ(labels[i], o.labels[i]) << "label " << i;
    EXPECT_EQ(lscript, o.lscript);
    EXPECT_EQ(lpieces, o.lpieces);
    EXPECT_EQ(pscript, o.pscript);
    EXPECT_EQ(lines, o.lines);
    EXPECT_EQ(scriptNames, o.scriptNames);
    EXPECT_EQ(pieceNames, o.pieceNames);
    EXPECT_EQ(staticNames, o.staticNames);
    EXPECT_EQ(starts, o.starts);
    EXPECT_EQ(ends, o.ends);
    EXPECT_EQ(targets, o.targets);
    EXPECT_EQ(branchCount, o.branchCount);
    EXPECT_EQ(branchCursor, o.branchCursor);
    EXPECT_EQ(scriptCount, o.scriptCount);
    // Compared as a plain condition, so a failure prints the short text and not the bytes of two
    // images.
    EXPECT_TRUE(image == o.image) << "the image changed";
  }
};

// A session that has opened a good file, with a line in OutputLines that a
// failed open must leave there.
struct OpenedSession : Session {
  OpenedSession() {
    // The jump, the piece and the three static variables give the branch targets and name tables
    // some content, so that a failed open has something to lose.
    const OpenResult first = Open(BuildCob(R"(
script Create
  push_const 1
  JUMP_IF_FALSE @end
  SHOW 0
@end:
  push_const 0
  RETURN
)",
                                           {"base"}, 3),
                                  "first.cob");
    // Throws because the ASSERT macros return from the function they are in and cannot be used in
    // a constructor.
    if (first.outcome != OpenOutcome::Translated) throw std::runtime_error(first.message);
    lines.push_back("line of the first file");
  }
};

// Tries to open the file instead of looking at its mode, because root can read a file whose mode
// is 0.
bool ReadableDespitePermissions(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The open ends with the cause and the path, and changes nothing but the file
// label, which the open command has written before loading.
void ExpectUnreadable(OpenedSession& s, const std::string& path, const std::string& cause) {
  const Snapshot before = Snapshot::Of(s);
  // The status line is not part of the snapshot, so it is kept separately.
  const std::string statusBefore = s.recorder.status;
  const OpenResult r = s.OpenPath(path);
  EXPECT_EQ(r.outcome, OpenOutcome::IoError);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  EXPECT_NE(r.message.find(cause), std::string::npos) << r.message;
  Snapshot::Of(s).ExpectSameBesidesTheFileLabel(before);
  EXPECT_EQ(Label(s, InfoLabel::Label14), path);
  // An unreadable file leaves the status line alone, whereas a refused one puts its message there.
  EXPECT_EQ(s.recorder.status, statusBefore);
}

TEST(Load, MissingFileKeepsTheEarlierState) {
  OpenedSession s;
  ExpectUnreadable(s, s.dir.path() + "/nothing-here.cob", "No such file or directory");
}

// Opening a FIFO would wait for a writer that never comes: such inputs are
// refused before they are opened.
TEST(Load, WhatIsNoRegularFileIsRefusedUnreadAndKeepsTheEarlierState) {
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {{"folder.cob", "not a regular file but a folder"}, {"fifo.cob", "not a regular file but a FIFO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so that the label and state left by one failed open cannot hide
    // a change made by the next.
    OpenedSession s;
    const std::string path = s.dir.path() + "/" + c.name;
    // The FIFO is readable by its owner, so the cause reported has to be its kind and not its
    // permissions.
    if (std::string(c.name) == "fifo.cob")
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(path);
    ExpectUnreadable(s, path, c.cause);
  }
}

TEST(Load, FileWithoutReadPermissionKeepsTheEarlierState) {
  OpenedSession s;
  const std::string path = s.dir.Write("locked.cob", TwoScriptFile());
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // This has to come after the chmod: before it the file can be read by anyone running the test,
  // who would then always skip it.
  if (ReadableDespitePermissions(path)) GTEST_SKIP() << "running as root: permissions do not stop reads";
  ExpectUnreadable(s, path, "Permission denied");
}

// The length is judged before anything of the earlier file is replaced, so its lines and tables
// stay. A file refused for its header is different: there the old lines are gone afterwards.
TEST(Load, EmptyOrTooLongFileIsRefusedAndKeepsTheEarlierState) {
  std::vector<uint8_t> tooLong = TwoScriptFile();
  tooLong.resize(kCobImageSize + 1, 0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* cause;
  } cases[] = {
      {"empty", {}, "empty"},
      {"one byte too long", tooLong, "131072 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenedSession s;
    const Snapshot before = Snapshot::Of(s);
    const std::string path = s.dir.Write("bad.cob", c.bytes);
    const OpenResult r = s.OpenPath(path);
    EXPECT_EQ(r.outcome, OpenOutcome::Refused);
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.cause), std::string::npos) << r.message;
    EXPECT_EQ(s.recorder.status, r.message);
    Snapshot::Of(s).ExpectSameBesidesTheFileLabel(before);
    EXPECT_EQ(Label(s, InfoLabel::Label14), path);
  }
}

struct HeaderCase {
  const char* what;
  // Edits a freshly built kSmall in place. Some patches capture the layout, which a plain function
  // pointer could not hold.
  std::function<void(std::vector<uint8_t>&)> patch;
  const char* problem;  // empty: the file is translated
};

// Two scripts, one piece, one static variable: 97 bytes, 24 whole words.
constexpr const char* kSmall = R"(
script A
  push_const 0
  RETURN
script B
  push_const 1
  RETURN
)";

// Each count is held against the file's whole words, 97 / 4 = 24: a count of 24 passes and 25 is
// refused. The script count must also be at least 1, and each script needs a RETURN to end at.
TEST(Load, HeadersThatCannotBeRealAreRefused) {
  const CobLayout l = LayoutOf(PlanOf(kSmall, {"base"}, 1));
  const HeaderCase cases[] = {
      {"no script", [](auto& b) { PutWord(b, header::kScriptCount, 0); }, "the header counts 0 scripts"},
      {"negative scripts", [](auto& b) { PutWord(b, header::kScriptCount, -3); }, "the header counts -3 scripts"},
      {"more scripts than words", [](auto& b) { PutWord(b, header::kScriptCount, 25); },
       "the header counts 25 scripts, more than the file's 24 words"},
      {"more pieces than words", [](auto& b) { PutWord(b, header::kPieceCount, 25); },
       "the header counts 25 pieces, more than the file's 24 words"},
      {"more statics than words", [](auto& b) { PutWord(b, header::kStaticVarCount, INT32_MAX); },
       "the header counts 2147483647 static variables, more than the file's 24 words"},
      {"as many pieces as words", [](auto& b) { PutWord(b, header::kPieceCount, 24); }, ""},
      {"as many statics as words", [](auto& b) { PutWord(b, header::kStaticVarCount, 24); }, ""},
      {"negative piece and static counts",
       [](auto& b) {
         // Unlike the script count, these two may be negative and the file is still translated.
         PutWord(b, header::kPieceCount, -1);
         PutWord(b, header::kStaticVarCount, -5);
       },
       ""},
      // Script A's RETURN is code word 2, script B's code word 5.
      {"first script without RETURN", [](auto& b) { PutWord(b, 44 + 4 * 2, 0); }, "script 1 has no RETURN word"},
      {"no RETURN at all",
       [](auto& b) {
         // Bytes 52 and 64 hold the RETURN words of A and B. With both gone neither script has an
         // end, and the refusal names the first.
         PutWord(b, 44 + 4 * 2, 0);
         PutWord(b, 44 + 4 * 5, 0);
       },
       "script 1 has no RETURN word"},
      {"second script starts before the first one's RETURN",
       [l](auto& b) { PutWord(b, static_cast<size_t>(l.scriptCodeTable + 4), 1); },  // B "starts" at word 1
       "script 1 has no RETURN word"},
      {"RETURN only in the header, below the code area",
       [l](auto& b) {
         // With B at word 0, the bound for script A is byte 44, the start of the code area, and no
         // word is left to search. Byte 40 is the first place a search going further down would
         // look, so a RETURN value there must not be accepted.
         PutWord(b, static_cast<size_t>(l.scriptCodeTable + 4), 0);  // script B starts at word 0
         PutWord(b, header::kNameData, 0x10065000);                  // a RETURN value at byte 40
       },
       "script 1 has no RETURN word"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    std::vector<uint8_t> bytes = BuildCob(kSmall, {"base"}, 1);
    // The limit of 24 words in the cases rests on this length, so a change to kSmall has to stop
    // here first.
    ASSERT_EQ(bytes.size(), 97u);
    c.patch(bytes);
    // Put there so that the last check, that no lines are left, has something to detect.
    s.lines.push_back("line of an earlier file");
    const OpenResult r = s.Open(bytes);
    // An empty problem means the header is odd but acceptable; the checks further down hold for
    // refusals only.
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(r.outcome, OpenOutcome::Translated) << r.message;
      continue;
    }
    EXPECT_EQ(r.outcome, OpenOutcome::Refused);
    const std::string path = s.dir.path() + "/unit.cob";
    // rfind with position 0 can match only at the start, so this asks that the message begins with
    // the path.
    EXPECT_EQ(r.message.rfind(path, 0), 0u) << r.message;
    EXPECT_NE(r.message.find(c.problem), std::string::npos) << r.message;
    EXPECT_EQ(s.recorder.status, r.message);
    EXPECT_TRUE(s.Lines().empty()) << "a refused file leaves no text that passes for its translation";
  }
}

}  // namespace
}  // namespace quorvel::test

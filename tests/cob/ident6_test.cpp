// Files of ident 6: two more header words (the sound-name table and the number
// of sounds) put the code area at byte 52. Such a file must read exactly as
// the same file rewritten in the ident-4 layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/cob_assembler.h"
#include "support/harness.h"

// The case table names only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {
namespace {

// What a translation shows, less what tells the two layouts apart: the header
// labels (ident and offsets) and the script extents (byte offsets).
struct Shown {
  OpenOutcome outcome;
  std::string message;
  std::vector<std::string> lines;
  std::vector<std::string> log;
  std::string status;
  bool panel = false;
};

Shown Translate(const std::vector<uint8_t>& bytes, bool literal) {
  Recorder recorder;
  LineList lines;
  OpenOptions options;
  options.postProcessing = !literal;
  // One path for both layouts, so that the banners are equal too.
  const OpenResult result = OpenCobBytes(recorder, lines, "/mod/unit.cob", bytes, options);
  Shown shown{
      result.outcome, result.message, {lines.begin(), lines.end()}, {}, recorder.status, recorder.errorPanelVisible};
  for (const std::string& entry : recorder.log)
    if (!entry.starts_with("label:") && !entry.starts_with("append:Pscript:")) shown.log.push_back(entry);
  return shown;
}

void ExpectSameTranslation(const std::vector<uint8_t>& ident6, const std::vector<uint8_t>& ident4) {
  for (const bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal" : "default");
    const Shown six = Translate(ident6, literal);
    const Shown four = Translate(ident4, literal);
    EXPECT_EQ(six.outcome, four.outcome);
    EXPECT_EQ(six.message, four.message);
    EXPECT_EQ(six.lines, four.lines);
    EXPECT_EQ(six.status, four.status);
    EXPECT_EQ(six.panel, four.panel);
    EXPECT_EQ(six.log, four.log);
  }
}

struct LayoutCase {
  const char* name;
  const char* listing;
  std::vector<std::string> pieces;
  int32_t statics = 0;
  // Of the ident-6 file only.
  std::vector<std::string> sounds;
  std::optional<int32_t> soundTable, soundCount;
  bool translated = true;
  bool panel = false;
};

TEST(Ident6, ReadsAsTheSameFileInTheIdent4Layout) {
  const LayoutCase cases[] = {
      {"blocks, a loop and locals",
       R"(
script Create
  CREATE_LOCAL
  push_local 0
  push_const 1
  EQUAL
  JUMP_IF_FALSE @else
  SHOW 0
@else:
@loop:
  push_local 0
  push_const 10
  LESS
  JUMP_IF_FALSE @out
  push_const 100
  SLEEP
  JUMP @loop
@out:
  push_const 0
  RETURN
script Killed
  push_const 1
  RETURN
)",
       {"base", "turret"},
       2,
       {"explode", "fire"}},
      {"scripts the post-processing names",
       R"(
script SmokeUnit
  push_const 256
  EMIT_SFX 1
  push_const 0
  RETURN
script MotionControl
  push_static 0
  push_static 1
  ADD
  POP_STATIC 2
  push_const 0
  RETURN
script RockUnit
  CREATE_LOCAL
  push_local 0
  push_const 2
  DIV
  POP_LOCAL 0
  push_const 0
  RETURN
)",
       {"base", "flare"},
       3},
      // Were the repair's search to go below the code area, it would stop at
      // the RETURN value of the sound table's offset.
      {"a first script after stray words is set back to the start of the code area",
       "  word 0x1111\n  word 0x2222\nscript A\n  push_const 0\n  RETURN\n",
       {},
       0,
       {},
       OP_RETURN,
       0,
       true,
       true},
      {"stray words before a second script are repaired",
       "script A\n  SHOW 0\n  push_const 0\n  RETURN\n  word 0x11111111\n  word 0x22222222\nscript B\n"
       "  push_const 0\n  RETURN\n",
       {"base"},
       0,
       {},
       {},
       {},
       true,
       true},
      {"text between the first two scripts is counted off",
       R"(
script A
  push_const 1
  JUMP_IF_FALSE @end
  SHOW 0
@end:
  push_const 0
  RETURN
  word 0x11111111
  word 0x00202920
script B
  push_const 0
  RETURN
)",
       {"base"}},
      // Were the sound words scanned, the table offset would open a block
      // ending after word 2.
      {"the branch-target scan starts at the code area",
       "script A\n  push_local 0\n  POP_LOCAL 1\n  push_const 0\n  RETURN\n",
       {},
       0,
       {},
       OP_JUMP_IF_FALSE,
       3},
      // Were the search to go below the code area, it would find the RETURN
      // value of the sound table's offset.
      {"the RETURN search ends at the code area", "script A\n  push_const 0\n", {}, 0, {}, OP_RETURN, 0, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    CobPlan plan = PlanOf(c.listing, c.pieces, c.statics);
    const std::vector<uint8_t> plain4 = BuildCob(plan);
    plan.layout = Layout::Ident6;
    const std::vector<uint8_t> plain6 = BuildCob(plan);
    // The rewrites are exact, so the corpus test can trust them.
    EXPECT_EQ(Ident6Layout(plain4), plain6);
    EXPECT_EQ(Ident4Layout(plain6), plain4);

    plan.sounds = c.sounds;
    plan.soundNameTableOffset = c.soundTable;
    plan.soundCount = c.soundCount;
    const std::vector<uint8_t> ident6 = BuildCob(plan);
    ExpectSameTranslation(ident6, Ident4Layout(ident6));
    const Shown shown = Translate(ident6, false);
    EXPECT_EQ(shown.outcome == OpenOutcome::Translated, c.translated) << shown.message;
    EXPECT_EQ(shown.panel, c.panel);
  }
}

// The code area moves only when both the ident and the header's own offset of
// the code say so; the panel shows the header words as they stand.
TEST(Ident6, CodeAreaAt52OnlyForIdent6WithItsCodeAt52) {
  const char* listing = "script A\n  push_const 0\n  RETURN\n";
  const struct {
    const char* name;
    Layout layout;
    std::optional<int32_t> ident, codeOffset;
    const char* extent;
    const char* identLabel;
    const char* codeLabel;
  } cases[] = {
      {"ident 6, code at 52", Layout::Ident6, {}, {}, "00000034 => 0000003C", "0x00000006", "0x00000034"},
      // Read from byte 44, the script starts at the sound words.
      {"ident 6 saying its code is at 44", Layout::Ident6, {}, 44, "0000002C => 0000003C", "0x00000006", "0x0000002C"},
      {"ident 5 with the ident-6 layout", Layout::Ident6, 5, {}, "0000002C => 0000003C", "0x00000005", "0x00000034"},
      {"ident 4", Layout::Ident4, {}, {}, "0000002C => 00000034", "0x00000004", "0x0000002C"},
      {"ident 4 saying its code is at 52", Layout::Ident4, {}, 52, "0000002C => 00000034", "0x00000004", "0x00000034"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CobPlan plan = PlanOf(listing);
    plan.layout = c.layout;
    plan.ident = c.ident;
    plan.scriptCodeOffset = c.codeOffset;
    Session s;
    const OpenResult r = s.Open(BuildCob(plan));
    ASSERT_EQ(r.outcome, OpenOutcome::Translated) << r.message;
    EXPECT_EQ(s.recorder.pscript, std::vector<std::string>{c.extent});
    EXPECT_EQ(s.recorder.infoLabels[static_cast<size_t>(InfoLabel::INF01)], c.identLabel);
    EXPECT_EQ(s.recorder.infoLabels[static_cast<size_t>(InfoLabel::inf09)], c.codeLabel);
  }
}

TEST(Ident6, EveryCorpusFileReadsAsItsIdent6Rewrite) {
  const std::filesystem::path corpus = std::filesystem::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "no corpus of real COB files at " << corpus.string() << "; nothing to rewrite";
  int files = 0;
  for (const std::filesystem::path& path : RegularFilesIn(corpus)) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> ident4 = ReadBytes(path);
    const std::vector<uint8_t> ident6 = Ident6Layout(ident4);
    ASSERT_EQ(Ident4Layout(ident6), ident4);
    ExpectSameTranslation(ident6, ident4);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quorvel::test

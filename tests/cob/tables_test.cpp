// Script, piece and static-variable tables, script extents, and the fixed
// name tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "cob/fixed_tables.h"
#include "support/cob_assembler.h"
#include "support/harness.h"

namespace quorvel::test {
namespace {

// Numbers the names from 1, as the piece table does, so piece k is called "p" and k. A count of 0
// gives an empty list.
std::vector<std::string> Pieces(int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) names.push_back("p" + std::to_string(k));
  return names;
}

// The file's tables by the names the translation indexes them by.
struct Tables {
  // These are references into the session's file, not copies. Take them again after opening
  // another file, as SecondFileLeavesNothingOfTheFirst does.
  const std::vector<int32_t>& ScriptStart;
  const std::vector<int32_t>& ScriptEnd;
  const TextTable& ScriptNames;
  const TextTable& PieceNames;
  const TextTable& StaticVarNames;
};
// The extents are taken from the file value, not from the translation, which has its own script
// starts and ends.
Tables TablesOf(const Session& s) {
  const CobFile& f = s.file();
  return {f.ScriptStarts(), f.ScriptEnds(), f.ScriptNames(), f.PieceNames(), f.StaticVarNames()};
}

// True when no slot at or after `from` holds text. The clamp to the table's size turns a larger
// `from` into an empty range, which counts as true, instead of an iterator past the end.
bool AllEmpty(const TextTable& t, size_t from) {
  return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(std::min(from, t.size())), t.end(),
                     [](const std::string& s) { return s.empty(); });
}

// The same test for the extent tables, with the same clamp.
bool AllZero(const std::vector<int32_t>& t, size_t from) {
  return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(std::min(from, t.size())), t.end(),
                     [](int32_t v) { return v == 0; });
}

TEST(Tables, ExtentsOfTwoScripts) {
  // Code table entries 0 and 10, RETURN words at code words 9 and 19.
  const std::string listing =
      "script First\n" + FillerWords(9) + "  RETURN\nscript Second\n" + FillerWords(9) + "  RETURN\n";
  // Two scripts of ten words put the table at 44 + 4 * 20 = 124. If the filler ever took a
  // different number of words, the extents below would be wrong for that reason alone, so it is
  // checked first.
  ASSERT_EQ(LayoutOf(PlanOf(listing)).scriptCodeTable, 124);
  Session s;
  s.Load(BuildCob(listing));
  const Tables t = TablesOf(s);
  EXPECT_EQ(t.ScriptStart[1], 44);
  EXPECT_EQ(t.ScriptStart[2], 84);
  EXPECT_EQ(t.ScriptEnd[1], 80);
  EXPECT_EQ(t.ScriptEnd[2], 120);
  // Scripts are numbered from 1, so slot 0 stays zero or empty. The recorder's lists have no such
  // slot and begin with the first script.
  EXPECT_EQ(t.ScriptStart[0], 0);
  EXPECT_EQ(t.ScriptEnd[0], 0);
  EXPECT_EQ(s.recorder.pscript, (std::vector<std::string>{"0000002C => 00000050", "00000054 => 00000078"}));
  EXPECT_EQ(s.recorder.lscript, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(t.ScriptNames[1], "First");
  EXPECT_EQ(t.ScriptNames[2], "Second");
  EXPECT_EQ(t.ScriptNames[0], "");
}

// The search for a script's end goes down from the word below the next script's start. For Early
// it passes words 7 and 6 and stops at the RETURN in word 5, so the earlier RETURN in word 2 does
// not end the script.
TEST(Tables, ExtentEndsAtTheLastReturnBelowTheBound) {
  Session s;
  s.Load(BuildCob(R"(
script Early               # words 0..7: RETURN at 2 and 5, two stray words after
  push_const 0
  RETURN
  push_const 1
  RETURN
  word 7
  word 0x10064000
script Next                # words 8..10
  push_const 0
  RETURN
)"));
  EXPECT_EQ(TablesOf(s).ScriptStart[1], 44);
  EXPECT_EQ(TablesOf(s).ScriptEnd[1], 44 + 4 * 5);
  EXPECT_EQ(TablesOf(s).ScriptStart[2], 44 + 4 * 8);
  EXPECT_EQ(TablesOf(s).ScriptEnd[2], 44 + 4 * 10);
}

TEST(Tables, LastScriptWithoutReturnOfItsOwnEndsAtAnEarlierOne) {
  // The search runs from the bound down to the code area's start, not to the
  // script's start, so the last script borrows the RETURN of the one before.
  Session s;
  s.Load(BuildCob(R"(
script A
  push_const 0
  RETURN
script B
  push_const 1
  word 0
)"));
  EXPECT_EQ(TablesOf(s).ScriptStart[2], 44 + 4 * 3);
  EXPECT_EQ(TablesOf(s).ScriptEnd[2], 44 + 4 * 2);
  // The end, 52, lies below the start, 56. The load neither refuses nor corrects such an extent
  // but lists it as it is.
  EXPECT_EQ(s.recorder.pscript[1], "00000038 => 00000034");
}

TEST(Tables, ScriptCodeTableOutsideTheImage) {
  // The table's entry reads as 0 (start 44); the bound lies past the image, so
  // the search starts at the image's last word and finds the script's RETURN.
  CobPlan plan = PlanOf("script A\n  push_const 0\n  RETURN\n");
  plan.scriptCodeTableOffset = 0x40000000;
  Session s;
  s.Load(BuildCob(plan));
  EXPECT_EQ(TablesOf(s).ScriptStart[1], 44);
  // The file's one RETURN is code word 2, at 44 + 4 * 2 = 52. The zeros between the file's end and
  // the image's end do not match it, so the search passes over them.
  EXPECT_EQ(TablesOf(s).ScriptEnd[1], 52);
  EXPECT_EQ(s.recorder.pscript, (std::vector<std::string>{"0000002C => 00000034"}));
}

TEST(Tables, NameTableOutsideTheImageReadsOffsetZero) {
  // Each entry reads as 0, so each name starts at byte 0: the Ident's low byte.
  CobPlan plan = PlanOf("script A\n  push_const 0\n  RETURN\nscript B\n  push_const 0\n  RETURN\n", {"base"});
  // One offset lies far above the image and the other is negative, so both sides of the range are
  // covered.
  plan.scriptNameTableOffset = 0x7FFFFFF0;
  plan.pieceNameTableOffset = -400;
  Session s;
  s.Load(BuildCob(plan));
  // The ident 4 is stored as the bytes 04 00 00 00, so a name read from byte 0 is the single
  // character 04, ended by the zero after it.
  EXPECT_EQ(s.recorder.lscript, (std::vector<std::string>{"\x04", "\x04"}));
  EXPECT_EQ(s.recorder.lpieces, (std::vector<std::string>{"\x04"}));
}

// Points the second piece's table entry at different places. An offset inside a name gives the
// rest of that name, and one below zero or at or past the image's end gives an empty name.
TEST(Tables, NamesAreReadUpToTheirZeroByte) {
  const CobPlan plan = PlanOf("script A\n  push_const 0\n  RETURN\n", {"base", "turret", "flare"});
  const CobLayout l = LayoutOf(plan);
  const int32_t base = l.names + 2;  // after "A" and its zero byte
  const struct {
    int32_t offset;
    const char* name;
  } cases[] = {
      {base, "base"},
      {base + 2, "se"},
      {base + 4, ""},  // the zero byte that ends "base": never joined with
                       // "turret"
      {base + 5, "turret"},
      {-1, ""},
      {INT32_MIN, ""},
      {kCobImageSize, ""},
      {kCobImageSize + 5, ""},
      {INT32_MAX, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<uint8_t> bytes = BuildCob(plan);
    // Entries are four bytes wide, so + 4 is the second piece; the first and third keep their own
    // offsets.
    PutWord(bytes, static_cast<size_t>(l.pieceNameTable + 4), c.offset);
    Session s;
    s.Load(bytes);
    EXPECT_EQ(TablesOf(s).PieceNames[2], c.name);
    // An empty name still takes its place in the list, so the pieces after it keep their
    // positions.
    EXPECT_EQ(s.recorder.lpieces, (std::vector<std::string>{"base", c.name, "flare"}));
  }
}

// The name fills the last three bytes of the image, so the image's end has to stop the read. Its
// last byte is above 0x7F and must come back unchanged.
TEST(Tables, NameReadStopsAtTheImageEnd) {
  const CobPlan plan = PlanOf("script A\n  push_const 0\n  RETURN\n", {"base"});
  const CobLayout l = LayoutOf(plan);
  std::vector<uint8_t> bytes = BuildCob(plan);
  bytes.resize(kCobImageSize, 0);
  PutBytes(bytes, kCobImageSize - 3, "XY\xE9");  // no zero byte after it
  PutWord(bytes, static_cast<size_t>(l.pieceNameTable), kCobImageSize - 3);
  Session s;
  s.Load(bytes);
  EXPECT_EQ(TablesOf(s).PieceNames[1], "XY\xE9");
}

TEST(Tables, NoPiecesAndNoStaticVariables) {
  Session s;
  s.Load(BuildCob("script A\n  push_const 0\n  RETURN\n"));
  const Tables t = TablesOf(s);
  EXPECT_TRUE(s.recorder.lpieces.empty());
  // The tables keep a least size even when the file has nothing to put in them: 82 slots for
  // pieces and 81 for static variables.
  EXPECT_EQ(t.PieceNames.size(), 82u);
  EXPECT_TRUE(AllEmpty(t.PieceNames, 0));
  EXPECT_EQ(t.StaticVarNames.size(), 81u);
  EXPECT_TRUE(AllEmpty(t.StaticVarNames, 0));
}

TEST(Tables, StaticVariableNames) {
  Session s;
  s.Load(BuildCob("script A\n  push_const 0\n  RETURN\n", {}, 12));
  // TablesOf returns a temporary, but its member is itself a reference to the file's table, so
  // `names` stays valid after this line.
  const TextTable& names = TablesOf(s).StaticVarNames;
  EXPECT_EQ(names[0], "Var_Static00");
  // Static variables count from 0 and carry their number as two upper-case hex digits, so the
  // eleventh is 0A.
  EXPECT_EQ(names[10], "Var_Static0A");
  EXPECT_EQ(names[11], "Var_Static0B");
  EXPECT_TRUE(AllEmpty(names, 12));
}

// The counts of the file opened first, chosen by how they compare with the least table sizes.
struct FirstFile {
  const char* what;
  int scripts, pieces, statics;
};

// Opens a larger file and then a small one in the same session. The tables must shrink back to
// their least sizes, and the slots above the second file's counts must be empty or zero.
TEST(Tables, SecondFileLeavesNothingOfTheFirst) {
  const FirstFile firsts[] = {
      {"within the capacity", 10, 10, 20},
      {"at the capacity", 80, 81, 81},
      {"beyond the capacity", 90, 95, 100},
  };
  for (const FirstFile& f : firsts) {
    SCOPED_TRACE(f.what);
    Session s;
    ASSERT_EQ(s.Open(BuildCob(ScriptsListing(f.scripts, "Old"), Pieces(f.pieces), f.statics), "first.cob").outcome,
              OpenOutcome::Translated);
    // Shows that the first file did fill its last slot; without that, the empty slots found later
    // would prove nothing.
    ASSERT_EQ(TablesOf(s).ScriptNames[static_cast<size_t>(f.scripts)], "Old" + std::to_string(f.scripts));

    ASSERT_EQ(s.Open(BuildCob(ScriptsListing(3, "New"), {"hull"}, 12), "second.cob").outcome, OpenOutcome::Translated);
    const Tables t = TablesOf(s);
    EXPECT_EQ(t.ScriptNames.size(), 81u);
    EXPECT_EQ(t.ScriptStart.size(), 81u);
    EXPECT_EQ(t.ScriptEnd.size(), 81u);
    EXPECT_EQ(t.PieceNames.size(), 82u);
    EXPECT_EQ(t.StaticVarNames.size(), 81u);
    EXPECT_EQ(t.ScriptNames[3], "New3");
    EXPECT_TRUE(AllEmpty(t.ScriptNames, 4));
    // Each script has three words, so the third one's RETURN is code word 8.
    EXPECT_EQ(t.ScriptEnd[3], 44 + 4 * 8);
    EXPECT_TRUE(AllZero(t.ScriptStart, 4));
    EXPECT_TRUE(AllZero(t.ScriptEnd, 4));
    EXPECT_EQ(t.PieceNames[1], "hull");
    EXPECT_TRUE(AllEmpty(t.PieceNames, 2));
    EXPECT_EQ(t.PieceNames[0], "");
    EXPECT_EQ(t.StaticVarNames[11], "Var_Static0B");
    EXPECT_TRUE(AllEmpty(t.StaticVarNames, 12));
    EXPECT_EQ(s.recorder.lscript, (std::vector<std::string>{"New1", "New2", "New3"}));
    EXPECT_EQ(s.recorder.lpieces, (std::vector<std::string>{"hull"}));
    EXPECT_EQ(s.recorder.pscript.size(), 3u);
    EXPECT_EQ(s.recorder.infoLabels[static_cast<size_t>(InfoLabel::Label14)], s.dir.path() + "/second.cob");
    EXPECT_EQ(s.recorder.infoLabels[static_cast<size_t>(InfoLabel::inf02)], "3");
  }
}

// The counts written into the file and the table sizes expected for them.
struct CapacityCase {
  int scripts, pieces, statics;
  size_t scriptSlots, pieceSlots, staticSlots;
};

// Scripts and pieces start at slot 1 and need one slot more than their count, while static
// variables start at 0 and need just their count. So 85 scripts, 95 pieces and 90 statics give 86,
// 96 and 90 slots, while smaller counts stay at the least sizes of 81, 82 and 81.
TEST(Tables, TablesGrowToCountsAboveTheCapacity) {
  const CapacityCase cases[] = {
      {1, 0, 0, 81, 82, 81},    {80, 81, 81, 81, 82, 81},       {81, 82, 82, 82, 83, 82},
      {85, 95, 90, 86, 96, 90}, {200, 300, 256, 201, 301, 256},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scripts << " scripts, " << c.pieces << " pieces, " << c.statics << " statics");
    Session s;
    const OpenResult r = s.Open(BuildCob(ScriptsListing(c.scripts, "S"), Pieces(c.pieces), c.statics));
    ASSERT_EQ(r.outcome, OpenOutcome::Translated) << r.message;
    const Tables t = TablesOf(s);
    ASSERT_EQ(t.ScriptNames.size(), c.scriptSlots);
    ASSERT_EQ(t.ScriptStart.size(), c.scriptSlots);
    ASSERT_EQ(t.ScriptEnd.size(), c.scriptSlots);
    ASSERT_EQ(t.PieceNames.size(), c.pieceSlots);
    ASSERT_EQ(t.StaticVarNames.size(), c.staticSlots);
    const size_t last = static_cast<size_t>(c.scripts);
    EXPECT_EQ(t.ScriptNames[last], "S" + std::to_string(c.scripts));
    // Each script is three words: push_const 0, RETURN.
    EXPECT_EQ(t.ScriptStart[last], 44 + 12 * (c.scripts - 1));
    EXPECT_EQ(t.ScriptEnd[last], 44 + 12 * (c.scripts - 1) + 8);
    EXPECT_TRUE(AllEmpty(t.ScriptNames, last + 1));
    // With no pieces this would look at slot 0, which is always empty.
    if (c.pieces > 0) {
      EXPECT_EQ(t.PieceNames[static_cast<size_t>(c.pieces)], "p" + std::to_string(c.pieces));
    }
    EXPECT_TRUE(AllEmpty(t.PieceNames, static_cast<size_t>(c.pieces) + 1));
    // With no static variables the index would be -1, which as a size_t lies far outside the
    // table.
    if (c.statics > 0) {
      EXPECT_EQ(t.StaticVarNames[static_cast<size_t>(c.statics - 1)],
                "Var_Static" + Hex(static_cast<uint32_t>(c.statics - 1), 2));
    }
    EXPECT_TRUE(AllEmpty(t.StaticVarNames, static_cast<size_t>(c.statics)));
    EXPECT_EQ(s.recorder.lscript.size(), last);
    EXPECT_EQ(s.recorder.lpieces.size(), static_cast<size_t>(c.pieces));
    EXPECT_EQ(s.recorder.pscript.size(), last);
  }
}

TEST(FixedTables, ExplodeTypeNames) {
  const TextTable& t = FixedTables().explodeTypes;
  // The value itself is the index, so the table needs one slot more than its highest named value,
  // 16128. That value is the sum of the six numbered and nuke bitmap values, 256 to 8192.
  ASSERT_EQ(t.size(), 16129u);
  const std::pair<int, const char*> named[] = {
      {1, "SHATTER"},     {2, "EXPLODE_ON_HIT"}, {4, "FALL"},           {8, "SMOKE"},      {16, "FIRE"},
      {32, "BITMAPONLY"}, {256, "BITMAP1"},      {512, "BITMAP2"},      {1024, "BITMAP3"}, {2048, "BITMAP4"},
      {4096, "BITMAP5"},  {8192, "BITMAPNUKE"},  {16128, "BITMAPMASK"},
  };
  // Built as a whole table and compared at once, so a name in a slot that should be empty fails
  // the test as well.
  TextTable want(16129);
  for (const auto& [value, name] : named) want[static_cast<size_t>(value)] = name;
  EXPECT_EQ(t, want);  // 0, 3, 64, 128 and every other combination are empty
  EXPECT_EQ(t[3], "");
  EXPECT_EQ(t[64], "");
  EXPECT_EQ(t[128], "");
}

TEST(FixedTables, AxisUnitValueAndEffectNames) {
  const FixedNameTables& t = FixedTables();
  EXPECT_EQ(t.axes, (TextTable{"x-axis", "y-axis", "z-axis"}));
  // Slot 0 is empty because the named values start at 1; the axes above start at 0.
  EXPECT_EQ(t.unitValues, (TextTable{"",
                                     "ACTIVATION",
                                     "STANDINGMOVEORDERS",
                                     "STANDINGFIREORDERS",
                                     "HEALTH",
                                     "INBUILDSTANCE",
                                     "BUSY",
                                     "PIECE_XZ",
                                     "PIECE_Y",
                                     "UNIT_XZ",
                                     "UNIT_Y",
                                     "UNIT_HEIGHT",
                                     "XZ_ATAN",
                                     "XZ_HYPOT",
                                     "ATAN",
                                     "HYPOT",
                                     "GROUND_HEIGHT",
                                     "BUILD_PERCENT_LEFT",
                                     "YARD_OPEN",
                                     "BUGGER_OFF",
                                     "ARMORED"}));
  // The highest effect value is 259, so there are 260 slots, with a gap between the two groups of
  // names.
  TextTable sfx(260);
  sfx[0] = "SFXTYPE_VTOL";
  sfx[1] = "SFXTYPE_THRUST";
  sfx[2] = "SFXTYPE_WAKE1";
  sfx[3] = "SFXTYPE_WAKE2";
  sfx[4] = "SFXTYPE_REVERSEWAKE1";
  sfx[5] = "SFXTYPE_REVERSEWAKE2";
  sfx[257] = "SFXTYPE_WHITESMOKE";
  sfx[258] = "SFXTYPE_BLACKSMOKE";
  sfx[259] = "SFXTYPE_SUBBUBBLES";
  EXPECT_EQ(t.sfxTypes, sfx);  // 6 to 256 empty
}

// Slot takes a signed index and answers with empty text when it is negative or past the end, so
// callers can pass a number straight from a file.
TEST(FixedTables, LookupsOutsideGiveEmptyText) {
  const FixedNameTables& t = FixedTables();
  for (int64_t i : {int64_t{-1}, int64_t{3}, int64_t{INT32_MAX}, int64_t{INT32_MIN}})
    EXPECT_EQ(Slot(t.axes, i), "") << i;
  EXPECT_EQ(Slot(t.axes, 2), "z-axis");
  // For this table and the next two, the index is the table's size, the first one that is outside.
  EXPECT_EQ(Slot(t.sfxTypes, 260), "");
  EXPECT_EQ(Slot(t.explodeTypes, 16129), "");
  EXPECT_EQ(Slot(t.unitValues, 21), "");
  Session s;
  s.Load(BuildCob("script A\n  push_const 0\n  RETURN\n"));
  // A file without pieces has 82 slots, so 82 is again the first index outside.
  EXPECT_EQ(Slot(TablesOf(s).PieceNames, 82), "");
}

}  // namespace
}  // namespace quorvel::test

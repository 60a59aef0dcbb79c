/*
 * Runs hand-written script texts through the whole post-processing and checks the names that come
 * out for locals, constants and pieces. Each text goes in with its number of declaration lines
 * and, where needed, its piece names, and the result is compared without the two lines put on top.
 * Because the complete sequence runs, an expected line shows the joint effect of several steps.
 * Locals such as var00 get their names first, and the piece-number replacement then works on
 * piecenum, piece1 and piece2.
 */
#include <gtest/gtest.h>

#include "post_support.h"

namespace quorvel::test {
namespace {

TEST(PostLocalNaming, WellKnownScriptsGetTheirLocalNames) {
  // Heads alone are enough: the replacements edit head lines too.
  const std::pair<const char*, const char*> heads[] = {
      {"AimPrimary(var00,var01,var02)", "AimPrimary(heading,pitch,somebody_was_playing_with_my_cannon)"},
      {"AimFromPrimary(var00)", "AimFromPrimary(piecenum)"},
      {"QueryTransport(var00,var01)", "QueryTransport(piecenum,height)"},
      {"TransportDrop(var00,var01)", "TransportDrop(unitid,position)"},
      {"TransportPickup(var00)", "TransportPickup(unitid)"},
      {"QueryLand(var00,var01)", "QueryLand(piece1,piece2)"},
      {"FirePrimary(var00)", "FirePrimary(barrelnum)"},
      {"FireSecondary(var00)", "FireSecondary(barrelnum)"},
      {"SweetSpot(var00,var01)", "SweetSpot(piecenum,var01)"},
      {"Killed(var00,var01)", "Killed(severity,corpsetype)"},
      {"PilotLight(var00)", "PilotLight(choix)"},
      {"MotionControl(var00,var01,var02)", "MotionControl(moving,aiming,just_moved)"},
      {"SetSFXoccupy(var00)", "SetSFXoccupy(level)"},
      {"SetMaxReloadTime(var00)", "SetMaxReloadTime(time)"},
      {"StartBuilding(var00,var01,var02)", "StartBuilding(heading,pitch,usednow)"},
      {"TargetHeading(var00,var01,var02)", "TargetHeading(heading,pitch,usednow)"},
      {"Boom(var00,var01,var02,var03,var04)", "Boom(posxz,posy,dxz,dy,lenxz)"},
      {"BeginTransport(var00)", "BeginTransport(height)"},
      {"TargetCleared(var00)", "TargetCleared(which)"},
      {"SetSpeed(var00)", "SetSpeed(the_speed)"},
      {"SetDirection(var00)", "SetDirection(dir)"},
      {"rockunit(var00,var01)", "rockunit(anglex,anglez)"},
      {"Create(var00)", "Create(var00)"},
  };
  // The heads go in as one text, each a script without a body, so this also checks that the names
  // chosen for one script do not spill into the next, which starts with var00 again.
  Lines in, expected;
  for (const auto& [before, after] : heads) {
    in.push_back(before);
    expected.push_back(after);
  }
  // The length 360 keeps rockunit in the text so that its angles can be named. With the default 0
  // the script would be replaced by an include and its row would fail.
  EXPECT_EQ(PostBody(in, 0, {}, 360), expected);
}

// The parameter names are carried into the body whatever the letter case, so VAR01 becomes pitch
// just as var01 in the head does.
TEST(PostLocalNaming, BodyUsesTheNamesOfItsHead) {
  EXPECT_EQ(PostBody({"AimPrimary(var00,var01)", "\t{", "\t\tTURN turret to y-axis var00 SPEED <100.00>;",
                      "\t\tTURN sleeve to x-axis (0 - VAR01) SPEED <50.00>;", "\t}"},
                     0),
            (Lines{"AimPrimary(heading,pitch)", "\t{", "\t\tTURN turret to y-axis heading SPEED <100.00>;",
                   "\t\tTURN sleeve to x-axis (0 - pitch) SPEED <50.00>;", "\t}"}));
}

// Only a condition that is exactly the constant 1 turns into TRUE: "(10 )" and "(1 == moving )"
// stay. The replacement also writes the keyword, which is why "if" comes out as "IF". For
// RequestState the argument 0 gives ACTIVE and 1 gives INACTIVE.
TEST(PostLocalNaming, ConstantConditionsAndStateRequests) {
  EXPECT_EQ(PostBody({"Go()", "\t{", "\t\tWHILE (1 )", "\t\tif (1 )", "\t\tWHILE (10 )", "\t\tIF (1 == moving )",
                      "\t\tCALL-SCRIPT RequestState(0);", "\t\tSTART-SCRIPT requeststate(1);", "\t}"},
                     0),
            (Lines{"Go()", "\t{", "\t\tWHILE ( TRUE )", "\t\tIF ( TRUE )", "\t\tWHILE (10 )", "\t\tIF (1 == moving )",
                   "\t\tCALL-SCRIPT RequestState( ACTIVE );", "\t\tSTART-SCRIPT RequestState( INACTIVE );", "\t}"}));
}

// One body line before and after the run. The rows share a single script, so they are not
// independent of each other.
struct PieceCase {
  const char* before;
  const char* after;
};

TEST(PostLocalNaming, PieceNumbersBecomePieceNames) {
  const PieceCase cases[] = {
      {"\t\tpiecenum = 2 ;", "\t\tpiecenum = flare;"},
      {"\t\tpiecenum = 0;", "\t\tpiecenum = base;"},
      {"\t\tpiecenum =   1 ;", "\t\tpiecenum = turret;"},
      {"\t\tPIECENUM = 1 ;", "\t\tpiecenum = turret;"},  // changed by the next line's replacement
      {"\t\tpiecenum = 1 ;", "\t\tpiecenum = turret;"},
      {"\t\tpiecenum = 3 ;", "\t\tpiecenum = ;"},           // at the number of pieces
      {"\t\tpiecenum = 81 ;", "\t\tpiecenum = ;"},          // past the table
      {"\t\tpiecenum = 4294967296 ;", "\t\tpiecenum = ;"},  // no wrap to piece 0
      {"\t\tpiecenum = 123456789012345678901234567890 ;", "\t\tpiecenum = ;"},
      {"\t\tpiecenum = 12", "\t\tpiecenum = "},  // at the end of the line
      {"\t\tpiecenum = nanolathe ;", "\t\tpiecenum = nanolathe ;"},
      {"\t\tpiecenum = -1 ;", "\t\tpiecenum = -1 ;"},
      {"\t\tpiecenum = 1a ;", "\t\tpiecenum = 1a ;"},
      {"\t\tpiecenum = ", "\t\tpiecenum = "},
      {"\t\tpiece1 = 0 ;", "\t\tpiece1 = base;"},
      {"\t\tpiece2 = 2;", "\t\tpiece2 = flare;"},
      {"\t\tpiece2 = 7 ;", "\t\tpiece2 = ;"},
      {"\t\tpiece3 = 1 ;", "\t\tpiece3 = 1 ;"},
  };
  // The declaration and the head lines hold nothing to replace, so the expected text starts as a
  // copy of the input.
  Lines in = {"piece base ,turret ,flare ;", "Go()", "\t{"};
  Lines expected = in;
  for (const PieceCase& c : cases) {
    in.push_back(c.before);
    expected.push_back(c.after);
  }
  in.push_back("\t}");
  expected.push_back("\t}");
  Session s;
  // Numbers count from 0 in the order of this list: 0 is base, 1 is turret and 2 is flare. From 3
  // on there is no piece, and the number is replaced by an empty name.
  RunPost(s, in, 1, {"base", "turret", "flare"});
  EXPECT_EQ(Body(s), expected);
}

TEST(PostLocalNaming, PieceNumberReplacementReachesEveryLineHoldingItsText) {
  // The search text of a number before ";" has no blank after it, so it is
  // found at the start of a longer number too; a name that begins with a
  // digit is found by a later search.
  EXPECT_EQ(PostBody({"piece base ,turret ,7up ;", "Go()", "\t{", "\t\tpiecenum = 1;", "\t\tpiecenum = 10 ;",
                      "\t\tx = 1; PieceNum = 1 ;", "\t\tpiecenum = 2 ;", "\t\tpiecenum = 7;", "\t}"},
                     1, {"base", "turret", "7up"}),
            (Lines{"piece base ,turret ,7up ;", "Go()", "\t{", "\t\tpiecenum = turret;", "\t\tpiecenum = turret0 ;",
                   "\t\tx = 1; piecenum = turret ;", "\t\tpiecenum = up;", "\t\tpiecenum = ;", "\t}"}));
}

// The piece numbers can be found only after the locals have been named: "var00 = 1 ;" has to
// become "piecenum = 1 ;" before it can become "piecenum = turret;". The same var00 is piecenum in
// QueryPrimary and piece1 in QueryLand, so the naming must stay within each script.
TEST(PostLocalNaming, PieceNumberOfALocalNamedAtStepEight) {
  EXPECT_EQ(PostBody({"piece base ,turret ;", "QueryPrimary(var00)", "\t{", "\t\tvar00 = 1 ;", "\t}",
                      "QueryLand(var00,var01)", "\t{", "\t\tvar00 = 0 ;", "\t\tvar01 = 1 ;", "\t}"},
                     1, {"base", "turret"}),
            (Lines{"piece base ,turret ;", "QueryPrimary(piecenum)", "\t{", "\t\tpiecenum = turret;", "\t}",
                   "QueryLand(piece1,piece2)", "\t{", "\t\tpiece1 = base;", "\t\tpiece2 = turret;", "\t}"}));
}

}  // namespace
}  // namespace quorvel::test

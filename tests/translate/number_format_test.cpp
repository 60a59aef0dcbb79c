// Hundredths text and the four conversions of the motion commands, including
// values whose products leave the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "translate/forms.h"
#include "translate/walk_fixture.h"

namespace quorvel::test {
namespace {

// Checks how fixed-point script values become decimal text. The first test calls FormatHundredths
// directly; the others go through whole motion statements, where ListingFor builds a script that
// prints one constant and LineFor builds the line it should give, so the two have to agree for
// each Kind. The values cluster around zero, the rounding steps and the 32-bit limits, where
// truncation, sign and overflow show.
TEST(FormatHundredths, ZeroWholePartAndTwoDecimals) {
  // Zero alone prints without decimals. For -12 the whole part is 0 and carries no sign, so the
  // minus has to be written separately. The last two rows are the angle results for INT32_MIN and
  // INT32_MAX.
  const struct {
    int64_t h;
    const char* text;
  } cases[] = {
      {0, "0"},
      {100, "1.00"},
      {9000, "90.00"},
      {250, "2.50"},
      {12, "0.12"},
      {5, "0.05"},
      {1, "0.01"},
      {-12, "-0.12"},
      {-123, "-1.23"},
      {-5, "-0.05"},
      {-100, "-1.00"},
      {123456789, "1234567.89"},
      {-1179648000, "-11796480.00"},
      {1179647999, "11796479.99"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHundredths(c.h), c.text) << "h = " << c.h;
}

// Picks both the conversion formula and the statement that applies it.
enum class Kind { Linear, LinearSpeed, Angle, AngularSpeed };

// A statement that prints one constant of the kind between "<" and ">".
std::string ListingFor(Kind kind, int64_t v) {
  const std::string push = "push_const " + std::to_string(v) + "\n";
  // MOVE takes its target from the top push, so the speed under test goes below local 0; SPIN
  // takes the speed from the top, so the value goes last.
  switch (kind) {
    case Kind::Linear: return push + "@W:\nMOVE_NOW 0 1";
    case Kind::LinearSpeed: return push + "push_local 0\n@W:\nMOVE 0 1";
    case Kind::Angle: return push + "@W:\nTURN_NOW 0 1";
    case Kind::AngularSpeed: return "push_const 0\n" + push + "@W:\nSPIN 0 1";
  }
  return "";
}

std::string LineFor(Kind kind, const std::string& number) {
  switch (kind) {
    case Kind::Linear: return "\t\tMOVE base to y-axis <" + number + "> NOW;";
    case Kind::LinearSpeed: return "\t\tMOVE base to y-axis var00 SPEED <" + number + ">;";
    case Kind::Angle: return "\t\tTURN base to y-axis <" + number + "> NOW;";
    case Kind::AngularSpeed: return "\t\tSPIN base around y-axis  SPEED <" + number + ">;";
  }
  return "";
}

TEST(NumberConversions, ExtremeAndBoundaryValues) {
  // INT32_MAX * 10 is 21474836470, which needs a 64-bit product; divided by 16384 it truncates to
  // 1310719, printed as 13107.19. LinearSpeed divides first, so 409600 / 163840 gives 2 and the
  // half is lost.
  const struct {
    Kind kind;
    int64_t v;
    const char* text;
  } cases[] = {
      // v * 10 / 16384, truncated toward zero
      {Kind::Linear, INT32_MIN, "-13107.20"},
      {Kind::Linear, INT32_MAX, "13107.19"},
      {Kind::Linear, -1, "0"},
      {Kind::Linear, 1, "0"},
      {Kind::Linear, 163839, "0.99"},
      {Kind::Linear, 163840, "1.00"},
      {Kind::Linear, -163839, "-0.99"},
      {Kind::Linear, 16384, "0.10"},
      // (v / 163840) * 100: whole units only
      {Kind::LinearSpeed, INT32_MIN, "-13107.00"},
      {Kind::LinearSpeed, INT32_MAX, "13107.00"},
      {Kind::LinearSpeed, -1, "0"},
      {Kind::LinearSpeed, 1, "0"},
      {Kind::LinearSpeed, 163839, "0"},
      {Kind::LinearSpeed, 163840, "1.00"},
      {Kind::LinearSpeed, -163839, "0"},
      {Kind::LinearSpeed, -163840, "-1.00"},
      {Kind::LinearSpeed, 409600, "2.00"},
      // v * 36000 / 65536
      {Kind::Angle, INT32_MIN, "-11796480.00"},
      {Kind::Angle, INT32_MAX, "11796479.99"},
      {Kind::Angle, -1, "0"},
      {Kind::Angle, 1, "0"},
      {Kind::Angle, 2, "0.01"},
      {Kind::Angle, 5, "0.02"},
      {Kind::Angle, -8192, "-45.00"},
      {Kind::Angle, 65536, "360.00"},
      {Kind::Angle, 163839, "899.99"},
      {Kind::Angle, 163840, "900.00"},
      // v * 100 / 182
      {Kind::AngularSpeed, INT32_MIN, "-11799360.70"},
      {Kind::AngularSpeed, INT32_MAX, "11799360.69"},
      {Kind::AngularSpeed, -1, "0"},
      {Kind::AngularSpeed, 1, "0"},
      {Kind::AngularSpeed, 182, "1.00"},
      {Kind::AngularSpeed, -182, "-1.00"},
      {Kind::AngularSpeed, 163839, "900.21"},
      {Kind::AngularSpeed, 163840, "900.21"},
  };
  for (const auto& c : cases) {
    const std::string listing = ListingFor(c.kind, c.v);
    // One push lies below MOVE_NOW and TURN_NOW, two below MOVE and SPIN. At two words each, the
    // walk ends one word below them, at -3 or -5.
    RunStatementCase({.name = listing,
                      .listing = listing,
                      .lines = {LineFor(c.kind, c.text)},
                      .after = -(c.kind == Kind::Linear || c.kind == Kind::Angle ? 3 : 5)});
  }
}

// In a compound the angle brackets give way to parentheses around the whole sum. Both TURN
// operands are converted, while in the MOVE case the right one prints as the raw integer. Two
// pushes and an operator are five words, hence -6.
TEST(NumberConversions, CompoundConstantsHaveNoBrackets) {
  RunStatementTable({
      {.name = "extreme angles in a compound TURN target",
       .listing = "push_const -0x80000000\npush_const 0x7FFFFFFF\nADD\n@W:\nTURN_NOW 0 1",
       .lines = {"\t\tTURN base to y-axis (-11796480.00 + 11796479.99) NOW;"},
       .after = -6},
      {.name = "extreme left operand of a compound MOVE target",
       .listing = "push_const -0x80000000\npush_const 0x7FFFFFFF\nSUB\n@W:\nMOVE_NOW 0 1",
       .lines = {"\t\tMOVE base to y-axis (-13107.20 - 2147483647) NOW;"},
       .after = -6},
  });
}

}  // namespace
}  // namespace quorvel::test

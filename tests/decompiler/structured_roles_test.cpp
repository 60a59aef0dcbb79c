// Names by role: the arguments of the engine's and the mods' standard
// scripts, statics by what their code does, signal masks by the scripts that
// use them, pieces and truth values where numbers stand for them, and the
// mod's own headers. Every case must also compile back to the file's code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decompiler/headers.h"
#include "decompiler/round_trip.h"
#include "structured_support.h"

namespace quorvel::test {
namespace {

std::string AllLines(const decompiler::StructuredText& text) {
  std::string all;
  for (const std::string& line : text.lines) all += line + "\n";
  return all;
}

// The rows fill these fields by position; headers stands last so that a row without any can leave
// it off.
struct RoleCase {
  const char* name;
  std::string listing;
  std::vector<std::string> pieces;
  std::string text;  // the whole text
  std::vector<decompiler::HeaderFile> headers = {};
};

// The checks are expectations, so a row that fails does not keep the later ones from running. A
// file that is refused does: FileOf throws, and that ends the test.
void RunRoleTable(const std::vector<RoleCase>& cases) {
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The count of statics is fixed at 2, so each expected text declares two, even where its
    // script uses only one.
    const CobFile file = FileOf(BuildCob(WithScript(c.listing), c.pieces, 2));
    const decompiler::ModHeaders headers = decompiler::ParseHeaders(c.headers);
    const decompiler::StructuredText text = decompiler::Decompile(file, {}, headers);
    EXPECT_EQ(AllLines(text), c.text);
    // Needs the headers the text was made with: a text that includes EXPtype.h has no define of
    // SHATTER itself, and its value is found only there.
    const decompiler::RoundTrip back = decompiler::VerifyRoundTrip(file, text, headers);
    EXPECT_TRUE(back.Complete()) << decompiler::RoundTripSummary(back);
  }
}

TEST(StructuredRoles, ArgumentsPiecesStaticsAndSignalsByRole) {
  // In the first row the masks 4 and 2 become SIG_AIM_2 and SIG_AIM after the scripts AimWeapon2
  // and AimPrimary, and the 1 put into piecenum becomes turret, piece 1, while the 1 that is
  // returned stays a number. In the last row the piece Heading blocks the argument name heading
  // despite its capital, so arg0 stands. Static 0 there also receives pitch, and the 0 stored in
  // it is written 0, not FALSE.
  RunRoleTable({
      {"aim and query scripts, by weapon number or by ordinal",
       "script AimWeapon2\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 4\nSIGNAL\npush_const 4\nSET_SIGNAL_MASK\n"
       "push_local 0\nPOP_STATIC 0\npush_const 1\nRETURN\n"
       "script AimFromPrimary\nCREATE_LOCAL\npush_const 1\npush_static 1\nADD\nPOP_LOCAL 0\npush_const 0\nRETURN\n"
       "script AimPrimary\nCREATE_LOCAL\nCREATE_LOCAL\npush_const 2\nSIGNAL\npush_const 1\nRETURN",
       StructuredPieces(),
       "piece base, turret, arm, door;\nstatic-var static0, static1;\n\n#define SIG_AIM 2\n#define SIG_AIM_2 4\n\n"
       "AimWeapon2(heading, pitch)\n{\n\tsignal SIG_AIM_2;\n\tset-signal-mask SIG_AIM_2;\n\tstatic0 = heading;\n"
       "\treturn (1);\n}\n\n"
       "AimFromPrimary(piecenum)\n{\n\tpiecenum = turret + static1;\n}\n\n"
       "AimPrimary(heading, pitch)\n{\n\tsignal SIG_AIM;\n\treturn (1);\n}\n"},
      {"a moving flag holds TRUE and FALSE; a fire script steps its gun",
       "script StartMoving\npush_const 8\nSIGNAL\npush_const 1\nPOP_STATIC 1\npush_const 0\nRETURN\n"
       "script StopMoving\npush_const 8\nSIGNAL\npush_const 0\nPOP_STATIC 1\npush_const 0\nRETURN\n"
       "script FireWeapon1\npush_static 0\npush_const 1\nADD\nPOP_STATIC 0\n"
       "push_static 1\nJUMP_IF_FALSE @end\npush_static 0\npush_const 1\nSUB\nPOP_STATIC 0\n@end:\npush_const 0\nRETURN",
       StructuredPieces(),
       "piece base, turret, arm, door;\nstatic-var gun_1, bMoving;\n\n#define SIG_MOVE 8\n\n"
       "StartMoving()\n{\n\tsignal SIG_MOVE;\n\tbMoving = TRUE;\n}\n\n"
       "StopMoving()\n{\n\tsignal SIG_MOVE;\n\tbMoving = FALSE;\n}\n\n"
       "FireWeapon1()\n{\n\t++gun_1;\n\tif (bMoving)\n\t{\n\t\t--gun_1;\n\t}\n}\n"},
      {"names the file takes step aside: a piece heading, a script bMoving",
       "script AimWeapon1\nCREATE_LOCAL\nCREATE_LOCAL\npush_local 1\nPOP_STATIC 0\npush_const 1\nRETURN\n"
       "script StartMoving\npush_const 1\nPOP_STATIC 1\npush_const 0\nRETURN\n"
       "script StopMoving\npush_const 0\nPOP_STATIC 0\npush_const 0\nRETURN\n"
       "script bMoving\npush_const 0\nRETURN",
       {"base", "Heading"},
       "piece base, Heading;\nstatic-var bMoving2, bMoving3;\n\n"
       "AimWeapon1(arg0, pitch)\n{\n\tbMoving2 = pitch;\n\treturn (1);\n}\n\n"
       "StartMoving()\n{\n\tbMoving3 = TRUE;\n}\n\nStopMoving()\n{\n\tbMoving2 = 0;\n}\n\nbMoving()\n{\n\treturn "
       "(0);\n}\n"},
  });
}

TEST(StructuredRoles, TheModsHeadersNameConstantsAndAreIncluded) {
  // The same code serves every row, so only the headers and the pieces change the text. The
  // explosion type is 1 | 128, and the value read is number 82.
  const std::string explode =
      "push_const 1\npush_const 128\nBITWISE_OR\nEXPLODE 0\npush_const 82\nGET_UNIT_VALUE\nPOP_STATIC 0\n"
      "push_const 0\nRETURN";
  // Here 128 is written 0x80 after a tab, and SHATTER has a comment behind it, yet both must match
  // by value. ONE_OF has no value; it matters in the row where a piece has that name.
  const decompiler::HeaderFile constants{"EXPtype.h",
                                         "// flags\n#define SHATTER 1 /* whole */\n#define NOHEATCLOUD\t0x80\n"
                                         "#define HEADING 82\n#define ONE_OF(a) (a)\n"};
  // Agrees with EXPtype.h on all three values and comes first in its row's list, yet EXPtype.h is
  // the one included.
  const decompiler::HeaderFile other{"other.h", "#define SHATTER 1\n#define NOHEATCLOUD 128\n#define HEADING 82\n"};
  // The static-var line makes this more than a header of definitions. It names only 128; SHATTER
  // and HEADING then come from the game's names, as in the row without headers.
  const decompiler::HeaderFile code{"smoke.h", "#define NOHEATCLOUD 128\nstatic-var smoke;\n"};
  RunRoleTable({
      {"the customary header gives every name",
       explode,
       StructuredPieces(),
       "#include \"EXPtype.h\"\npiece base, turret, arm, door;\nstatic-var static0, static1;\n\n"
       "Main()\n{\n\texplode base type SHATTER | NOHEATCLOUD;\n\tstatic0 = get HEADING;\n}\n",
       {other, constants}},
      {"a header with code is not included: its names are defined here",
       explode,
       StructuredPieces(),
       "#define SHATTER 1\n#define NOHEATCLOUD 128\n#define HEADING 82\npiece base, turret, arm, door;\n"
       "static-var static0, static1;\n\nMain()\n{\n\texplode base type SHATTER | NOHEATCLOUD;\n"
       "\tstatic0 = get HEADING;\n}\n",
       {code}},
      {"a header whose macro is a piece's name is not included",
       explode,
       {"base", "ONE_OF"},
       "#define SHATTER 1\n#define NOHEATCLOUD 128\n#define HEADING 82\npiece base, ONE_OF;\n"
       "static-var static0, static1;\n\nMain()\n{\n\texplode base type SHATTER | NOHEATCLOUD;\n"
       "\tstatic0 = get HEADING;\n}\n",
       {constants}},
      {"without headers the game's names stand, a flag of no name as a number", explode, StructuredPieces(),
       "#define SHATTER 1\n#define HEADING 82\npiece base, turret, arm, door;\nstatic-var static0, static1;\n\n"
       "Main()\n{\n\texplode base type SHATTER | 128;\n\tstatic0 = get HEADING;\n}\n"},
  });
}

TEST(StructuredRoles, HeadersKeepOnlyNumbersThatAgree) {
  // Two headers give one name two values: neither is a number of the mod's.
  // The same value twice stands; a name that is also a macro with arguments
  // is no number.
  const decompiler::ModHeaders h = decompiler::ParseHeaders(
      {{"a.h",
        "#include \"B.H\"\n#define X -3\n#define Y 7\n#define Z (4)\n#define W 1 + 2\n#define V 5\n#define U 2\n"},
       {"b.h", "#define Y 8\n#define V 5\n#define U(x) x\n"}});
  EXPECT_EQ(h.ValueOf("X"), std::optional<int32_t>(-3));
  EXPECT_EQ(h.ValueOf("Z"), std::optional<int32_t>(4));
  EXPECT_EQ(h.ValueOf("V"), std::optional<int32_t>(5));
  EXPECT_FALSE(h.ValueOf("Y").has_value());
  // The body 1 + 2 is not worked out to 3.
  EXPECT_FALSE(h.ValueOf("W").has_value());
  EXPECT_FALSE(h.ValueOf("U").has_value());
  EXPECT_FALSE(h.ValueOf("NOWHERE").has_value());
  // The values looked up are those the defines themselves give.
  for (const char* name : {"X", "Y", "Z", "W", "V", "U", "NOWHERE"})
    EXPECT_EQ(h.ValueOf(name), h.ScanValueOf(name)) << name;
  // The file a.h asks for "B.H" and gets index 1, b.h: case does not count in the name.
  EXPECT_EQ(h.includes[0], std::vector<int32_t>{1});
  // Neither the include in a.h nor the macro with arguments in b.h counts as code.
  EXPECT_TRUE(h.onlyDefinitions[0] && h.onlyDefinitions[1]);
}

}  // namespace
}  // namespace quorvel::test

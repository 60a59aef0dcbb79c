/*
 * Names explosion types, axes, unit values and effect types in tables indexed by the number
 * itself, so a lookup needs no search and an unnamed slot reads as empty text.
 */
#include "cob/fixed_tables.h"

namespace quorvel {

const FixedNameTables& FixedTables() {
  // Built once, on the first call, even when threads race; later calls share it.
  static const FixedNameTables tables = [] {
    FixedNameTables t;
    TextTable& explode = t.explodeTypes;
    // Highest index plus one: indexing does not grow the table. Combined bits such as 3 (1 + 2)
    // stay empty.
    explode.resize(16129);
    explode[1] = "SHATTER";
    explode[2] = "EXPLODE_ON_HIT";
    explode[4] = "FALL";
    explode[8] = "SMOKE";
    explode[16] = "FIRE";
    explode[32] = "BITMAPONLY";
    explode[256] = "BITMAP1";
    explode[512] = "BITMAP2";
    explode[1024] = "BITMAP3";
    explode[2048] = "BITMAP4";
    explode[4096] = "BITMAP5";
    explode[8192] = "BITMAPNUKE";
    // The six bitmap bits together: 256 + 512 + 1024 + 2048 + 4096 + 8192 = 16128.
    explode[16128] = "BITMAPMASK";

    t.axes = {"x-axis", "y-axis", "z-axis"};

    // Position is the number: empty slot 0 makes ACTIVATION 1 and ARMORED 20, so inserting midway
    // renumbers the rest.
    t.unitValues = {"",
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
                    "ARMORED"};

    TextTable& sfx = t.sfxTypes;
    // Slots 6 to 256 stay empty.
    sfx.resize(260);
    sfx[0] = "SFXTYPE_VTOL";
    sfx[1] = "SFXTYPE_THRUST";
    sfx[2] = "SFXTYPE_WAKE1";
    sfx[3] = "SFXTYPE_WAKE2";
    sfx[4] = "SFXTYPE_REVERSEWAKE1";
    sfx[5] = "SFXTYPE_REVERSEWAKE2";
    sfx[257] = "SFXTYPE_WHITESMOKE";
    sfx[258] = "SFXTYPE_BLACKSMOKE";
    sfx[259] = "SFXTYPE_SUBBUBBLES";
    return t;
  }();
  return tables;
}

}  // namespace quorvel

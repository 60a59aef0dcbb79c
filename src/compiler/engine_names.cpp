/*
 * Turns engine names into numbers and numbers back into names by walking one constant table of
 * rows, each holding a name, a value and a kind. A search by name needs no kind, because no
 * spelling stands in two rows, and the row it finds tells the caller which kind it has. A search
 * by number must be given the kind, because the three kinds number their values independently. The
 * table is built at compile time and nothing changes it, so calls may come in any order.
 */
#include "compiler/engine_names.h"

#include <algorithm>
#include <array>

namespace quorvel::compiler {

namespace {

using enum EngineKind;

// Built from what the engine does with each number (values 1024 and up of
// get and set are shared variables, and effect types 1024 and up are
// numbered effects and weapons: neither has names).
constexpr EngineName kNames[] = {
    {"SHATTER", 1, ExplodeFlag},
    {"EXPLODE_ON_HIT", 2, ExplodeFlag},
    {"FALL", 4, ExplodeFlag},
    {"SMOKE", 8, ExplodeFlag},
    {"FIRE", 16, ExplodeFlag},
    {"BITMAPONLY", 32, ExplodeFlag},
    {"NOCEGTRAIL", 64, ExplodeFlag},
    {"NOHEATCLOUD", 128, ExplodeFlag},
    {"BITMAP1", 256, ExplodeFlag},
    {"BITMAP2", 512, ExplodeFlag},
    {"BITMAP3", 1024, ExplodeFlag},
    {"BITMAP4", 2048, ExplodeFlag},
    {"BITMAP5", 4096, ExplodeFlag},
    {"BITMAPNUKE", 8192, ExplodeFlag},
    {"RECURSIVE", 16384, ExplodeFlag},

    {"SFXTYPE_VTOL", 0, EffectType},
    {"SFXTYPE_WAKE1", 2, EffectType},
    {"SFXTYPE_WAKE2", 3, EffectType},
    {"SFXTYPE_REVERSEWAKE1", 4, EffectType},
    {"SFXTYPE_REVERSEWAKE2", 5, EffectType},
    {"SFXTYPE_WHITESMOKE", 257, EffectType},
    {"SFXTYPE_BLACKSMOKE", 258, EffectType},
    {"SFXTYPE_SUBBUBBLES", 259, EffectType},

    {"ACTIVATION", 1, UnitValue},
    {"STANDINGMOVEORDERS", 2, UnitValue},
    {"STANDINGFIREORDERS", 3, UnitValue},
    {"HEALTH", 4, UnitValue},
    {"INBUILDSTANCE", 5, UnitValue},
    {"BUSY", 6, UnitValue},
    {"PIECE_XZ", 7, UnitValue},
    {"PIECE_Y", 8, UnitValue},
    {"UNIT_XZ", 9, UnitValue},
    {"UNIT_Y", 10, UnitValue},
    {"UNIT_HEIGHT", 11, UnitValue},
    {"XZ_ATAN", 12, UnitValue},
    {"XZ_HYPOT", 13, UnitValue},
    {"ATAN", 14, UnitValue},
    {"HYPOT", 15, UnitValue},
    {"GROUND_HEIGHT", 16, UnitValue},
    {"BUILD_PERCENT_LEFT", 17, UnitValue},
    {"YARD_OPEN", 18, UnitValue},
    {"BUGGER_OFF", 19, UnitValue},
    {"ARMORED", 20, UnitValue},
    {"IN_WATER", 28, UnitValue},
    {"CURRENT_SPEED", 29, UnitValue},
    {"VETERAN_LEVEL", 32, UnitValue},
    {"ON_ROAD", 34, UnitValue},
    {"MAX_ID", 70, UnitValue},
    {"MY_ID", 71, UnitValue},
    {"UNIT_TEAM", 72, UnitValue},
    {"UNIT_BUILD_PERCENT_LEFT", 73, UnitValue},
    {"UNIT_ALLIED", 74, UnitValue},
    {"MAX_SPEED", 75, UnitValue},
    {"CLOAKED", 76, UnitValue},
    {"WANT_CLOAK", 77, UnitValue},
    {"GROUND_WATER_HEIGHT", 78, UnitValue},
    {"UPRIGHT", 79, UnitValue},
    {"POW", 80, UnitValue},
    {"PRINT", 81, UnitValue},
    {"HEADING", 82, UnitValue},
    {"TARGET_ID", 83, UnitValue},
    {"LAST_ATTACKER_ID", 84, UnitValue},
    {"LOS_RADIUS", 85, UnitValue},
    {"AIR_LOS_RADIUS", 86, UnitValue},
    {"RADAR_RADIUS", 87, UnitValue},
    {"JAMMER_RADIUS", 88, UnitValue},
    {"SONAR_RADIUS", 89, UnitValue},
    {"SONAR_JAM_RADIUS", 90, UnitValue},
    {"SEISMIC_RADIUS", 91, UnitValue},
    {"DO_SEISMIC_PING", 92, UnitValue},
    {"CURRENT_FUEL", 93, UnitValue},
    {"TRANSPORT_ID", 94, UnitValue},
    {"SHIELD_POWER", 95, UnitValue},
    {"STEALTH", 96, UnitValue},
    {"CRASHING", 97, UnitValue},
    {"CHANGE_TARGET", 98, UnitValue},
    {"CEG_DAMAGE", 99, UnitValue},
    {"COB_ID", 100, UnitValue},
    {"PLAY_SOUND", 101, UnitValue},
    {"KILL_UNIT", 102, UnitValue},
    {"SET_WEAPON_UNIT_TARGET", 106, UnitValue},
    {"SET_WEAPON_GROUND_TARGET", 107, UnitValue},
    {"SONAR_STEALTH", 108, UnitValue},
    {"REVERSING", 109, UnitValue},
    {"LUA0", 110, UnitValue},
    {"LUA1", 111, UnitValue},
    {"LUA2", 112, UnitValue},
    {"LUA3", 113, UnitValue},
    {"LUA4", 114, UnitValue},
    {"LUA5", 115, UnitValue},
    {"LUA6", 116, UnitValue},
    {"LUA7", 117, UnitValue},
    {"LUA8", 118, UnitValue},
    {"LUA9", 119, UnitValue},
    {"FLANK_B_MODE", 120, UnitValue},
    {"FLANK_B_DIR", 121, UnitValue},
    {"FLANK_B_MOBILITY_ADD", 122, UnitValue},
    {"FLANK_B_MAX_DAMAGE", 123, UnitValue},
    {"FLANK_B_MIN_DAMAGE", 124, UnitValue},
    {"WEAPON_RELOADSTATE", 125, UnitValue},
    {"WEAPON_RELOADTIME", 126, UnitValue},
    {"WEAPON_ACCURACY", 127, UnitValue},
    {"WEAPON_SPRAY", 128, UnitValue},
    {"WEAPON_RANGE", 129, UnitValue},
    {"WEAPON_PROJECTILE_SPEED", 130, UnitValue},
    // The engine's source spells these two COB_MIN and COB_MAX; headers, MIN and MAX.
    {"MIN", 131, UnitValue},
    {"MAX", 132, UnitValue},
    {"ABS", 133, UnitValue},
    {"GAME_FRAME", 134, UnitValue},
    {"KSIN", 135, UnitValue},
    {"KCOS", 136, UnitValue},
    {"KTAN", 137, UnitValue},
    {"SQRT", 138, UnitValue},
    {"PIECE_HEADING", 139, UnitValue},
};

}  // namespace

// The span views the table itself and copies nothing. The table has static storage, so the span
// and the names in its rows stay valid for the whole run of the program.
std::span<const EngineName> EngineNames() { return kNames; }

// The comparison is exact, so "NOHEATCLOUD" gives the row with value 128 and kind ExplodeFlag,
// while "noheatcloud" gives nullptr. The first match is returned, so a new row that repeats a
// spelling already present, even under another kind, could not be reached from here.
const EngineName* FindEngineName(std::string_view name) {
  // Only a source's undefined names come here: a walk is quick enough.
  const auto found =
      std::find_if(std::begin(kNames), std::end(kNames), [&](const EngineName& n) { return n.name == name; });
  // The pointer leads into the table, so the caller must not free it and may keep it. It has to be
  // tested before use, since an unknown name gives nullptr.
  return found == std::end(kNames) ? nullptr : &*found;
}

// The value is compared as a whole and is not split into flags. With ExplodeFlag, 4 gives "FALL",
// but 3, which is SHATTER and EXPLODE_ON_HIT together, gives an empty view, so a caller that wants
// names for combined flags has to ask for one bit at a time.
std::string_view EngineNameOf(EngineKind kind, int32_t value) {
  // Both fields must match: 4 is "FALL" as an ExplodeFlag, "SFXTYPE_REVERSEWAKE1" as an EffectType
  // and "HEALTH" as a UnitValue.
  for (const EngineName& n : kNames)
    if (n.kind == kind && n.value == value) return n.name;
  // Reached for numbers in the gaps too, such as UnitValue 21, which lies between ARMORED at 20
  // and IN_WATER at 28.
  return {};
}

}  // namespace quorvel::compiler

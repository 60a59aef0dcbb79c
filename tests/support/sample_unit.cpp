/*
 * Builds a complete COB file in memory from a text listing, which BuildCob assembles together with
 * the piece names and the number of static variables. The listing names nothing by name: scripts,
 * pieces and statics are numbers that count from 0 in their order of appearance. START_SCRIPT 2 0,
 * for example, starts the third script, RestoreAfterDelay, without arguments. Reordering the
 * scripts means renumbering those operands.
 */
#include "support/sample_unit.h"

#include "support/cob_assembler.h"

namespace quorvel::test {

namespace {

// Pieces: 0 base, 1 turret, 2 sleeve, 3 barrel, 4 flare.
// Static variables: 0 restore delay, 1 aiming flag, 2 unused.
constexpr const char* kListing = R"(
script Create
  HIDE 4
  push_const 3000
  POP_STATIC 0
  START_SCRIPT 1 0            # SmokeUnit()
  push_const 0
  RETURN

script SmokeUnit
  CREATE_LOCAL
  CREATE_LOCAL
@loop:
  push_const 1
  JUMP_IF_FALSE @done
  push_const 4
  GET_UNIT_VALUE
  POP_LOCAL 0
  push_local 0
  push_const 66
  LESS
  JUMP_IF_FALSE @healthy
  push_const 258
  EMIT_SFX 0
@healthy:
  push_local 0
  push_const 50
  MUL
  POP_LOCAL 1
  push_local 1
  SLEEP
  JUMP @loop
@done:
  push_const 0
  RETURN

script RestoreAfterDelay
  push_static 0
  SLEEP
  push_const 27300
  push_const 0
  TURN 1 1
  push_const 27300
  push_const 0
  TURN 2 0
  push_const 0
  SET_SIGNAL_MASK
  push_const 0
  RETURN

script AimPrimary
  CREATE_LOCAL
  CREATE_LOCAL
  push_const 2
  SIGNAL
  push_const 2
  SET_SIGNAL_MASK
  push_const 18200
  push_local 0
  TURN 1 1
  push_const 9100
  push_const 0
  push_local 1
  SUB
  TURN 2 0
  WAIT_FOR_TURN 1 1
  WAIT_FOR_TURN 2 0
  START_SCRIPT 2 0            # RestoreAfterDelay()
  push_const 1
  RETURN

script FirePrimary
  push_const -409600
  MOVE_NOW 3 2
  push_const 1638400
  push_const 0
  MOVE 3 2
  push_const 1
  RETURN

script QueryPrimary
  CREATE_LOCAL
  push_const 4
  POP_LOCAL 0
  push_const 0
  RETURN

script AimFromPrimary
  CREATE_LOCAL
  push_const 1
  POP_LOCAL 0
  push_const 0
  RETURN

script Killed
  CREATE_LOCAL
  CREATE_LOCAL
  push_local 0
  push_const 25
  LESS_EQUAL
  JUMP_IF_FALSE @severe
  push_const 1
  POP_LOCAL 1
  push_const 32
  EXPLODE 0
  push_const 32
  EXPLODE 1
@severe:
  push_local 0
  push_const 25
  GREATER
  JUMP_IF_FALSE @end
  push_const 2
  POP_LOCAL 1
  push_const 256
  push_const 1
  BITWISE_OR
  EXPLODE 0
  push_const 2
  push_const 16
  BITWISE_OR
  push_const 8
  BITWISE_OR
  EXPLODE 3
@end:
  push_const 0
  RETURN
)";

}  // namespace

// The order of the names must match the piece numbers in the listing: HIDE 4 hides "flare", and
// TURN 1 1 turns "turret". The last argument declares three statics, although the listing reads
// and writes just static 0, so the declaration line has names that no statement uses.
std::vector<uint8_t> SampleUnitCob() { return BuildCob(kListing, {"base", "turret", "sleeve", "barrel", "flare"}, 3); }

}  // namespace quorvel::test

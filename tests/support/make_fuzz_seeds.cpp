// Writes a starting set of COB files for the fuzzer: the sample unit and
// small units that reach every statement form and the passes that name
// well-known scripts. quorvel-make-fuzz-seeds DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/cob_assembler.h"
#include "support/sample_unit.h"

namespace {

using quorvel::test::BuildCob;

// One seed file: `name` becomes the file name before .cob, and the other three fields go to
// BuildCob as they are. The listing refers to pieces and static variables by number, so both must
// reach its highest index: "motion" uses statics 0 to 2 and pieces 0 to 2, hence a count of 3 and
// three names.
struct Seed {
  const char* name;
  const char* listing;
  std::vector<std::string> pieces;
  int32_t statics;
};

// Labels such as @end stand for the word that follows them. In "blocks" a forward JUMP before
// @else separates the two branches of an IF, while the JUMP back to @loop makes a loop of the
// second test. A script operand counts from 0 in listing order, so START_SCRIPT 1 2 in "calls"
// starts RequestState with the two values pushed before it. Adding or moving a script therefore
// changes what the calls above and below it refer to.
const Seed kSeeds[] = {
    {"blocks",
     R"(
script Create
  CREATE_LOCAL
  push_local 0
  push_const 1
  EQUAL
  JUMP_IF_FALSE @else
  SHOW 0
  JUMP @end
@else:
  HIDE 1
@end:
@loop:
  push_local 0
  push_const 10
  LESS
  JUMP_IF_FALSE @out
  push_local 0
  push_const 1
  ADD
  POP_LOCAL 0
  JUMP @loop
@out:
  push_const 0
  RETURN
)",
     {"base", "turret"},
     0},
    {"motion",
     R"(
script MotionControl
  CREATE_LOCAL
  CREATE_LOCAL
  push_static 0
  POP_LOCAL 0
  push_static 1
  NOT
  JUMP_IF_FALSE @still
  push_const 1
  POP_STATIC 2
@still:
  push_const 65536
  push_const 10
  MOVE 0 1
  push_const 9100
  push_const 5
  TURN 1 2
  push_const 100
  push_const 4
  SPIN 1 1
  push_const 50
  STOP_SPIN 1 1
  WAIT_FOR_MOVE 0 1
  WAIT_FOR_TURN 1 2
  push_const 0
  MOVE_NOW 0 0
  push_const 0
  TURN_NOW 1 1
  push_const 0
  RETURN
)",
     {"base", "turret", "barrel"},
     3},
    {"units",
     R"(
script Killed
  CREATE_LOCAL
  CREATE_LOCAL
  push_local 0
  push_const 25
  LESS_EQUAL
  JUMP_IF_FALSE @big
  push_const 1
  POP_LOCAL 1
  EXPLODE 0
  push_const 0
  RETURN
@big:
  push_const 3
  POP_LOCAL 1
  EXPLODE 1
  push_const 0
  RETURN
script SetSFXoccupy
  CREATE_LOCAL
  push_local 0
  POP_STATIC 0
  push_const 0
  RETURN
script QueryPrimary
  CREATE_LOCAL
  push_const 2
  POP_LOCAL 0
  push_const 0
  RETURN
script RockUnit
  CREATE_LOCAL
  CREATE_LOCAL
  push_local 0
  push_const 500
  DIV
  POP_LOCAL 0
  push_const 0
  RETURN
)",
     {"base", "flare", "barrel"},
     2},
    {"expressions",
     R"(
script Go
  CREATE_LOCAL
  push_const 1
  push_const 9
  RAND
  push_local 0
  MUL
  push_static 0
  BITWISE_AND
  push_const 3
  BITWISE_OR
  push_const 5
  BITWISE_XOR
  POP_LOCAL 0
  push_local 0
  push_const 0
  GREATER
  push_local 0
  push_const 9
  GREATER_EQUAL
  AND
  push_local 0
  push_const 4
  NOT_EQUAL
  OR
  push_static 1
  XOR
  JUMP_IF_FALSE @end
  push_const 4
  GET_UNIT_VALUE
  push_const 7
  push_const 1
  push_const 0
  push_const 0
  push_const 0
  GET
  POP_STATIC 1
  push_const 1
  SET 10
@end:
  push_const 0
  RETURN
)",
     {"base"},
     2},
    {"calls",
     R"(
script Create
  push_const 1
  push_const 2
  START_SCRIPT 1 2
  push_const 3
  CALL_SCRIPT 2 1
  push_const 4
  SIGNAL
  push_const 4
  SET_SIGNAL_MASK
  push_const 256
  EMIT_SFX 0
  CACHE 0
  DONT_CACHE 0
  SHADE 0
  DONT_SHADE 0
  push_const 1
  push_const 0
  ATTACH_UNIT
  push_const 1
  DROP_UNIT
  push_const 100
  SLEEP
  push_const 0
  RETURN
script RequestState
  CREATE_LOCAL
  push_static 0
  POP_LOCAL 0
  CALL_SCRIPT 3 0
  CALL_SCRIPT 4 0
  push_const 0
  RETURN
script Activate
  push_const 0
  RETURN
script Deactivate
  push_const 0
  RETURN
)",
     {"base"},
     1},
    // A word between a RETURN and the next script: that script's code is
    // not where the table says, and the red panel shows.
    {"misplaced",
     R"(
script Create
  push_const 0
  RETURN
  word 7
script Activate
  push_const 1
  POP_STATIC 0
  push_const 0
  RETURN
)",
     {"base"},
     1},
};

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the test of the stream below also catches a failure
  // that shows only then, such as a full disk.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong call exits with 2, a failed write with 1, so a calling script can tell them apart.
  if (argc != 2) {
    std::cerr << "usage: quorvel-make-fuzz-seeds DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A directory that already exists is no error here. If it cannot be made, `ec` is left unread
  // and the first Write fails, which gives the message and the exit status.
  std::filesystem::create_directories(dir, ec);
  // Everything is assembled in memory before anything is written, and the size of this list gives
  // the count printed at the end: six entries of kSeeds and two forms of the sample unit make 8.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("sample", quorvel::test::SampleUnitCob());
  for (const Seed& seed : kSeeds) files.emplace_back(seed.name, BuildCob(seed.listing, seed.pieces, seed.statics));
  // The layout with two more header words, whose code starts at byte 52.
  files.emplace_back("sample-ident6", quorvel::test::Ident6Layout(quorvel::test::SampleUnitCob()));
  // The first failure ends the run; files written before it stay in the directory. Files of the
  // same name from an earlier run are truncated and replaced.
  for (const auto& [name, bytes] : files) {
    if (!Write(dir / (name + ".cob"), bytes)) {
      std::cerr << "quorvel-make-fuzz-seeds: cannot write " << (dir / (name + ".cob")).string() << "\n";
      return 1;
    }
  }
  std::cout << files.size() << " seeds in " << dir.string() << "\n";
  return 0;
}

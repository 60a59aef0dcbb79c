// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing),
// and through the structured text and its round trip. A file whose round
// trip passes must compile to the code the game runs for each script,
// words between scripts that a jump reaches included: the check follows the
// jumps with the tests' own oracle (support/game_run.h) rather than
// trusting the comparison it checks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "decompiler/structured_open.h"
#include "open/open_command.h"
#include "support/game_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  const quorvel::OpenResult opened =
      quorvel::OpenCobBytes(recorder, lines, "/fuzz/unit.cob", std::vector<uint8_t>(data, data + size));
  if (!opened.file) return 0;
  // The structured text of the file the open command read, and the compiler on it.
  const quorvel::CobFile& file = *opened.file;
  const quorvel::decompiler::StructuredResult structured = quorvel::decompiler::OpenStructured(file);
  const quorvel::decompiler::RoundTrip& r = *structured.roundTrip;
  if (!r.Complete()) return 0;

  if (!quorvel::test::RunsAlike(file, r.compiled)) __builtin_trap();
  return 0;
}

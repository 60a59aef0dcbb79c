// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing),
// and through the structured translation and its round trip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "decompiler/decompiler.h"
#include "decompiler/round_trip.h"
#include "open/open_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  const quorvel::OpenResult opened =
      quorvel::OpenCobBytes(recorder, lines, "/fuzz/unit.cob", std::vector<uint8_t>(data, data + size));
  if (!opened.file) return 0;
  // The structured text of the file the open command read, and the compiler on it.
  const quorvel::decompiler::StructuredText text = quorvel::decompiler::Decompile(*opened.file);
  quorvel::decompiler::VerifyRoundTrip(*opened.file, text);
  return 0;
}
